// fifo_int_flow_concurrency_test.cpp - interrupt-driven transfers on a simulated KORMANI
// through the exports only, with the real service thread and event thread on virtual
// time (which passes only by brdSleep): every A/D sample is the conversion the model's
// generator made, in channel order; Cycle mode rewrites the buffer from its start; a
// stalled consumer overflows the FIFO, counted by brdGetStatus, and nothing lands
// outside the buffer; the D/A plays its codes in order; counter 0 times a user interrupt.
//
// The model's conversion record and D/A record stand for what the hardware did; the
// library is driven through brdlib.h alone.
#include "brdlib.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "sim/devices/fifo_board.h"
#include "support/guarded_buffer.h"
#include "support/sim_fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using sim::FifoBoard;

constexpr uint64_t kUs = 1000;

std::atomic<int> g_calls{0};
std::atomic<bool> g_hold{false};    // the callback waits while set
std::atomic<bool> g_holding{false}; // it is waiting

void count_call(void *) {
  g_calls.fetch_add(1, std::memory_order_acq_rel);
}
void stall_call(void *) {
  g_calls.fetch_add(1, std::memory_order_acq_rel);
  if (!g_hold.load(std::memory_order_acquire)) return;
  g_holding.store(true, std::memory_order_release);
  while (g_hold.load(std::memory_order_acquire))
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  g_holding.store(false, std::memory_order_release);
}

BRDERROR last_code() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Code;
}

/// Channel c's generator: a sine of its own frequency and amplitude.
sim::Signal generator(int c) {
  return sim::Signal::sine(50.0 + 17.0 * c, 1.0 + 0.75 * c);
}
/// The code of `volts` on the +-10 V span: volts / 10 x 32768, rounded, saturating.
uint16_t code_10v(double volts) {
  double k = std::floor(volts / 10.0 * 32768.0 + 0.5);
  k = std::fmin(std::fmax(k, -32768.0), 32767.0);
  return static_cast<uint16_t>(static_cast<int16_t>(k));
}

class FifoFlow : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp(); // virtual time, a service thread and an event thread
    g_calls = 0;
    g_hold = false;
    g_holding = false;
    model_ = &machine().add_device<FifoBoard>(0x300, FifoBoard::kLength, machine().clock(),
                                              sim::FifoBoardConfig{sim::FifoMember::Kormani, 96},
                                              &machine().irq_line(5));
    for (int c = 0; c < 8; ++c)
      model_->set_input(c, generator(c));
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle_), 0);
    BRDADSETTINGS settings{};
    settings.Range = 1; // +-10 V, gain 1, bipolar
    ASSERT_EQ(brdADSetSettings(handle_, &settings), 0);
  }
  void TearDown() override {
    g_hold = false;
    brdFree();
    SimTest::TearDown();
  }

  /// The event thread has handled everything queued so far.
  static void caught_up() {
    if (brd::EventThread *thread = brd::ConnectionEventThread()) thread->wait_idle();
  }
  /// `ms` of simulated time, 5 ms per brdSleep (less than one FIFO block), the event
  /// thread catching up after each.
  static void run_ms(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      brdSleep(5);
      caught_up();
    }
  }
  /// Runs until brdGetStatus no longer reports `type`; that status in `*last`.
  bool run_until_stopped(uint32_t type, uint32_t limit_ms, BRDOPSTATUS *last) {
    for (uint32_t t = 0; t < limit_ms; t += 5) {
      run_ms(5);
      if (brdGetStatus(handle_, last) != 0) return false;
      if (!(last->OpTypes & type)) return true;
    }
    return false;
  }
  static BRDOPSTATUS status(BRDHANDLE h) {
    BRDOPSTATUS s{};
    EXPECT_EQ(brdGetStatus(h, &s), 0);
    return s;
  }

  /// A buffer of `samples` and a guard region after it.
  uint16_t *buffer(uint32_t samples) { return guarded_.make(samples); }
  bool guard_intact() const { return guarded_.intact(); }
  /// Channels 0-7 scanned at 10 kHz from the pacer, in 512-sample FIFO blocks.
  BRDINTXFER scan(uint32_t samples, uint32_t threshold, bool cycle) {
    BRDINTXFER x{};
    x.NumConversions = samples;
    x.ConversionRate = 10000.0f;
    x.Cycle = cycle;
    x.InternalClock = 1;
    x.HighChannel = 7;
    x.FifoEnable = 1;
    x.FifoDepth = 512;
    x.DumpThreshold = threshold;
    x.SampleBuffer = buffer(samples);
    return x;
  }
  void callback(BRDUSERFUNC func, uint8_t mode, uint32_t type) {
    BRDUSERINTFUNC f{func, mode, 0};
    ASSERT_EQ(brdSetUserInterruptFunctionType(handle_, &f, type), 0);
  }

  /// Sample i of the buffer is conversion k of the record: its channel in scan order,
  /// its time on the pacer's grid, its word, and the generator's value then.
  void expect_conversion(uint32_t i, const std::vector<FifoBoard::Conversion> &made, size_t k) {
    ASSERT_LT(k, made.size());
    const FifoBoard::Conversion &c = made[k];
    int channel = static_cast<int>(k % 8);
    EXPECT_EQ(c.channel, channel) << k;
    EXPECT_EQ(c.sample_ns, made[0].sample_ns + k / 8 * 100 * kUs + k % 8 * 4 * kUs) << k;
    EXPECT_EQ(guarded_[i], c.word) << i;
    EXPECT_EQ(guarded_[i], code_10v(generator(channel).at(c.sample_ns))) << i;
  }

  FifoBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
  brdtest::GuardedBuffer guarded_{256};
};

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
