// fifo_flow_fixture.h - a simulated FIFO-family board driven through the exports only,
// with the real service thread and event thread on virtual time (which passes only by
// brdSleep): the model's conversion record and generators stand for what the hardware
// did, and callbacks that count or stall the event thread.
#pragma once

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

namespace brdtest::flow {

using sim::FifoBoard;

inline constexpr uint64_t kUs = 1000;

inline std::atomic<int> g_calls{0};
inline std::atomic<bool> g_hold{false};    // the callback waits while set
inline std::atomic<bool> g_holding{false}; // it is waiting

inline void count_call(void *) {
  g_calls.fetch_add(1, std::memory_order_acq_rel);
}
inline void stall_call(void *) {
  g_calls.fetch_add(1, std::memory_order_acq_rel);
  if (!g_hold.load(std::memory_order_acquire)) return;
  g_holding.store(true, std::memory_order_release);
  while (g_hold.load(std::memory_order_acquire))
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  g_holding.store(false, std::memory_order_release);
}

inline BRDERROR last_code() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Code;
}

/// Channel c's generator: a sine of its own frequency and amplitude.
inline sim::Signal generator(int c) {
  return sim::Signal::sine(50.0 + 17.0 * c, 1.0 + 0.75 * c);
}
/// The code of `volts` on the +-10 V span: volts / 10 x 32768, rounded, saturating.
inline uint16_t code_10v(double volts) {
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
                                              config_, &machine().irq_line(5));
    for (int c = 0; c < 8; ++c)
      model_->set_input(c, generator(c));
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(type_, &params, &handle_), 0);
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

  /// Runs until the stalling callback holds the event thread.
  static bool stall() {
    g_hold = true;
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!g_holding.load() && std::chrono::steady_clock::now() < limit)
      brdSleep(1); // the event thread is not waited for: it is about to stall
    return g_holding.load();
  }

  // The board: a derived fixture may choose another member before SetUp.
  uint8_t type_ = BRD_KORMANI;
  sim::FifoBoardConfig config_{sim::FifoMember::Kormani, 96};

  FifoBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
  brdtest::GuardedBuffer guarded_{256};
};

} // namespace brdtest::flow
