// fifo_int_soak.cpp - soak of the FIFO family's interrupt-driven acquisition: 100 million
// samples of a simulated KORMANI's paced 32-channel scans through the whole chain (board
// model, service thread, data queue, event thread, the caller's Cycle buffer) on
// virtual time. Each sample is checked, as its notification comes, against the value
// the model's generator gave its conversion on the pacer's grid: none may be lost,
// repeated, misplaced, or written outside the buffer.
//
// Not part of the default run (ctest label "soak"; see the README).
#include "brdlib.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "sim/devices/fifo_board.h"
#include "support/guarded_buffer.h"
#include "support/sim_fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using sim::FifoBoard;

constexpr uint64_t kTarget = 100'000'000; // samples to check
constexpr uint32_t kChannels = 32;
constexpr float kScanRate = 6250.0f;         // scans per second: 200000 samples per second
constexpr uint64_t kScanNs = 160'000;        // 10 MHz / 6250 = 1600 clock periods
constexpr uint64_t kSpacingNs = 4'000;       // scan interval code 0
constexpr uint16_t kDepth = 1024;            // samples per interrupt (FIFO of 2048)
constexpr uint32_t kBuffer = 64 * kDepth;    // the Cycle buffer
constexpr uint32_t kThreshold = 8 * kDepth;  // samples per notification
constexpr uint32_t kGuardSamples = 1024;     // after the buffer

/// Channel c's generator: a sine of its own frequency and amplitude.
sim::Signal generator(uint32_t c) {
  return sim::Signal::sine(50.0 + 17.0 * c, 1.0 + 0.25 * c);
}
/// The code of `volts` on the +-10 V span: volts / 10 x 32768, rounded, saturating.
uint16_t code_10v(double volts) {
  double k = std::floor(volts / 10.0 * 32768.0 + 0.5);
  k = std::fmin(std::fmax(k, -32768.0), 32767.0);
  return static_cast<uint16_t>(static_cast<int16_t>(k));
}

struct Mismatch {
  uint64_t sample; // index in the stream since the start
  uint16_t expected, got;
};

// What the callback, on the event thread, checks and counts; the test thread reads it
// after the event thread has gone idle.
struct Soak {
  brdtest::GuardedBuffer buffer{kGuardSamples};
  std::vector<sim::Signal> inputs;
  uint64_t first_ns = 0; // the first conversion, from the model's record
  uint64_t notified = 0; // notifications so far
  std::atomic<uint64_t> checked{0};
  std::atomic<uint64_t> wrong{0};
  std::atomic<uint64_t> guard_hits{0};
  std::vector<Mismatch> first_wrong;
};
Soak *g_soak = nullptr;

// Each notification follows kThreshold more samples: the stretch of the buffer that
// just filled holds stream samples [n x T, (n + 1) x T).
void check_stretch(void *) {
  Soak &s = *g_soak;
  uint64_t base = s.notified * kThreshold;
  uint32_t at = static_cast<uint32_t>(base % kBuffer);
  for (uint32_t j = 0; j < kThreshold; ++j) {
    uint64_t k = base + j;
    uint32_t channel = static_cast<uint32_t>(k % kChannels);
    uint64_t t = s.first_ns + k / kChannels * kScanNs + channel * kSpacingNs;
    uint16_t expected = code_10v(s.inputs[channel].at(t));
    uint16_t got = s.buffer[at + j];
    if (got == expected) continue;
    if (s.first_wrong.size() < 8) s.first_wrong.push_back({k, expected, got});
    s.wrong.fetch_add(1, std::memory_order_relaxed);
  }
  if (!s.buffer.intact()) s.guard_hits.fetch_add(1, std::memory_order_relaxed);
  ++s.notified;
  s.checked.fetch_add(kThreshold, std::memory_order_release);
}

class FifoSoak : public brdtest::SimTest {
protected:
  void TearDown() override {
    brdFree();
    g_soak = nullptr;
    SimTest::TearDown();
  }
};

TEST_F(FifoSoak, HundredMillionSamplesInTheirPlaces) {
  Soak soak;
  g_soak = &soak;
  FifoBoard &model = machine().add_device<FifoBoard>(
      0x300, FifoBoard::kLength, machine().clock(),
      sim::FifoBoardConfig{sim::FifoMember::Kormani, 96}, &machine().irq_line(5));
  model.keep_log(false); // a log of every word read would only cost its copies
  for (uint32_t c = 0; c < kChannels; ++c) {
    soak.inputs.push_back(generator(c));
    model.set_input(static_cast<int>(c), generator(c));
  }

  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  BRDHANDLE handle = 0;
  ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0);
  BRDADSETTINGS settings{};
  settings.Range = 1; // +-10 V, gain 1, bipolar
  ASSERT_EQ(brdADSetSettings(handle, &settings), 0);
  BRDUSERINTFUNC f{check_stretch, 1, 0};
  ASSERT_EQ(brdSetUserInterruptFunctionType(handle, &f, 1), 0);

  BRDINTXFER x{};
  x.NumConversions = kBuffer;
  x.ConversionRate = kScanRate;
  x.Cycle = 1;
  x.InternalClock = 1;
  x.LowChannel = 0;
  x.HighChannel = kChannels - 1;
  x.FifoEnable = 1;
  x.FifoDepth = kDepth;
  x.DumpThreshold = kThreshold;
  x.SampleBuffer = soak.buffer.make(kBuffer);
  model.record_conversions(true);
  ASSERT_EQ(brdADScanInt(handle, &x), 0);
  float rate = x.ActualRate;
  ASSERT_FLOAT_EQ(rate, kScanRate);

  brd::EventThread *events = brd::ConnectionEventThread();
  ASSERT_NE(events, nullptr);
  auto step = [&] {
    brdSleep(20); // about four FIFO blocks
    events->wait_idle();
  };
  // The first conversion's time anchors the grid; the first blocks are also checked
  // against the model's record of what it converted.
  while (model.conversions().size() < kDepth)
    step();
  std::vector<FifoBoard::Conversion> made = model.conversions();
  model.record_conversions(false);
  soak.first_ns = made[0].sample_ns;
  for (size_t k = 0; k < made.size(); ++k) {
    ASSERT_EQ(made[k].channel, k % kChannels) << k;
    uint64_t t = soak.first_ns + k / kChannels * kScanNs + k % kChannels * kSpacingNs;
    ASSERT_EQ(made[k].sample_ns, t) << k;
    ASSERT_EQ(made[k].word, code_10v(generator(made[k].channel).at(t))) << k;
  }

  auto started = std::chrono::steady_clock::now();
  auto limit = started + std::chrono::hours(1);
  while (soak.checked.load(std::memory_order_acquire) < kTarget &&
         std::chrono::steady_clock::now() < limit)
    step();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  BRDOPSTATUS status{};
  ASSERT_EQ(brdGetStatus(handle, &status), 0);
  EXPECT_EQ(brdCancelOp(handle), 0);
  events->wait_idle();
  uint64_t checked = soak.checked.load(std::memory_order_acquire);
  std::printf("soak: %llu samples checked in %.1f s of wall time (%.1f s simulated), %llu "
              "wrong, %u overflows\n",
              static_cast<unsigned long long>(checked), seconds,
              static_cast<double>(checked) / (kScanRate * kChannels),
              static_cast<unsigned long long>(soak.wrong.load()), status.Overflows);
  EXPECT_GE(checked, kTarget);
  for (const Mismatch &m : soak.first_wrong)
    ADD_FAILURE() << "sample " << m.sample << ": " << m.got << " instead of " << m.expected;
  EXPECT_EQ(soak.wrong.load(), 0u);
  EXPECT_EQ(soak.guard_hits.load(), 0u);
  EXPECT_EQ(status.Overflows, 0u);
  // Counted up to the status: the notifications checked, and what followed them.
  EXPECT_GE(status.TotalTransfers, static_cast<uint32_t>(soak.notified * kThreshold));
  EXPECT_EQ(status.TotalTransfers % kThreshold, 0u);
  EXPECT_TRUE(soak.buffer.intact());
}

} // namespace
