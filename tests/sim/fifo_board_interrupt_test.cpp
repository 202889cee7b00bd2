// fifo_board_interrupt_test.cpp - the FIFO board model's interrupt side: the pacer
// (counters 1 and 2) triggering scans, the FIFO threshold and the interrupt line, the
// overflow of a FIFO nobody drains, counter 0 and the external input as interrupt
// sources with their acknowledge, the deadlines the model names, D/A updates.
#include "sim/devices/fifo_board.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

using sim::FifoBoard;
using sim::FifoMember;
using sim::Width;

constexpr uint64_t kUs = 1000;
constexpr uint64_t kMs = 1000 * kUs;

class FifoBoardIrqTest : public ::testing::Test {
protected:
  void SetUp() override { use({FifoMember::Kormani, 96}); }

  void use(sim::FifoBoardConfig config) {
    board = &m.add_device<FifoBoard>(0x300, FifoBoard::kLength, m.clock(), config, &line());
  }
  sim::IrqLine &line() { return m.irq_line(5); }

  void w(uint32_t offset, uint8_t value) { board->write(offset, Width::W8, value); }
  uint8_t r(uint32_t offset) { return static_cast<uint8_t>(board->read(offset, Width::W8)); }
  void later(uint64_t ns) { m.clock().advance_ns(ns); }
  void at(uint64_t ns) { m.clock().set_virtual_ns(ns); }

  /// Counter `c` (page 0) in mode 2 with `count`.
  void counter(int c, uint16_t count) {
    w(8, 0);
    w(15, static_cast<uint8_t>(c << 6 | 0x34));
    w(12 + c, count & 0xFF);
    w(12 + c, count >> 8);
  }
  /// Counters 1 and 2 cascaded: 10 MHz / (d x q) triggers per second.
  void pacer(uint16_t d, uint16_t q) {
    counter(2, q);
    counter(1, d);
  }
  /// +-10 V, channels lo..hi, scan and FIFO as given (FIFO reset too).
  void range(uint8_t lo, uint8_t hi, bool scan, bool fifo) {
    w(11, 0x08);
    w(2, lo);
    w(3, hi);
    w(7, 0x02 | (scan ? 0x04 : 0) | (fifo ? 0x08 : 0));
  }
  /// Threshold register: pairs of samples, bits 9-8 on page 2.
  void threshold(uint16_t pairs) {
    w(8, 2);
    w(12, pairs >> 8);
    w(6, pairs & 0xFF);
  }
  void drain(size_t words) {
    for (size_t i = 0; i < words; ++i)
      board->read(0, Width::W16);
  }

  sim::Machine m;
  FifoBoard *board = nullptr;
};

TEST_F(FifoBoardIrqTest, PacerTriggersAScanOfTheRangeOnEveryEdgeOfCounter2) {
  range(4, 7, true, true);
  pacer(10, 100); // 10 MHz / 1000: a trigger every 100 us
  board->record_conversions(true);
  later(250 * kUs);
  EXPECT_TRUE(board->conversions().empty()); // the counters run, the pacer is off
  uint64_t enabled = board->now_ns();
  w(9, FifoBoard::kIntPacer);
  later(1 * kMs);
  board->sync();
  auto made = board->conversions();
  ASSERT_GE(made.size(), 9u * 4);
  ASSERT_EQ(made.size() % 4, 0u); // whole scans only (the last one has finished)
  EXPECT_GT(made[0].sample_ns, enabled);
  EXPECT_LE(made[0].sample_ns, enabled + 100 * kUs);
  for (size_t k = 0; k < made.size(); ++k) {
    EXPECT_EQ(made[k].channel, 4 + k % 4) << k;
    uint64_t expect = made[0].sample_ns + k / 4 * 100 * kUs + k % 4 * FifoBoard::kScanIntervalNs[0];
    EXPECT_EQ(made[k].sample_ns, expect) << k;
  }
  EXPECT_EQ(board->fifo_level(), made.size());
  w(9, 0); // pacer off: the counters go on, the converter stops
  size_t before = board->conversions().size();
  later(1 * kMs);
  board->sync();
  EXPECT_EQ(board->conversions().size(), before);
}

TEST_F(FifoBoardIrqTest, LineRisesWhenTheFifoHoldsTwiceTheThresholdAndFallsWhenDrained) {
  range(0, 7, true, true);
  threshold(32); // 64 samples: eight scans of eight
  pacer(10, 100);
  w(9, 0x83);
  uint64_t deadline = board->next_event_ns();
  ASSERT_NE(deadline, FifoBoard::kNever);
  at(deadline - 1);
  board->sync();
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(board->fifo_level(), 63u);
  EXPECT_EQ(r(8) & FifoBoard::kAdRequest, 0);
  at(deadline);
  board->sync();
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(r(8) & FifoBoard::kAdRequest, FifoBoard::kAdRequest);
  EXPECT_EQ(board->next_event_ns(), FifoBoard::kNever); // already high: no new rise due
  uint16_t words[64];
  m.io().ins16(0x300, words, 64); // one word-run read of the threshold's worth
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(r(8) & FifoBoard::kAdRequest, 0);
  // The next eight scans raise it again: a new edge.
  uint32_t edges = line().edges();
  at(board->next_event_ns());
  board->sync();
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(line().edges(), edges + 1);
  w(9, 0x01); // the A/D interrupt off: the line falls, the pacer goes on
  EXPECT_FALSE(line().asserted());
}

TEST_F(FifoBoardIrqTest, ThresholdRegisterByMember) {
  struct Case {
    FifoMember member;
    uint8_t high, low; // page 2 offset 12, offset 6
    size_t samples;
  };
  static const Case cases[] = {
      {FifoMember::Korman, 0, 128, 256},
      {FifoMember::Korman, 0, 0, 512}, // 8 bits: 0 stands for 256 pairs
      {FifoMember::Kormani, 1, 0, 512},
      {FifoMember::Kormani, 2, 0, 1024},
      {FifoMember::Kormane, 0, 0, 2048}, // 10 bits: 0 stands for 1024 pairs
      {FifoMember::Argola, 0, 1, 2},
  };
  for (const auto &c : cases) {
    use({c.member, 81});
    w(8, 2);
    w(12, c.high);
    w(6, c.low);
    EXPECT_EQ(board->threshold_samples(), c.samples) << int(c.member) << " " << int(c.low);
    bool korman = c.member == FifoMember::Korman;
    EXPECT_EQ(board->faults().size(), korman ? 1u : 0u); // the KORMAN has no page 2
  }
}

TEST_F(FifoBoardIrqTest, WithoutFifoEveryConversionRequests) {
  range(3, 3, false, false);
  w(9, 0x80);
  w(0, 0xFF);
  EXPECT_FALSE(line().asserted());
  later(FifoBoard::kConversionNs);
  board->sync();
  EXPECT_TRUE(line().asserted());
  drain(1);
  EXPECT_FALSE(line().asserted());
}

TEST_F(FifoBoardIrqTest, UndrainedFifoOverflowsAndALongRunningPacerCostsNoMore) {
  use({FifoMember::Korman, std::nullopt});
  range(0, 0, false, true);
  pacer(2, 2); // 2.5 MHz triggers
  w(9, FifoBoard::kIntPacer);
  later(10 * 1000 * kMs); // ten seconds: 25 million triggers
  EXPECT_EQ(board->fifo_level(), 1024u);
  EXPECT_EQ(r(7) & FifoBoard::kFifoOverflow, FifoBoard::kFifoOverflow);
  w(7, 0x0A); // FIFO reset: conversions fill it again
  EXPECT_EQ(r(7) & FifoBoard::kFifoOverflow, 0);
  later(40 * kUs);
  size_t level = board->fifo_level();
  EXPECT_GE(level, 9u); // triggers finding the converter busy are lost: one per 4 us
  EXPECT_LE(level, 10u);
}

TEST_F(FifoBoardIrqTest, Counter0EdgesRequestUntilAcknowledged) {
  counter(0, 10000); // 1 kHz
  w(10, FifoBoard::kCounter0Paces);
  w(9, FifoBoard::kIntCounter0);
  uint64_t edge = board->next_event_ns();
  ASSERT_NE(edge, FifoBoard::kNever);
  EXPECT_LE(edge, board->now_ns() + 1 * kMs + 100); // loaded on the next pulse
  at(edge - 1);
  board->sync();
  EXPECT_FALSE(line().asserted());
  at(edge);
  board->sync();
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(r(8) & FifoBoard::kCounter0Request, FifoBoard::kCounter0Request);
  later(3 * kMs); // more edges before the acknowledge: still one request
  w(8, 1);        // a page write alone acknowledges nothing
  EXPECT_TRUE(line().asserted());
  w(8, FifoBoard::kAcknowledge);
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(board->page(), 0);
  EXPECT_EQ(board->next_event_ns(), edge + 4 * kMs);

  w(10, 0); // counter 0 no longer selected: its edges do not interrupt
  later(5 * kMs);
  board->sync();
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(board->next_event_ns(), FifoBoard::kNever);
}

TEST_F(FifoBoardIrqTest, KormanCounter0InterruptsWithoutTheSelectBit) {
  use({FifoMember::Korman, std::nullopt});
  counter(0, 10000);
  w(9, FifoBoard::kIntCounter0);
  later(2 * kMs);
  board->sync();
  EXPECT_TRUE(line().asserted());
}

TEST_F(FifoBoardIrqTest, ExternalInputRequestsWhileEnabled) {
  board->external_interrupt();
  EXPECT_FALSE(line().asserted());
  w(9, FifoBoard::kIntExternal);
  board->external_interrupt();
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(r(8) & 0x1C, FifoBoard::kExternalRequest);
  w(8, FifoBoard::kAcknowledge | 3);
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(board->page(), 3);
}

TEST_F(FifoBoardIrqTest, DaUpdatesAreRecordedWithEveryOutput) {
  board->record_da(true);
  w(4, 0x34);
  w(5, 0x20 | 0x01); // channel 0, held
  EXPECT_TRUE(board->da_updates().empty());
  w(4, 0x78);
  w(5, 0x40 | 0x05); // channel 1: both change
  auto updates = board->da_updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].codes[0], 0x134u);
  EXPECT_EQ(updates[0].codes[1], 0x578u);
  EXPECT_EQ(updates[0].codes[2], 0x8000u); // mid-scale of its 16-bit converter
  EXPECT_EQ(updates[0].ns, board->now_ns());
}

} // namespace
