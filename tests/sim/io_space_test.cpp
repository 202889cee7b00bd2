// io_space_test.cpp - port decoding, the register file and the clock of the
// simulated machine.
#include "sim/devices/register_file.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

using sim::Width;

// The attached range is half-open: eight ports from 0x300 end at 0x307, so 0x308 already belongs
// to nobody. Writes there vanish and reads give all ones in the width of the access.
TEST(IoSpace, DecodesAttachedRangesOnlyAndFloatsHighElsewhere) {
  sim::Machine m;
  auto &regs = m.add_device<sim::RegisterFile>(0x300, 8, 0x300);
  m.io().out8(0x307, 0x12);
  m.io().out8(0x308, 0x34); // just past the range: dropped
  EXPECT_EQ(m.io().in8(0x307), 0x12);
  EXPECT_EQ(m.io().in8(0x308), 0xFF);
  // This word starts one port below the device and its second byte would fall on 0x300. The result
  // is still all ones in both bytes, so the device supplies no part of it.
  EXPECT_EQ(m.io().in16(0x2FF), 0xFFFF);
  EXPECT_EQ(m.io().in32(0x12345678), 0xFFFFFFFFu); // beyond the decoded space
  // Only the write and the read at 0x307 were logged. The accesses at 0x308 and the word at 0x2FF
  // left no entry.
  EXPECT_EQ(regs.log().size(), 2u);
  // value() takes an offset from the base, not a port: 0x307 - 0x300 = 7.
  EXPECT_EQ(regs.value(7), 0x12u);
}

TEST(IoSpace, LaterAttachmentWinsAndDetachFrees) {
  sim::Machine m;
  auto &a = m.add_device<sim::RegisterFile>(0x300, 16, 0x300);
  auto &b = m.add_device<sim::RegisterFile>(0x308, 8, 0x308);
  a.set(8, 1);
  b.set(0, 2);
  EXPECT_EQ(m.io().in8(0x308), 2);
  // The first device still holds 1 at offset 8, yet the port floats afterwards: detaching frees
  // the ports and does not hand them back to the device that lost them.
  m.io().detach(b);
  EXPECT_EQ(m.io().in8(0x308), 0xFF);
}

// An overlap takes the later device's ports out of the earlier one's range; what is
// left of it keeps its base, so offsets stay those of the earlier device.
TEST(IoSpace, OverlapCutsTheEarlierRangeWhichKeepsItsOffsets) {
  sim::Machine m;
  auto &a = m.add_device<sim::RegisterFile>(0x300, 16, 0x300);
  auto &b = m.add_device<sim::RegisterFile>(0x304, 4, 0x304);
  a.set(3, 0x33);
  a.set(4, 0x44);
  a.set(9, 0x99);
  b.set(0, 0xB0);
  EXPECT_EQ(m.io().in8(0x303), 0x33);
  EXPECT_EQ(m.io().in8(0x304), 0xB0);
  EXPECT_EQ(m.io().in8(0x309), 0x99);
  const auto &r = m.io().ranges();
  ASSERT_EQ(r.size(), 3u);
  // Each row is first port, end (exclusive) and base. The upper remnant starts at 0x308 but keeps
  // base 0x300, so port 0x309 is offset 9 and reads the 0x99 stored there. With its own start as
  // base it would be offset 1.
  const uint32_t expected[3][3] = {
      {0x300, 0x304, 0x300}, {0x304, 0x308, 0x304}, {0x308, 0x310, 0x300}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].first, expected[i][0]) << i;
    EXPECT_EQ(r[i].end, expected[i][1]) << i;
    EXPECT_EQ(r[i].base, expected[i][2]) << i;
    EXPECT_EQ(r[i].device, i == 1 ? static_cast<sim::Device *>(&b) : &a) << i;
  }
  m.io().detach(b);
  EXPECT_EQ(m.io().in8(0x304), 0xFF); // not a's again
  EXPECT_EQ(m.io().in8(0x309), 0x99);
  EXPECT_EQ(m.io().device_at(0x30F), &a);
  EXPECT_EQ(m.io().device_at(0x310), nullptr);
  // One detach removes both remnants of the split device, which leaves the table empty.
  m.io().detach(a);
  EXPECT_TRUE(m.io().ranges().empty());
}

// Sixteen ports from 0xFFF8 would run to 0x10007; the range is cut at kPortCount, so only offsets
// 0 to 7 can be reached. A device wholly above the limit, or one of length zero, adds no range at
// all.
TEST(IoSpace, RangesStopAtTheTopOfTheDecodedSpace) {
  sim::Machine m;
  auto &top = m.add_device<sim::RegisterFile>(0xFFF8, 16, 0xFFF8);
  m.add_device<sim::RegisterFile>(0x10000, 16, 0x10000); // nothing decoded there
  m.add_device<sim::RegisterFile>(0x200, 0, 0x200);      // no ports
  ASSERT_EQ(m.io().ranges().size(), 1u);
  EXPECT_EQ(m.io().ranges()[0].end, sim::IoSpace::kPortCount);
  top.set(7, 0x5A);
  EXPECT_EQ(m.io().in8(0xFFFF), 0x5A);
  EXPECT_EQ(m.io().in8(0x10007), 0xFF);
  EXPECT_EQ(m.io().in8(0x200), 0xFF);
  // Starting from zeros shows that ins16 fills the buffer with ones even where nothing is decoded,
  // instead of leaving it untouched.
  uint16_t words[2] = {};
  m.io().ins16(0x10000, words, 2);
  EXPECT_EQ(words[0], 0xFFFF);
  EXPECT_EQ(words[1], 0xFFFF);
  // The single entry is the read at 0xFFFF. set() stores a value without logging, and the reads
  // above the limit did not reach the device.
  EXPECT_EQ(top.log().size(), 1u);
}

// A run repeats on one port: the port stays 0x300 for each word while the values go 1, 2, 3, and
// the observer is called once per word with the run flag set.
TEST(IoSpace, ObserverSeesEveryWordOfARun) {
  sim::Machine m;
  m.add_device<sim::RegisterFile>(0x300, 2, 0x300);
  std::vector<sim::IoSpace::Access> seen;
  m.io().set_observer([&](const sim::IoSpace::Access &a) { seen.push_back(a); });
  uint16_t words[3] = {1, 2, 3};
  m.io().outs16(0x300, words, 3);
  ASSERT_EQ(seen.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(seen[i].write && seen[i].run);
    EXPECT_EQ(seen[i].port, 0x300u);
    EXPECT_EQ(seen[i].value, uint32_t(i + 1));
  }
}

TEST(RegisterFile, ScriptsThenHandlerThenStoredValue) {
  sim::RegisterFile regs(0x100);
  regs.set(0, 9);
  // Scripted values are used up one per read; once both are gone the stored 9 shows again.
  regs.script(0, {1, 2});
  EXPECT_EQ(regs.read(0, Width::W8), 1u);
  EXPECT_EQ(regs.read(0, Width::W8), 2u);
  EXPECT_EQ(regs.read(0, Width::W8), 9u);
  // The handler is given a count of reads that starts at zero, so the first read yields 0 and the
  // second 10.
  regs.on_read(1, [](uint32_t nth) { return nth * 10; });
  EXPECT_EQ(regs.read(1, Width::W8), 0u);
  EXPECT_EQ(regs.read(1, Width::W8), 10u);
  // With latching off a write is still logged but no longer changes the stored value, so offset 0
  // goes on reading 9.
  regs.set_writes_latch(false);
  regs.write(0, Width::W16, 0x12345);
  EXPECT_EQ(regs.read(0, Width::W8), 9u);
  // writes() picks out the writes alone: six reads came before this and none is counted.
  EXPECT_EQ(regs.writes().size(), 1u);
  EXPECT_EQ(regs.writes()[0].value, 0x2345u); // cut to the access width
  EXPECT_EQ(regs.writes()[0].port, 0x100u);
}

// The log has two caps: reads are kept up to kLogLimit entries, writes up to twice that. A burst
// of reads therefore cannot crowd out later writes.
TEST(RegisterFile, LogStopsAtItsCapAndCountsWhatItLeftOut) {
  sim::RegisterFile regs(0x100);
  for (uint32_t i = 0; i < sim::RegisterFile::kLogLimit + 2; ++i)
    regs.write(0, Width::W32, i);
  std::vector<sim::RegisterFile::Access> log = regs.log();
  ASSERT_EQ(log.size(), sim::RegisterFile::kLogLimit + 2); // writes past the first cap
  EXPECT_EQ(log.front().value, 0u);
  EXPECT_EQ(log.back().value, sim::RegisterFile::kLogLimit + 1);
  EXPECT_EQ(regs.log_dropped(), 0u);
  EXPECT_EQ(regs.value(0), sim::RegisterFile::kLogLimit + 1); // every write took effect
  // Reads past the first cap are left out and counted; writes past the second too.
  regs.read(0, Width::W8);
  // The log holds kLogLimit + 2 entries here, so kLogLimit - 2 of these writes fit and the last 2
  // do not. With the one read left out above, that makes 3 dropped.
  for (uint32_t i = 0; i < sim::RegisterFile::kLogLimit; ++i)
    regs.write(0, Width::W8, 1);
  EXPECT_EQ(regs.log().size(), 2 * sim::RegisterFile::kLogLimit);
  EXPECT_EQ(regs.log_dropped(), 3u);
  // Clearing resets the dropped count together with the entries.
  regs.clear_log();
  EXPECT_EQ(regs.log_dropped(), 0u);
  regs.keep_log(false);
  regs.read(0, Width::W8);
  EXPECT_TRUE(regs.log().empty());
}

TEST(Clock, VirtualTimeMovesOnlyByAccessesAndSleeps) {
  sim::Machine m(sim::Clock::Mode::Virtual);
  EXPECT_EQ(m.clock().now_ns(), 0u);
  // Nothing is attached at port 0; the access costs its time all the same.
  m.io().in8(0);
  EXPECT_EQ(m.clock().now_ns(), sim::Clock::kAccessNs);
  m.clock().sleep_ms(3000);
  // Milliseconds are rounded down, so the access time added before the sleep does not show here.
  // The nanosecond sum below does account for it.
  EXPECT_EQ(m.clock().now_ms(), 3000u);
  EXPECT_EQ(m.clock().read_ms(), 3000u); // a reading costs a little time
  EXPECT_EQ(m.clock().now_ns(), 3000000000u + sim::Clock::kAccessNs + sim::Clock::kReadNs);
}

TEST(Clock, RealTimeIgnoresAdvance) {
  sim::Clock clock(sim::Clock::Mode::Real);
  // Had these ten seconds been added, now_ms() would be at least 10000. The check needs only that
  // the test itself runs in less time than that.
  clock.advance_ns(uint64_t{10} * 1000000000u);
  EXPECT_LT(clock.now_ms(), 10000u);
}

} // namespace
