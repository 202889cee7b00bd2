// sbc_int_api_concurrency_test.cpp - a MIRADAIII of the machine file driven through
// brdlib.h only, its interrupts served by the service and event threads on virtual
// time: paced scans into the caller's buffer through the FIFO and the extended FIFO
// (and VANTIS's extended FIFO, which has no threshold), D/A codes played by counter 1
// and seen on the A/D through the calibration multiplexer, and counter 1's user
// interrupt.
#include "sbc_api_fixture.h"
#include "support/guarded_buffer.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using sbcapi::kScanCodes;
using sbcapi::last_text;
using sbcapi::SbcApi;

std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

// The event thread runs on the wall clock; it is given a moment to catch up with what
// the service queued on virtual time.
template <typename Done> bool eventually(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

/// Polls the status, letting simulated time pass, until type `mask` has stopped (or
/// ten wall seconds have passed: the event thread ends the operation on its own time).
BRDOPSTATUS run_until_stopped(BRDHANDLE h, uint32_t mask) {
  BRDOPSTATUS status{};
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    brdSleep(5);
    EXPECT_EQ(brdGetStatus(h, &status), 0);
    if (!(status.OpTypes & mask)) break;
  }
  return status;
}

struct PacedScan {
  uint32_t samples;
  uint8_t high; // channels 0 to high
  uint16_t depth;
  uint32_t dump;
};

// Scans paced at 10 kHz through the FIFO into a buffer, the callback counting the
// notifications: every sample is its channel's input, in order, and no more. The
// buffers are those the data queue's 16 blocks hold whole, so that no sample waits on
// the event thread, which runs on the wall clock.
void paced_scan(BRDHANDLE h, const PacedScan &p) {
  g_calls = 0;
  BRDUSERINTFUNC f{count_call, 1, 0};
  ASSERT_EQ(brdSetUserInterruptFunctionType(h, &f, 1), 0);
  brdtest::GuardedBuffer buffer(64);
  BRDINTXFER x{};
  x.NumConversions = p.samples;
  x.ConversionRate = 10000.0f;
  x.InternalClock = 1;
  x.HighChannel = p.high;
  x.FifoEnable = 1;
  x.FifoDepth = p.depth;
  x.DumpThreshold = p.dump;
  x.SampleBuffer = buffer.make(p.samples);
  ASSERT_EQ(brdADScanInt(h, &x), 0) << last_text();
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 10000.0f); // 1 MHz / 100

  BRDOPSTATUS status = run_until_stopped(h, 1);
  EXPECT_EQ(status.OpTypes, 0u);
  EXPECT_EQ(status.TotalTransfers, p.samples);
  EXPECT_EQ(status.Overflows, 0u);
  EXPECT_EQ(g_calls.load(), static_cast<int>(p.samples / p.dump));
  const uint32_t channels = p.high + 1u;
  for (uint32_t i = 0; i < p.samples; ++i)
    ASSERT_EQ(buffer[i], kScanCodes[i % channels]) << i;
  EXPECT_TRUE(buffer.intact());
  ASSERT_EQ(brdClearUserInterruptFunctionType(h, 1), 0);
}

// Scans of channels 0-7 paced at 10 kHz: the buffer holds every conversion in channel
// order, the callback runs once per dump threshold, and nothing is lost or written past
// the buffer. Depth 1024 takes the extended FIFO.
TEST_F(SbcApi, PacedScansFillTheBufferThroughTheFifo) {
  const struct {
    uint16_t depth;
    uint32_t dump;
  } cases[] = {{512, 1024}, {1024, 2048}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.depth);
    settings(0, 0, 0);
    paced_scan(handle_, {.samples = 8192, .high = 7, .depth = c.depth, .dump = c.dump});
  }
}

// VANTIS's extended FIFO (from a depth of 48) is programmed without a threshold: the
// blocks still arrive whole and in order, four channels at a depth that is no multiple
// of 8.
TEST(SbcApiVantis, ExtendedFifoWithoutAThresholdFillsTheBuffer) {
  std::string path = brdtest::use_machine_file(
      "vantis", "VANTIS 0x300 irq=5 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  BRDHANDLE h = 0;
  ASSERT_EQ(brdInitBoard(BRD_VANTIS, &params, &h), 0) << last_text();
  BRDADSETTINGS s{};
  ASSERT_EQ(brdADSetSettings(h, &s), 0) << last_text();
  // Buffers the data queue's 16 blocks can hold whole, however late the event thread.
  const PacedScan cases[] = {{.samples = 16 * 52, .high = 3, .depth = 52, .dump = 8 * 52},
                             {.samples = 8192, .high = 3, .depth = 512, .dump = 2048}};
  for (const PacedScan &c : cases) {
    SCOPED_TRACE(c.depth);
    paced_scan(h, c);
  }
  brdFree();
  unsetenv("BRDLIB_SIM_CLOCK");
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

// D/A output 0 is wired to differential A/D channel 0 while the calibration multiplexer
// is on: polled samples between the updates see the codes in the order played. The
// output is unipolar (0-10 V), so code k reads 10 k / 4096 V, A/D code 8 k.
TEST_F(SbcApi, DaCodesPlayInOrderOnTheOutput) {
  BRDDASETTINGS da{};
  da.Polarity = 1;
  ASSERT_EQ(brdDASetSettings(handle_, &da), 0) << last_text();
  settings(0, 0, 0, 1);
  ASSERT_EQ(brdSetCalMux(handle_, 1), 0) << last_text();
  ASSERT_EQ(brdDAConvert(handle_, 0, 0), 0) << last_text();

  std::vector<uint16_t> codes = {100, 900, 2000, 3100, 4000, 50, 4095, 1};
  BRDINTXFER x{};
  x.NumConversions = static_cast<uint32_t>(codes.size());
  x.ConversionRate = 100.0f; // counter 1 on 100 kHz: one code every 10 ms
  x.InternalClock = 1;
  x.SampleBuffer = codes.data();
  ASSERT_EQ(brdDAConvertScanInt(handle_, &x), 0) << last_text();
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 100.0f);

  std::vector<uint16_t> seen;
  for (int ms = 0; ms < 120; ++ms) { // the codes take 80 ms
    brdSleep(1);
    int16_t sample = 0;
    ASSERT_EQ(brdADSample(handle_, &sample), 0) << last_text();
    auto word = static_cast<uint16_t>(sample);
    if (word != 0 && (seen.empty() || seen.back() != word)) seen.push_back(word);
  }
  std::vector<uint16_t> expected;
  for (uint16_t k : codes)
    expected.push_back(static_cast<uint16_t>(8 * k));
  EXPECT_EQ(seen, expected);
  BRDOPSTATUS status{};
  EXPECT_TRUE(eventually([&] {
    EXPECT_EQ(brdGetStatus(handle_, &status), 0);
    return !(status.OpTypes & 2);
  }));
  EXPECT_EQ(status.DaTotalTransfers, codes.size());
  EXPECT_EQ(brdSetCalMux(handle_, 0), 0);
}

// Counter 1 at 1 kHz (100 kHz / 100): 250 simulated milliseconds make 250 interrupts,
// each one call of the callback; once cancelled it is called no more.
TEST_F(SbcApi, Counter1UserInterruptCallsBackAtItsRate) {
  g_calls = 0;
  BRDUSERINT u{};
  u.IntSource = 0;
  u.ClockSource = 0;
  u.Rate = 1000.0f;
  ASSERT_EQ(brdUserInt(handle_, &u, count_call), 0) << last_text();
  uint32_t type = u.IntType; // a packed field is copied before it is compared
  EXPECT_EQ(type, 16u);
  ASSERT_EQ(brdSleep(250), 0);
  EXPECT_TRUE(eventually([] { return g_calls.load() >= 250; })) << g_calls.load();
  ASSERT_EQ(brdCancelOpType(handle_, 16), 0);
  brdSleep(50);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_calls.load(), 250);
  BRDOPSTATUS status{};
  ASSERT_EQ(brdGetStatus(handle_, &status), 0);
  EXPECT_EQ(status.OpTypes, 0u);
}

} // namespace
