// test_fifo_test.cpp - the threshold-interrupting sample FIFO, through its registers.
#include "sim/devices/test_fifo.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

using F = sim::TestFifo;

class TestFifoDevice : public ::testing::Test {
protected:
  sim::Machine m;
  sim::TestFifo &fifo = m.add_device<F>(0x300, F::kLength, m.irq_line(5), 8);
  sim::IrqLine &line = m.irq_line(5);
};

TEST_F(TestFifoDevice, InterruptsAtTheThresholdUntilReadBelowIt) {
  m.io().out16(0x300 + F::kThreshold, 3);
  m.io().out8(0x300 + F::kControl, F::kControlIrqEnable);
  const uint16_t samples[] = {10, 11};
  fifo.push(samples, 2);
  EXPECT_FALSE(line.asserted());
  // These follow the 10 and 11 already queued, taking the level from 2 to 4, past the threshold of
  // 3.
  fifo.push_sequence(2); // counter 0, 1
  EXPECT_TRUE(line.asserted());
  EXPECT_EQ(m.io().in16(0x300 + F::kLevel), 4);
  EXPECT_EQ(m.io().in8(0x300 + F::kStatus), F::kStatusIrq);
  uint16_t out[2];
  m.io().ins16(0x300 + F::kData, out, 2);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 11);
  EXPECT_FALSE(line.asserted()); // two left, below three
  EXPECT_EQ(m.io().in16(0x300 + F::kData), 0);
  EXPECT_EQ(m.io().in16(0x300 + F::kData), 1);
  // Counts as an underrun and not as a delivery, so delivered() stays at 4.
  EXPECT_EQ(m.io().in16(0x300 + F::kData), 0xFFFF); // empty
  EXPECT_EQ(fifo.underruns(), 1u);
  EXPECT_EQ(fifo.delivered(), 4u);
}

TEST_F(TestFifoDevice, LosesWhatDoesNotFitAndReportsIt) {
  fifo.push_sequence(10); // capacity 8
  EXPECT_EQ(m.io().in16(0x300 + F::kLevel), 8);
  EXPECT_EQ(m.io().in8(0x300 + F::kStatus) & F::kStatusOverflow, F::kStatusOverflow);
  // Clears the overflow status together with the queued samples.
  m.io().out8(0x300 + F::kControl, F::kControlReset);
  EXPECT_EQ(m.io().in16(0x300 + F::kLevel), 0);
  EXPECT_EQ(m.io().in8(0x300 + F::kStatus), 0);
}

TEST_F(TestFifoDevice, AGeneratorStaysFullUntilItsBudgetIsSpent) {
  m.io().out16(0x300 + F::kThreshold, 8);
  m.io().out8(0x300 + F::kControl, F::kControlIrqEnable);
  fifo.generate(12);
  EXPECT_TRUE(line.asserted());
  uint16_t out[8];
  // Eight of the 12 fill the FIFO at first; as these are read the last 4 move in, which leaves the
  // level below the threshold of 8 and drops the line.
  m.io().ins16(0x300 + F::kData, out, 8);
  EXPECT_EQ(out[7], 7);
  EXPECT_EQ(m.io().in16(0x300 + F::kLevel), 4);
  EXPECT_FALSE(line.asserted());
}

TEST_F(TestFifoDevice, AccessesOfTheWrongWidthAreFaults) {
  EXPECT_EQ(m.io().in8(0x300 + F::kData), 0xFF);
  m.io().out16(0x300 + F::kControl, 1);
  EXPECT_EQ(fifo.faults(), 2u);
  EXPECT_FALSE(line.asserted());
}

} // namespace
