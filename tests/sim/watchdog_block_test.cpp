// watchdog_block_test.cpp - the watchdog register block model: the page pair that
// opens each write, counters loaded by bytes, start, reload, stop and the reset when
// both counters run out on the virtual clock.
#include "sim/devices/watchdog_block.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBase = 0x500;

class WatchdogBlockTest : public ::testing::Test {
protected:
  WatchdogBlockTest()
      : block_(machine_.add_device<sim::WatchdogBlock>(kBase, sim::WatchdogBlock::kLength,
                                                       machine_.clock())) {}

  // A write as the demo makes it: the page pair first.
  void paged_write(uint32_t port, uint8_t value) {
    io().out8(0x50C, 0x80);
    io().out8(0x50C, 0x86);
    io().out8(port, value);
  }
  void load_counters(uint32_t c0, uint32_t c1) {
    for (int i = 0; i < 3; ++i) {
      paged_write(0x500 + i, (c0 >> (8 * i)) & 0xFF);
      paged_write(0x504 + i, (c1 >> (8 * i)) & 0xFF);
    }
  }
  void advance_ms(uint64_t ms) { machine_.clock().advance_ns(ms * 1000000u); }
  sim::IoSpace &io() { return machine_.io(); }

  sim::Machine machine_{sim::Clock::Mode::Virtual};
  sim::WatchdogBlock &block_;
};

TEST_F(WatchdogBlockTest, CountersAreLoadedByBytesAfterThePagePair) {
  load_counters(60000, 1024000);
  EXPECT_EQ(block_.counter(0), 60000u);
  EXPECT_EQ(block_.counter(1), 1024000u);
  EXPECT_EQ(io().in8(0x500), 0x60);
  EXPECT_EQ(io().in8(0x501), 0xEA);
  EXPECT_EQ(io().in8(0x506), 0x0F);
  EXPECT_EQ(block_.refused_writes(), 0u);
}

TEST_F(WatchdogBlockTest, WritesWithoutThePagePairAreRefused) {
  io().out8(0x518, 2); // no pair
  paged_write(0x500, 0x11);
  io().out8(0x501, 0x22); // the pair opens one write only
  io().out8(0x50C, 0x86); // second byte alone
  io().out8(0x502, 0x33);
  io().out8(0x50C, 0x80);
  io().out8(0x50C, 0x80); // first byte twice, then the second
  io().out8(0x50C, 0x86);
  io().out8(0x504, 0x44);
  io().out16(0x504, 0x55); // wrong width
  EXPECT_FALSE(block_.running());
  EXPECT_EQ(block_.counter(0), 0x11u);
  EXPECT_EQ(block_.counter(1), 0x44u);
  EXPECT_EQ(block_.refused_writes(), 4u);
}

TEST_F(WatchdogBlockTest, ExpiresWhenBothCountersRunOutWhileEnabled) {
  int reports = 0;
  block_.on_reset([&] { ++reports; });
  load_counters(5000, 1000);
  paged_write(0x518, 2);
  EXPECT_TRUE(block_.running());
  advance_ms(5999);
  EXPECT_EQ(block_.resets(), 0u);
  advance_ms(1);
  EXPECT_EQ(block_.resets(), 1u);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(block_.running()); // the reset machine starts with the watchdog off
  EXPECT_EQ(block_.counter(0), 0u);
}

TEST_F(WatchdogBlockTest, ReloadRestartsThePeriodAndStopEndsIt) {
  load_counters(5000, 1000);
  paged_write(0x518, 2);
  advance_ms(5500);
  paged_write(0x50D, 1);
  EXPECT_EQ(block_.reloads(), 1u);
  advance_ms(5500);
  EXPECT_EQ(block_.resets(), 0u);
  paged_write(0x518, 0);
  advance_ms(60000);
  EXPECT_EQ(block_.resets(), 0u);
  EXPECT_FALSE(block_.running());
}

TEST_F(WatchdogBlockTest, ResetGivesPowerOnState) {
  load_counters(1, 2);
  paged_write(0x518, 2);
  block_.reset();
  EXPECT_FALSE(block_.running());
  EXPECT_EQ(block_.counter(0), 0u);
  EXPECT_EQ(io().in8(0x50C), 0);
}

} // namespace
