// direct_board_analog_test.cpp - the converter side of the TAVOR and PELLAR model at its
// ports: busy and settling bits on the simulated clock, scan timing, the FIFO's count,
// threshold request, flags, reset and 16-bit reads, and the D/A shifter's busy bit.
#include "sim/devices/direct_board.h"
#include "sim/devices/direct_board_analog.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

using sim::DirectBoard;
using sim::DirectBoardAnalog;
using sim::Signal;

class DirectAnalogModel : public ::testing::Test {
protected:
  void SetUp() override {
    sim::DirectBoardConfig c;
    board_ = &machine_.add_device<DirectBoard>(kBase, DirectBoard::kLength, machine_.clock(), c,
                                               &machine_.irq_line(5));
    for (int ch = 0; ch < 4; ++ch)
      board_->analog().set_input(ch, Signal::constant(0.5 * (ch + 1))); // 3276.8 codes a volt
  }
  uint8_t in(uint8_t page, uint32_t reg) {
    machine_.io().out8(kBase + 15, page);
    return machine_.io().in8(kBase + reg);
  }
  void out(uint8_t page, uint32_t reg, uint8_t value) {
    machine_.io().out8(kBase + 15, page);
    machine_.io().out8(kBase + reg, value);
  }
  uint64_t now() { return machine_.clock().now_ns(); }
  void advance(uint64_t ns) {
    machine_.clock().advance_ns(ns);
    machine_.sync();
  }
  uint32_t count() { return in(4, 4) + 256u * in(4, 5); }

  static constexpr uint32_t kBase = 0x300;
  sim::Machine machine_;
  DirectBoard *board_ = nullptr;
};

TEST_F(DirectAnalogModel, BusyAndSettlingBitsFollowTheClock) {
  out(0, 2, 0x30); // channels 0-3
  EXPECT_EQ(in(0, 3) & 0x40, 0x40);
  advance(DirectBoardAnalog::kSettleNs);
  EXPECT_EQ(in(0, 3) & 0x40, 0);

  out(0, 6, 0x03); // scan, interval code 1 (8 us)
  uint64_t start = now();
  machine_.io().out8(kBase + 0, 0x80);
  EXPECT_EQ(in(0, 3) & 0x80, 0x80);
  while (in(0, 3) & 0x80) {
  }
  // Three spacings and one conversion, within the reads' own microseconds.
  EXPECT_NEAR((now() - start) / 1000.0, 3 * 8 + 4, 2.0);
  EXPECT_EQ(count(), 4u);
  const int16_t codes[4] = {1638, 3277, 4915, 6554}; // +-10 V
  for (int16_t code : codes) {
    uint8_t low = in(0, 0);
    EXPECT_EQ(static_cast<int16_t>(low | in(0, 1) << 8), code);
  }
  EXPECT_EQ(in(4, 13) & DirectBoardAnalog::kFlagEmpty, DirectBoardAnalog::kFlagEmpty);
}

TEST_F(DirectAnalogModel, FifoCountsRequestsAtItsThresholdAndOverflows) {
  out(0, 2, 0x10); // channels 0-1
  out(0, 6, 0x01); // scan at the converter's pace
  out(4, 12, 1);   // FIFO on
  out(4, 0, 10);   // threshold 10
  out(4, 1, 0);
  out(7, 0, DirectBoard::kIntAd);
  out(0, 5, 0x04); // the internal clock running
  advance(4 * 4000);
  EXPECT_LT(count(), 10u);
  EXPECT_FALSE(machine_.irq_line(5).asserted());
  EXPECT_LE(board_->next_event_ns(), now() + 8 * 4000);
  advance(8 * 4000);
  EXPECT_GE(count(), 10u);
  EXPECT_TRUE(machine_.irq_line(5).asserted());
  EXPECT_EQ(in(4, 13) & DirectBoardAnalog::kFlagThreshold, DirectBoardAnalog::kFlagThreshold);

  // 16-bit reads take whole words in channel order; below the threshold the line drops.
  machine_.io().out8(kBase + 15, 0);
  uint16_t words[10];
  machine_.io().ins16(kBase + 0, words, 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(static_cast<int16_t>(words[i]), i % 2 ? 3277 : 1638) << i;
  EXPECT_FALSE(machine_.irq_line(5).asserted());

  advance(20'000'000); // nobody reads: full, then samples lost
  EXPECT_EQ(count(), 2048u);
  uint8_t flags = in(4, 13);
  EXPECT_EQ(flags & (DirectBoardAnalog::kFlagFull | DirectBoardAnalog::kFlagOverflow),
            DirectBoardAnalog::kFlagFull | DirectBoardAnalog::kFlagOverflow);
  EXPECT_GT(board_->analog().overflows(), 2900u); // 5000 converted, 2048 kept
  out(4, 13, 0x80); // reset: empty, flag cleared, the next word a scan's first
  EXPECT_LT(count(), 2u);
  EXPECT_EQ(in(4, 13) & DirectBoardAnalog::kFlagOverflow, 0);
}

TEST_F(DirectAnalogModel, ShifterBusyAfterEachCommand) {
  out(1, 0, 0x00);
  out(1, 1, 0x80);
  out(1, 2, 0x01); // TAVOR: output code of channel 1
  EXPECT_EQ(machine_.io().in8(kBase + 7) & DirectBoardAnalog::kTavorBusy,
            DirectBoardAnalog::kTavorBusy); // one access later: still shifting
  advance(DirectBoardAnalog::kShiftNs);
  EXPECT_EQ(in(1, 7) & DirectBoardAnalog::kTavorBusy, 0);
  EXPECT_EQ(board_->analog().da_code(1), 0); // not loaded yet
  out(1, 6, 1);
  EXPECT_EQ(board_->analog().da_code(1), 0x8000);
  EXPECT_EQ(board_->analog().da_words().back(), 0x018000u);
}

} // namespace
