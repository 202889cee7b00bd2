// sbc_board_timing_test.cpp - the single-board computer model's counters on virtual
// time: counter 0 pacing conversions and scans, counter 1 requesting interrupts that
// pace the D/A, the external input, latching counts, and the deadlines it names.
#include "sbc_fixture.h"

#include <vector>

namespace {

using namespace sbctest;

struct PaceCase {
  uint8_t clock;    // offset 4: bit 5 puts counter 0 at 1 MHz
  uint32_t divisor; // of counter 0
  uint64_t period_ns;
};

// Period = divisor / clock: 10000 / 10 MHz = 1 ms, 1000 / 1 MHz = 1 ms, 250 / 10 MHz = 25 us.
const PaceCase kPaces[] = {{0x00, 10000, kMs}, {0x20, 1000, kMs}, {0x00, 250, 25 * kUs}};

TEST_F(SbcTest, Counter0TriggersAConversionAtEachTerminalCount) {
  for (const PaceCase &c : kPaces) {
    SCOPED_TRACE(c.divisor);
    use(SbcMember::MiradaIII);
    board->record_conversions(true);
    w(4, c.clock); // bit 4 clear: paced by counter 0
    program_counter(0, c.divisor);
    EXPECT_TRUE(board->conversions().empty()); // programmed, not started
    uint64_t t0 = now();
    w(15, 0x04);
    later(10 * c.period_ns + c.period_ns / 2);
    auto conversions = board->conversions();
    ASSERT_EQ(conversions.size(), 10u);
    for (size_t k = 0; k < conversions.size(); ++k)
      EXPECT_EQ(conversions[k].sample_ns, t0 + (k + 1) * c.period_ns) << k;
    w(15, 0x08); // stopped: no more
    later(10 * c.period_ns);
    EXPECT_EQ(board->conversions().size(), 10u);
  }
}

TEST_F(SbcTest, PacedScanAt10kHzFillsTheFifoInChannelOrder) {
  for (int c = 0; c < 8; ++c)
    board->set_input(c, sim::Signal::constant(c * 1.25)); // code c x 4096
  w(2, 0x70);
  w(3, 0x04);
  program_counter(0, 1000); // 100 us at 10 MHz
  w(15, 0x04);
  later(kMs + 50 * kUs);
  ASSERT_EQ(board->fifo_level(), 80u);
  std::vector<uint16_t> words(80);
  board->read_run(0, words.data(), 80);
  for (int k = 0; k < 80; ++k)
    ASSERT_EQ(words[k], (k % 8) * 4096) << k;
}

TEST_F(SbcTest, TriggersThatFindTheConverterBusyAreLost) {
  board->record_conversions(true);
  w(2, 0x30); // a scan of 4 keeps the converter busy 16 us
  w(3, 0x04);
  program_counter(0, 20); // a trigger every 2 us
  uint64_t t0 = now();
  w(15, 0x04);
  later(100 * kUs);
  // Scans start at 2 us and then at every trigger that meets the last conversion's end:
  // 2, 18, 34, 50, 66, 82 done; 98 under way.
  auto conversions = board->conversions();
  ASSERT_EQ(conversions.size(), 24u);
  for (size_t s = 0; s < 6; ++s)
    EXPECT_EQ(conversions[4 * s].sample_ns, t0 + (2 + 16 * s) * kUs) << s;
  EXPECT_EQ(r(3) & 0x80, 0x80);
}

TEST_F(SbcTest, Counter1RequestsEachTerminalCountAndPacesTheDaOutput) {
  board->record_da(true);
  w(4, 0x40 | 0x10 | 0x04); // counter 1 at 100 kHz, its interrupt on, A/D not paced
  program_counter(1, 100);  // 1 kHz
  w(0, 0x04);
  uint64_t t0 = now();
  w(15, 0x84);
  EXPECT_EQ(m.next_event_ns(), t0 + kMs);
  later(kMs / 2);
  m.sync();
  EXPECT_FALSE(line().asserted());
  later(kMs / 2);
  for (int k = 1; k <= 5; ++k) {
    m.sync();
    ASSERT_TRUE(line().asserted()) << k;
    EXPECT_EQ(board->requests(), 0x04);
    w(6, static_cast<uint8_t>(k)); // the next code, as a service routine would
    w(7, 0x00);
    w(0, 0x04); // acknowledge
    EXPECT_FALSE(line().asserted());
    later(kMs);
  }
  EXPECT_EQ(line().edges(), 5u);
  auto updates = board->da_updates();
  ASSERT_EQ(updates.size(), 5u);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(updates[k], (SbcBoard::DaUpdate{t0 + (k + 1) * kMs, 0, uint16_t(k + 1)}));
}

TEST_F(SbcTest, LatchedCountsReadBackAndStopFreezesThem) {
  program_counter(0, 0x123456);
  w(15, 0x04);
  later(100 * kUs); // 1000 clocks of 10 MHz
  w(15, 0x40);
  EXPECT_EQ(r(12), 0x6E); // 0x123456 - 1000 = 0x12306E
  EXPECT_EQ(r(13), 0x30);
  EXPECT_EQ(r(14), 0x12);
  w(15, 0x08);
  later(kMs);
  w(15, 0x40);
  EXPECT_EQ(r(12), 0x6E);

  program_counter(1, 0xABCD); // not started: it reads its divisor
  w(15, 0xC0);
  EXPECT_EQ(r(12), 0xCD);
  EXPECT_EQ(r(13), 0xAB);
  EXPECT_EQ(r(14), 0x00); // counter 1 has 16 bits
  w(15, 0x84);
  later(1 * kUs);
  w(15, 0xC0);
  EXPECT_EQ(r(12), 0xC3); // 10 clocks on
  auto state = board->counter(1);
  EXPECT_TRUE(state.running);
  EXPECT_EQ(state.mode, 2);
  EXPECT_EQ(state.divisor, 0xABCDu);
}

TEST_F(SbcTest, AClockChangeKeepsTheCountAndGoesOnAtTheNewRate) {
  board->record_conversions(true);
  program_counter(0, 10000);
  uint64_t t0 = now();
  w(15, 0x04);
  later(kMs / 2); // 5000 of 10000 clocks at 10 MHz
  w(4, 0x20);     // the other 5000 at 1 MHz: 5 ms
  later(5 * kMs + kMs / 2);
  auto conversions = board->conversions();
  ASSERT_EQ(conversions.size(), 1u);
  EXPECT_EQ(conversions[0].sample_ns, t0 + kMs / 2 + 5 * kMs);
}

TEST_F(SbcTest, ExternalInputRequestsUntilAcknowledged) {
  board->external_interrupt(); // not enabled: nothing
  w(4, 0x12);
  EXPECT_FALSE(line().asserted());
  board->external_interrupt();
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(board->requests(), 0x02);
  w(0, 0x02);
  EXPECT_FALSE(line().asserted());
}

TEST_F(SbcTest, NextEventIsWhenThePacedFifoReachesItsThreshold) {
  w(5, 8);
  w(4, 0x01);               // A/D interrupt, paced by counter 0
  program_counter(0, 1000); // 100 us
  uint64_t t0 = now();
  w(15, 0x04);
  // The 8th trigger at 800 us, its conversion done 4 us later.
  EXPECT_EQ(m.next_event_ns(), t0 + 800 * kUs + SbcBoard::kConversionNs);
  m.clock().advance_to_ns(m.next_event_ns());
  m.sync();
  EXPECT_TRUE(line().asserted());
}

} // namespace
