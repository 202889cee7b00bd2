// fifo_int_limits_concurrency_test.cpp - the FIFO family's interrupt-driven A/D at the
// edges of what the board holds, through the exports with the real service and event
// threads on virtual time: the KORMAN's deepest FIFO block, a FIFO that overflows with
// and without FIFO blocks, and the buffer after an overflow in a scan.
#include "fifo_flow_fixture.h"

#include <string>

namespace {

using namespace brdtest::flow;

class KormanFlow : public FifoFlow {
protected:
  KormanFlow() {
    type_ = BRD_KORMAN;
    config_ = {sim::FifoMember::Korman, std::nullopt};
  }
  size_t writes() const {
    size_t n = 0;
    for (const FifoBoard::Access &a : model_->log())
      n += a.write;
    return n;
  }
};

// The KORMAN's threshold register has 8 bits: a 1024-sample block would make it
// interrupt at 512 (0 pairs standing for 256) while 1024 words were taken each time.
// That depth is refused before a register is written; 512, the deepest it holds,
// arrives whole, every sample the conversion the model made.
TEST_F(KormanFlow, TheDeepestBlockItsThresholdHoldsArrivesWholeADeeperOneIsRefused) {
  BRDINTXFER x = scan(8192, 0, false);
  x.FifoDepth = 1024;
  model_->clear_log();
  EXPECT_EQ(brdADScanInt(handle_, &x), 5);
  BRDLASTERROR last_error{};
  brdGetLastError(&last_error);
  EXPECT_EQ(std::string(last_error.Text), "FIFO DEPTH MUST BE LESS THAN 512");
  EXPECT_EQ(writes(), 0u);

  x.FifoDepth = 512;
  model_->record_conversions(true);
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  EXPECT_EQ(model_->threshold_samples(), 512u);
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(1, 3000, &last));
  EXPECT_EQ(last.TotalTransfers, 8192u);
  EXPECT_EQ(last.Overflows, 0u);
  std::vector<FifoBoard::Conversion> made = model_->conversions();
  for (uint32_t i = 0; i < 8192; ++i) {
    expect_conversion(i, made, i);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(guard_intact());
}

// Without FIFO blocks the board interrupts once per conversion, and its FIFO still
// takes what the chain cannot: with the event thread held the data queue's 16 chunks
// fill after 16 samples, then the FIFO overflows. brdGetStatus reports it.
TEST_F(FifoFlow, AnOverflowWithOneInterruptPerConversionIsCounted) {
  callback(stall_call, 1, 1);
  BRDINTXFER x{};
  x.NumConversions = 40000;
  x.ConversionRate = 20000.0f;
  x.InternalClock = 1;
  x.DumpThreshold = 16;
  x.SampleBuffer = buffer(40000);
  ASSERT_EQ(brdADSampleInt(handle_, &x), 0);
  ASSERT_TRUE(stall());
  brdSleep(300); // the FIFO's 2048 samples last about 100 ms
  g_hold = false;
  caught_up();
  run_ms(50);
  BRDOPSTATUS s = status(handle_);
  EXPECT_EQ(s.OpTypes, 1u);
  EXPECT_EQ(s.Overflows, 1u);
  EXPECT_EQ(last_code(), BRDERR_OVERFLOW);
  EXPECT_EQ(status(handle_).Overflows, 1u); // reported once
  EXPECT_EQ(brdCancelOp(handle_), 0);
  EXPECT_TRUE(guard_intact());
}

// An overflow loses conversions the board cannot name. The buffer then goes on at the
// next scan boundary: every position holds its channel's sample or, where it was passed
// over to reach that boundary, what it held before; such a stretch is shorter than a
// scan and ends at a boundary.
TEST_F(FifoFlow, AfterAnOverflowEverySampleIsInItsChannelsSlot) {
  constexpr uint32_t kScan = 5; // 512-sample blocks and the full FIFO end inside a scan
  for (uint32_t c = 0; c < kScan; ++c)
    model_->set_input(static_cast<int>(c), sim::Signal::constant(1.25 * (c + 1)));
  callback(stall_call, 1, 1);
  BRDINTXFER x{};
  x.NumConversions = kScan * 512 * 16;
  x.ConversionRate = 10000.0f;
  x.InternalClock = 1;
  x.HighChannel = kScan - 1;
  x.FifoEnable = 1;
  x.FifoDepth = 512;
  x.DumpThreshold = 512;
  x.SampleBuffer = buffer(x.NumConversions);
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  ASSERT_TRUE(stall());
  brdSleep(600); // 16 chunks, then the FIFO's 2048 samples: full after about 210 ms
  g_hold = false;
  caught_up();
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(1, 5000, &last));
  EXPECT_GE(last.Overflows, 1u);
  EXPECT_EQ(last.TotalTransfers, x.NumConversions);
  uint32_t passed = 0, misplaced = 0;
  for (uint32_t i = 0; i < x.NumConversions; ++i) {
    uint16_t v = guarded_[i];
    if (v == brdtest::GuardedBuffer::kGuard) {
      ++passed;
      continue;
    }
    if (passed) {
      EXPECT_TRUE(i % kScan == 0 && passed < kScan) << i << ": " << passed;
    }
    passed = 0;
    misplaced += v != code_10v(1.25 * (i % kScan + 1));
  }
  EXPECT_EQ(misplaced, 0u);
  EXPECT_TRUE(guard_intact());
}

} // namespace
