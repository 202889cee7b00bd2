// fifo_int_flow_concurrency_test.cpp - interrupt-driven transfers on a simulated KORMANI
// through the exports only, with the real service thread and event thread on virtual
// time (which passes only by brdSleep): every A/D sample is the conversion the model's
// generator made, in channel order; Cycle mode rewrites the buffer from its start; a
// stalled consumer overflows the FIFO, counted by brdGetStatus, and nothing lands
// outside the buffer; the D/A plays its codes in order; counter 0 times a user interrupt.
#include "fifo_flow_fixture.h"

namespace {

using namespace brdtest::flow;

TEST_F(FifoFlow, ScanIntoTheBufferKeepsEveryConversionInChannelOrder) {
  // 80000 samples are no whole number of 512-sample blocks: refused.
  BRDINTXFER x = scan(80000, 4096, false);
  EXPECT_EQ(brdADScanInt(handle_, &x), 5);
  EXPECT_EQ(last_code(), 5);

  callback(count_call, 1, 1);
  x = scan(81920, 4096, false); // 20 thresholds, 160 blocks, 10240 scans: 1.024 s
  model_->record_conversions(true);
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 10000.0f);
  run_ms(100);
  BRDOPSTATUS running = status(handle_);
  EXPECT_EQ(running.OpTypes, 1u);
  EXPECT_EQ(running.Transfers, running.TotalTransfers);
  EXPECT_EQ(running.Transfers % 4096, 0u);

  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(1, 3000, &last));
  EXPECT_EQ(last.OpTypes, 0u); // the status that stopped it
  EXPECT_EQ(last.Transfers, 81920u);
  EXPECT_EQ(last.TotalTransfers, 81920u);
  EXPECT_EQ(last.Overflows, 0u);
  EXPECT_EQ(g_calls.load(), 20);
  std::vector<FifoBoard::Conversion> made = model_->conversions();
  for (uint32_t i = 0; i < 81920; ++i) {
    expect_conversion(i, made, i);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(guard_intact());
}

TEST_F(FifoFlow, CycleRewritesTheBufferFromItsStartUntilCancelled) {
  callback(count_call, 1, 1);
  BRDINTXFER x = scan(8192, 512, true); // one notification per block
  model_->record_conversions(true);
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  run_ms(300); // about 24000 samples: the buffer nearly three times over
  BRDOPSTATUS running = status(handle_);
  EXPECT_EQ(running.OpTypes, 1u);
  uint32_t delivered = static_cast<uint32_t>(g_calls.load()) * 512;
  EXPECT_EQ(running.TotalTransfers, delivered);
  EXPECT_EQ(running.Transfers, delivered % 8192);

  EXPECT_EQ(brdCancelOp(handle_), 0);
  caught_up();
  EXPECT_EQ(status(handle_).OpTypes, 0u);
  delivered = static_cast<uint32_t>(g_calls.load()) * 512;
  ASSERT_GT(delivered, 2u * 8192);
  std::vector<FifoBoard::Conversion> made = model_->conversions();
  for (uint32_t i = 0; i < 8192; ++i) { // the last pass over each position
    expect_conversion(i, made, i + (delivered - 1 - i) / 8192 * 8192);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(guard_intact());
  int calls = g_calls.load();
  run_ms(50);
  EXPECT_EQ(g_calls.load(), calls);
}

TEST_F(FifoFlow, StalledConsumerOverflowsTheFifoAndNothingLandsOutsideTheBuffer) {
  callback(stall_call, 1, 1);
  g_hold = true;
  BRDINTXFER x = scan(65536, 512, false); // 0.8 s: still running when it has caught up
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!g_holding.load() && std::chrono::steady_clock::now() < limit)
    brdSleep(1); // the event thread is not waited for: it is about to stall
  ASSERT_TRUE(g_holding.load());
  // 16 blocks fill the data queue; the FIFO then fills and overflows on the board.
  brdSleep(300);
  int calls = g_calls.load();
  g_hold = false;
  caught_up();
  // With room in the queue again the service takes up the FIFO without being told.
  run_ms(100);
  EXPECT_GT(g_calls.load(), calls + 16);
  BRDOPSTATUS after = status(handle_); // the board's overflow flag is counted here
  EXPECT_EQ(after.OpTypes, 1u);
  EXPECT_EQ(after.Overflows, 1u);
  EXPECT_EQ(last_code(), BRDERR_OVERFLOW);
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(1, 3000, &last));
  EXPECT_EQ(last.TotalTransfers, 65536u);
  EXPECT_TRUE(guard_intact());
}

// The completion disarms the board with a FIFO reset, which clears the board's overflow
// flag; the overflow is still reported by the status that stops the operation.
TEST_F(FifoFlow, AnOverflowTheOperationFinishesWithIsStillReported) {
  callback(stall_call, 1, 1);
  g_hold = true;
  BRDINTXFER x = scan(16384, 512, false);
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!g_holding.load() && std::chrono::steady_clock::now() < limit)
    brdSleep(1);
  ASSERT_TRUE(g_holding.load());
  brdSleep(300);
  g_hold = false;
  caught_up();
  run_ms(300); // finishes, and no status has looked at the board
  BRDOPSTATUS last = status(handle_);
  EXPECT_EQ(last.OpTypes, 0u);
  EXPECT_EQ(last.Overflows, 1u);
  EXPECT_EQ(status(handle_).Overflows, 1u); // reported once
  EXPECT_TRUE(guard_intact());
}

TEST_F(FifoFlow, OneSamplePerInterruptWithoutFifo) {
  BRDINTXFER x{};
  x.NumConversions = 60;
  x.ConversionRate = 1000.0f;
  x.InternalClock = 1;
  x.LowChannel = 2;
  x.HighChannel = 4; // without scan each conversion steps the multiplexer through 2-4
  x.SampleBuffer = buffer(60);
  model_->record_conversions(true);
  ASSERT_EQ(brdADSampleInt(handle_, &x), 0);
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(1, 500, &last));
  EXPECT_EQ(last.TotalTransfers, 60u);
  std::vector<FifoBoard::Conversion> made = model_->conversions();
  ASSERT_GE(made.size(), 60u);
  for (uint32_t i = 0; i < 60; ++i) {
    EXPECT_EQ(made[i].channel, 2 + i % 3) << i;
    EXPECT_EQ(guarded_[i], made[i].word) << i;
    EXPECT_EQ(made[i].sample_ns, made[0].sample_ns + i * 1000 * kUs) << i;
  }
  EXPECT_TRUE(guard_intact());
}

TEST_F(FifoFlow, DaOutputsFollowTheBufferInOrder) {
  std::vector<uint16_t> codes(80);
  for (size_t k = 0; k < codes.size(); ++k)
    codes[k] = static_cast<uint16_t>((k * 97 + 11) % 4096);
  BRDINTXFER x{};
  x.NumConversions = 80; // 40 updates of channels 0 and 1
  x.ConversionRate = 1000.0f;
  x.InternalClock = 1;
  x.HighChannel = 1;
  x.SampleBuffer = codes.data();
  model_->record_da(true);
  ASSERT_EQ(brdDAConvertScanInt(handle_, &x), 0);
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(2, 500, &last));
  EXPECT_EQ(last.DaTransfers, 0u); // no threshold: one notification at the end
  EXPECT_EQ(last.DaTotalTransfers, 80u);
  std::vector<FifoBoard::DaUpdate> updates = model_->da_updates();
  ASSERT_EQ(updates.size(), 40u); // the finished operation disarmed counter 0
  for (size_t j = 0; j < updates.size(); ++j) {
    EXPECT_EQ(updates[j].codes[0], codes[2 * j]) << j;
    EXPECT_EQ(updates[j].codes[1], codes[2 * j + 1]) << j;
    if (j == 0) continue;
    int64_t gap = static_cast<int64_t>(updates[j].ns - updates[j - 1].ns);
    EXPECT_NEAR(gap, 1000 * 1000, 50 * 1000) << j; // one update per counter 0 period
  }
}

TEST_F(FifoFlow, UserInterruptOnCounter0CallsBackAtItsRateUntilCancelled) {
  BRDUSERINT u{};
  u.IntSource = 0;
  u.ClockSource = 1; // counter 0 on its 10 MHz clock
  u.Rate = 1000.0f;
  ASSERT_EQ(brdUserInt(handle_, &u, count_call), 0) << last_code();
  uint32_t type = u.IntType;
  EXPECT_EQ(type, 16u);
  run_ms(100);
  EXPECT_NEAR(g_calls.load(), 100, 1);
  BRDOPSTATUS running = status(handle_);
  EXPECT_EQ(running.OpTypes, 16u);
  EXPECT_EQ(running.Transfers, 0u); // callbacks only: nothing is counted
  EXPECT_EQ(brdCancelOpType(handle_, 16), 0);
  caught_up();
  int calls = g_calls.load();
  run_ms(50);
  EXPECT_EQ(g_calls.load(), calls);
  EXPECT_EQ(status(handle_).OpTypes, 0u);
}

TEST_F(FifoFlow, UserInterruptOnTheExternalInputCallsBackPerPulse) {
  BRDUSERINT u{};
  u.IntSource = 1;
  ASSERT_EQ(brdUserInt(handle_, &u, count_call), 0);
  uint32_t type = u.IntType;
  EXPECT_EQ(type, 4u);
  for (int pulse = 1; pulse <= 3; ++pulse) {
    model_->external_interrupt();
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_calls.load() < pulse && std::chrono::steady_clock::now() < limit)
      brdSleep(1);
    ASSERT_EQ(g_calls.load(), pulse);
  }
  EXPECT_EQ(brdCancelOpType(handle_, 4), 0);
  model_->external_interrupt(); // disarmed: no request
  run_ms(10);
  EXPECT_EQ(g_calls.load(), 3);
}

} // namespace
