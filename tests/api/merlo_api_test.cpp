// merlo_api_test.cpp - the AM9513 counter boards through the C API on the simulated
// machine: frequency and period measurements of the square waves the machine file puts
// on counter pins, the PWM generator's output read from the chips' status registers,
// the register bytes of every command from the port trace, and the argument errors.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Has to match the address in the machine lines and in the expected traces, which spell the ports
// out. Chip 1 has its data port at the base and its command and status port at base + 1; chip 2
// has them at base + 4 and base + 5.
constexpr uint16_t kBase = 0x300;

// Returns a copy, with an empty string for a null text. Streamed behind an ASSERT it runs only
// when that assertion fails, so it shows the error of the call just made.
std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

// The master mode every measurement here starts from: group `group`, F1 on FOUT,
// divider 16 (the library sets the BCD scaler: F2-F5 are 400 kHz ... 400 Hz).
BRDMERLOMASTERMODE master_mode(uint8_t group) {
  return {group, 16, 11, 0, 0, 0};
}

// Each test names its own machine through open, so there is no SetUp. Time is virtual: gates of a
// second and time-outs pass on the simulated clock, and the results do not depend on how fast the
// computer is.
class MerloApi : public ::testing::Test {
protected:
  // The environment has to be complete before brdInit, which builds the machine from it. Tracing
  // is off unless asked for, because it writes each port access to stderr, where the tests that
  // compare bytes capture it.
  void open(const char *machine, bool trace = false, uint8_t type = BRD_MERLO) {
    path_ = brdtest::use_machine_file("merlo", machine);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    if (trace) setenv("BRDLIB_SIM_TRACE", "1", 1);
    testing::internal::CaptureStderr(); // the initialisation's trace
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = kBase;
    params.IntLevel = 5;
    // The result is kept and checked only after the capture has ended, so a failure message is not
    // swallowed with the trace.
    const BRDERROR init = brdInitBoard(type, &params, &handle_);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(init, 0) << last_text();
  }
  // Some tests call this in mid-body to change machines, and the framework then calls it once
  // more. It therefore has to bear a second run with the library closed and the file already
  // deleted, which is why no result is checked.
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_CLOCK");
    unsetenv("BRDLIB_SIM_TRACE");
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }
  // Each chip has its own master mode register, so both groups are set. Tests that only use the
  // undivided 4 MHz clock can do without this call, since the scaler affects just the slower
  // clocks.
  void set_bcd_scalers() {
    for (uint8_t group : {1, 2}) {
      BRDMERLOMASTERMODE mm = master_mode(group);
      ASSERT_EQ(brdMERLOSetMMR(handle_, &mm), 0) << last_text();
    }
  }

  // OUT of chip-local counter `local` on the chip whose status is at `status_port`,
  // sampled by `n` reads one bus access (1 us) apart.
  static std::vector<bool> sample(uint16_t status_port, int local, int n) {
    // On the virtual clock each read moves time on by 1 us, so n is also the length of the
    // recording in microseconds: 5000 reads cover five periods of 1 kHz.
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
      uint8_t status = 0;
      brdInp(status_port, &status);
      // Bit n of the status is the output of counter n of that chip, with n from 1 to 5. The shift
      // binds tighter than the mask: status 0x08 with local 3 gives 1.
      out.push_back(status >> local & 1);
    }
    return out;
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
};

// A sampled square wave: samples per period (between the first and last rising edge)
// and the fraction of them high.
struct Shape {
  // Both stay 0 when no whole period was seen.
  double period = 0;
  double duty = 0;
};
// Only the stretch from the first to the last rising edge counts, so the cut-off periods at either
// end cannot distort the result. Example: 0 1 1 0 0 1 1 0 0 1 rises at 1, 5 and 9. The span is 8
// over two periods, so the period is 4, and 4 of the 8 samples are high, so the duty is 0.5.
Shape shape_of(const std::vector<bool> &s) {
  std::vector<size_t> rises;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] && !s[i - 1]) rises.push_back(i);
  // One edge does not bound a period. A steady level ends here as well, and its zeros fail the
  // checks of a running generator.
  if (rises.size() < 2) return {};
  size_t high = 0;
  // The last rising edge already belongs to the next period, so it is left out.
  for (size_t i = rises.front(); i < rises.back(); ++i)
    high += s[i];
  const double span = static_cast<double>(rises.back() - rises.front());
  return {span / static_cast<double>(rises.size() - 1), high / span};
}

// The port writes of a trace as "PORT VALUE", and the ports read.
struct Traffic {
  std::vector<std::string> writes, reads;
};
// Reads the trace as groups of four words and uses the second and third, plus the fourth for
// writes. Each traced line must have exactly four words, or the groups shift. Reads and writes go
// into separate lists, so their order relative to each other is lost.
Traffic traffic(const std::string &trace) {
  Traffic t;
  std::istringstream in(trace);
  std::string sim, op, port, value;
  while (in >> sim >> op >> port >> value) {
    if (op == "out8") t.writes.push_back(port + " " + value);
    if (op == "in8") t.reads.push_back(port);
  }
  return t;
}

// --- measurements ------------------------------------------------------------------------

// The resolution: one count over the gate time, and the gate itself, 4000 periods of its
// clock counted from the first edge after the start, is short by up to one period.
TEST_F(MerloApi, FrequencyMeasurementReadsTheSquareWavesWithinItsResolution) {
  open("MERLO 0x300 irq=5 clk1=1000 clk2=37000\n");
  set_bcd_scalers();
  // Intervals 0 to 3 open the gate for 1 ms, 10 ms, 100 ms and 1 s, so one count is worth 1000,
  // 100, 10 and 1 Hz.
  static const struct {
    uint8_t interval, source;
    double hz, count_hz; // what one count is worth
  } cases[] = {
      {3, 1, 1000, 1},   {2, 1, 1000, 10},   {0, 1, 1000, 1000}, {3, 2, 37000, 1},
      {2, 2, 37000, 10}, {1, 2, 37000, 100}, {3, 6, 1000, 1}, // GATE1 carries counter 1's signal
                                                              // too
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.interval) + " / " + std::to_string(c.source));
    float hz = 0;
    ASSERT_EQ(brdMERLOMeasureFrequency(handle_, c.interval, c.source, &hz), 0) << last_text();
    // One count plus one gate clock period in 4000. For 37000 Hz over 1 s that is 1 + 9.25 = 10.25
    // Hz; for 1000 Hz over 1 ms it is 1000.25 Hz, so zero, one or two counts all pass.
    EXPECT_NEAR(hz, c.hz, c.count_hz + c.hz / 4000);
  }
}

TEST_F(MerloApi, FrequencyMeasurementOverflowsAboveTheCounter) {
  open("MERLO 0x300 irq=5 clk2=37000\n");
  set_bcd_scalers();
  float hz = -1;
  // The counter holds 65535 at most. The 37000 counts of the 1 s gate still fit, so it takes the
  // 10 s gate to overflow it.
  EXPECT_EQ(brdMERLOMeasureFrequency(handle_, 4, 2, &hz), 11); // 370000 counts in 10 s
  EXPECT_EQ(last_text(), "MEASURE FREQUENCY RESULTED IN COUNTER OVERFLOW");
}

TEST_F(MerloApi, PeriodMeasurementReadsOnePeriodOfTheGateSignal) {
  // Time base 0 is 4 MHz and each step is ten times slower, down to 400 Hz for 4. The cases go
  // from many counts to very few: 1 ms at 4 MHz is 4000 counts, 1/3 s at 400 Hz is 133, and one
  // period of 37 kHz at 40 kHz is about one.
  static const struct {
    const char *machine;
    uint8_t time_base;
    double seconds, resolution; // one period of the time base
  } cases[] = {
      {"MERLO 0x300 irq=5 clk5=1000\n", 0, 0.001, 0.25e-6},
      {"MERLO 0x300 irq=5 clk5=1000\n", 1, 0.001, 2.5e-6},
      {"MERLO 0x300 irq=5 clk5=37000\n", 0, 1.0 / 37000, 0.25e-6},
      {"MERLO 0x300 irq=5 clk5=37000\n", 2, 1.0 / 37000, 25e-6},
      {"MERLO 0x300 irq=5 clk5=3\n", 4, 1.0 / 3, 2.5e-3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.machine + std::to_string(c.time_base));
    open(c.machine);
    set_bcd_scalers();
    float seconds = 0;
    ASSERT_EQ(brdMERLOMeasurePeriod(handle_, c.time_base, &seconds), 0) << last_text();
    EXPECT_NEAR(seconds, c.seconds, c.resolution);
    // The library has to be closed before the next case opens it, as a second brdInit would be
    // refused and the old machine would stay.
    TearDown();
  }
}

TEST_F(MerloApi, PeriodMeasurementOverflowAndTimeOut) {
  open("MERLO 0x300 irq=5 clk5=10\n"); // 100 ms: more than 65535 periods of 4 MHz
  float seconds = -1;
  // 100 ms at 4 MHz is 400000 counts, about six times what 16 bits hold.
  EXPECT_EQ(brdMERLOMeasurePeriod(handle_, 0, &seconds), 11);
  EXPECT_EQ(last_text(), "AM9513A COUNTER FUNCTION OVERFLOWED OR BUFFER OVERFLOW");
  TearDown();
  open("MERLO 0x300 irq=5\n"); // nothing on counter 5's gate
  uint32_t start = 0, end = 0;
  brdGetTime(&start);
  // With no signal on the gate the measurement cannot begin or end, so the call gives up by
  // itself. The bounds below place that at 3 s, with less than 100 ms on top.
  EXPECT_EQ(brdMERLOMeasurePeriod(handle_, 0, &seconds), 20);
  EXPECT_EQ(last_text(), "OPERATION TIMED OUT");
  brdGetTime(&end);
  const uint32_t waited = end - start; // simulated milliseconds
  EXPECT_GE(waited, 3000u);
  EXPECT_LT(waited, 3100u);
}

// --- the PWM generator -------------------------------------------------------------------

TEST_F(MerloApi, PwmOutputHasTheRequestedFrequencyAndDutyCycle) {
  open("MERLO 0x300 irq=5\n");
  set_bcd_scalers();
  // The counts are periods of the clock used. 1000 Hz at 4 MHz is 4000 counts, and 25 % of them is
  // 1000 high and 3000 low. At 50 Hz a period would be 80000 counts of 4 MHz, more than 16 bits
  // hold, so 400 kHz is expected: 8000 counts, 2400 high and 5600 low.
  static const struct {
    uint8_t counter;
    float hz, duty;
    uint32_t clock;
    uint16_t high, low;
    // Each recording must contain at least two rising edges for shape_of. 45000 us at 50 Hz is
    // 2.25 periods, which is enough wherever the recording starts.
    int samples; // 1 us each
  } cases[] = {
      {1, 1000, 25, 4000000, 1000, 3000, 5000},
      {7, 50, 30, 400000, 2400, 5600, 45000},
      {10, 2000, 50, 4000000, 1000, 1000, 3000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.counter);
    BRDMERLOPWM pwm{};
    // Init 1 asks for a full set-up. The call writes back the clock and both counts and clears
    // Init, so the same structure can be passed again for a quick update.
    pwm.Init = 1;
    pwm.Counter = c.counter;
    pwm.OutputFreq = c.hz;
    pwm.DutyCycle = c.duty;
    ASSERT_EQ(brdMERLOPulseWidthModulation(handle_, &pwm), 0) << last_text();
    EXPECT_EQ(uint32_t{pwm.ClockUsed}, c.clock);
    EXPECT_EQ(uint16_t{pwm.HighCount}, c.high);
    EXPECT_EQ(uint16_t{pwm.LowCount}, c.low);
    EXPECT_EQ(pwm.Init, 0);
    EXPECT_EQ(pwm.Static, 0);
    // Counters 6 to 10 are counters 1 to 5 of the second chip: 7 is local counter 2, read at base
    // + 5.
    const bool chip2 = c.counter > 5;
    const Shape s =
        shape_of(sample(kBase + (chip2 ? 5 : 1), chip2 ? c.counter - 5 : c.counter, c.samples));
    // One sample is 1 us, so the expected period in samples is 1000000 / hz, for example 20000 at
    // 50 Hz. It may be off by one sample.
    EXPECT_NEAR(s.period, 1e6 / c.hz, 1.0);
    EXPECT_NEAR(s.duty, c.duty / 100, 0.005);
  }
}

// A second call with Init 0 on the running generator rewrites only its load and hold
// registers; the output follows at the next periods.
TEST_F(MerloApi, PwmQuickUpdateRewritesOnlyLoadAndHold) {
  open("MERLO 0x300 irq=5\n", true);
  BRDMERLOPWM pwm{};
  pwm.Init = 1;
  pwm.Counter = 2;
  pwm.OutputFreq = 1000;
  pwm.DutyCycle = 25;
  // The set-up's trace is captured and dropped, so the list compared below holds the writes of the
  // second call alone.
  testing::internal::CaptureStderr();
  ASSERT_EQ(brdMERLOPulseWidthModulation(handle_, &pwm), 0);
  testing::internal::GetCapturedStderr();
  // The structure is reused on purpose: Init is 0 by now, and the other fields still describe the
  // running generator.
  pwm.DutyCycle = 75;
  testing::internal::CaptureStderr();
  ASSERT_EQ(brdMERLOPulseWidthModulation(handle_, &pwm), 0);
  const Traffic t = traffic(testing::internal::GetCapturedStderr());
  // 0xa selects the load register of counter 2 and 0x12 its hold register, and the data follows
  // low byte first: 1000 is 0x03E8 and 3000 is 0x0BB8. Load carries the low count and hold the
  // high count, so 75 % of 4000 goes into hold.
  const std::vector<std::string> expected = {"0x301 0xa",  "0x300 0xe8", "0x300 0x3",  // 1000
                                             "0x301 0x12", "0x300 0xb8", "0x300 0xb"}; // 3000
  EXPECT_EQ(t.writes, expected);
  EXPECT_EQ(uint16_t{pwm.HighCount}, 3000);
  EXPECT_EQ(uint16_t{pwm.LowCount}, 1000);
  testing::internal::CaptureStderr(); // the trace of the sampling
  const Shape s = shape_of(sample(kBase + 1, 2, 5000));
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(s.period, 1000, 1.0);
  EXPECT_NEAR(s.duty, 0.75, 0.005);
}

// 0 % rests low and 100 % rests high; the counter is not armed, and the next call with
// Init 0 sets the generator up in full.
TEST_F(MerloApi, PwmAtTheBoundsHoldsASteadyLevel) {
  open("MERLO 0x300 irq=5\n");
  // Values outside 0 to 100 act like the nearer bound: -5 rests low as 0 does, and 120 rests high
  // as 100 does.
  static const struct {
    float duty;
    bool level;
  } cases[] = {{0, false}, {100, true}, {-5, false}, {120, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.duty);
    BRDMERLOPWM pwm{};
    pwm.Init = 1;
    pwm.Counter = 4;
    pwm.OutputFreq = 1000;
    pwm.DutyCycle = c.duty;
    ASSERT_EQ(brdMERLOPulseWidthModulation(handle_, &pwm), 0);
    EXPECT_EQ(pwm.Static, 1);
    // 3000 samples are three periods at 1000 Hz, so a counter that was still running would show
    // both levels.
    for (bool level : sample(kBase + 1, 4, 3000))
      ASSERT_EQ(level, c.level);
    pwm.DutyCycle = 50; // Static 1: a full set-up
    ASSERT_EQ(brdMERLOPulseWidthModulation(handle_, &pwm), 0);
    EXPECT_EQ(pwm.Static, 0);
    EXPECT_NEAR(shape_of(sample(kBase + 1, 4, 3000)).duty, 0.5, 0.005);
  }
}

// The generic call reaches the same generator, with PwmNum as the counter number. Those numbers
// start at 1, so 0 is refused with the counter text. No master mode is set first, as 1000 Hz fits
// the 4 MHz clock: 1600 counts high, 2400 low.
TEST_F(MerloApi, PwmFunctionRunsTheGeneratorOnCounterPwmNum) {
  open("MERLO 0x300 irq=5\n");
  BRDPWM pwm{};
  pwm.OutputFreq = 1000;
  pwm.DutyCycle = 40;
  pwm.PwmNum = 3;
  ASSERT_EQ(brdPWMFunction(handle_, &pwm), 0) << last_text();
  const Shape s = shape_of(sample(kBase + 1, 3, 3000));
  EXPECT_NEAR(s.period, 1000, 1.0);
  EXPECT_NEAR(s.duty, 0.4, 0.005);
  pwm.PwmNum = 0;
  EXPECT_EQ(brdPWMFunction(handle_, &pwm), 5);
  EXPECT_EQ(last_text(), "INVALID COUNTER, MUST BE 1-10");
}

// --- register bytes ----------------------------------------------------------------------

using Writes = std::vector<std::string>;

// In each list a command byte goes to 0x301 or 0x305 and the data follows low byte first on 0x300
// or 0x304. The cases share one open board and run in order. "dio bit" depends on "dio out" before
// it: the remembered 0x5A with bit 7 set is 0xDA.
TEST_F(MerloApi, RegisterCommandsWriteTheirCommandAndDataBytes) {
  open("MERLO 0x300 irq=5\n", true);
  // mm1 becomes 0xC0B0: 0xC000, source 11 x 16, and 0 in the divider field, which is how 16 is
  // written. Divider 5 in mm2 is written as it is.
  BRDMERLOMASTERMODE mm1{1, 16, 11, 0, 0, 0}, mm2{2, 5, 3, 1, 1, 2};
  // The five flags after source 12 fill bits 7 to 3, which gives the 0xA8 in the sum noted below.
  // Gating 8 is the highest value accepted: 8 x 8192 would need a seventeenth bit, and the word
  // written is 0.
  BRDMERLOCOUNTERMODE cm7{7, 3, 1, 12, 1, 0, 1, 0, 1, 2}, cm1{1, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  // Actions 0, 1 and 2 are single command bytes, 0xE0, 0xE8 and 0xF0 plus the local counter
  // number, so step on counter 9 is 0xF4. Action 3 instead selects an alarm register, 0x7 for a
  // chip's first counter and 0xF for its second, and writes the third field into it.
  BRDMERLOSPECIALFUNCTION clear1{1, 0, 0}, set6{6, 1, 0}, step9{9, 2, 0}, alarm7{7, 3, 0x0102},
      alarm1{1, 3, 0xABCD};
  const struct {
    const char *name;
    // std::function lets lambdas with and without captures share one table. The captured
    // structures are held by reference and have to outlive the loop below.
    std::function<BRDERROR(BRDHANDLE)> call;
    Writes writes;
  } cases[] = {
      {"master mode 1",
       [&](BRDHANDLE h) { return brdMERLOSetMMR(h, &mm1); },
       {"0x301 0x17", "0x300 0xb0", "0x300 0xc0"}},
      {"master mode 2",
       [&](BRDHANDLE h) { return brdMERLOSetMMR(h, &mm2); },
       {"0x305 0x17", "0x304 0x3e", "0x304 0xc5"}}, // 0xC000 + 5 x 256 + 3 x 16 + 8 + 4 + 2
      {"counter mode 7",
       [&](BRDHANDLE h) { return brdMERLOSetCMR(h, &cm7); },
       {"0x305 0x2", "0x304 0xaa", "0x304 0x7c"}}, // 3 x 8192 + 4096 + 12 x 256 + 0xA8 + 2
      {"gating 8",
       [&](BRDHANDLE h) { return brdMERLOSetCMR(h, &cm1); },
       {"0x301 0x1", "0x300 0x0", "0x300 0x0"}},
      {"load 7",
       [](BRDHANDLE h) { return brdMERLOSetLoadRegister(h, 7, 0x1234); },
       {"0x305 0xa", "0x304 0x34", "0x304 0x12"}},
      {"hold 3",
       [](BRDHANDLE h) { return brdMERLOSetHoldRegister(h, 3, 0xBEEF); },
       {"0x301 0x13", "0x300 0xef", "0x300 0xbe"}},
      {"clear 1",
       [&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, &clear1); },
       {"0x301 0xe1"}},
      {"set 6",
       [&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, &set6); },
       {"0x305 0xe9"}},
      {"step 9",
       [&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, &step9); },
       {"0x305 0xf4"}},
      {"alarm 7",
       [&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, &alarm7); },
       {"0x305 0xf", "0x304 0x2", "0x304 0x1"}},
      {"alarm 1",
       [&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, &alarm1); },
       {"0x301 0x7", "0x300 0xcd", "0x300 0xab"}},
      {"reset",
       [](BRDHANDLE h) { return brdMERLOReset(h); },
       {"0x301 0xff", "0x301 0x5f", "0x301 0x15", "0x305 0xff", "0x305 0x5f", "0x305 0x15"}},
      {"single 3",
       [](BRDHANDLE h) { return brdMERLOSingleCounterControl(h, 3, 1); },
       {"0x301 0x24"}},
      {"single 7",
       [](BRDHANDLE h) { return brdMERLOSingleCounterControl(h, 7, 6); },
       {"0x305 0xc2"}},
      {"dio out",
       [](BRDHANDLE h) { return brdDIOOutputByte(h, 2, 0x5A); },
       {"0x301 0x1f", "0x303 0x5a"}},
      {"dio bit",
       [](BRDHANDLE h) { return brdDIOOutputBit(h, 0, 7, 1); }, // from the shadow
       {"0x301 0x1f", "0x303 0xda"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A capture per case keeps its writes apart from the others. For the single-counter cases the
    // byte is the action x 32 plus one bit: counter 3, action 1 is 32 + 4 = 0x24, and counter 7,
    // action 6 is 192 + 2 = 0xC2.
    testing::internal::CaptureStderr();
    const BRDERROR result = c.call(handle_);
    const Traffic t = traffic(testing::internal::GetCapturedStderr());
    ASSERT_EQ(result, 0) << last_text();
    EXPECT_EQ(t.writes, c.writes);
  }
}

TEST_F(MerloApi, MultiCounterCommandsWriteActionTimes32PlusMaskAndReadBothStatuses) {
  open("MERLO 0x300 irq=5\n", true);
  // Each mask has five bits, the lowest for the chip's first counter. Action 1 with mask 0x03
  // gives 32 + 3 = 0x23, and action 6 with 0x1F gives 192 + 31 = 0xDF. Both chips' statuses are
  // read even when just one of them gets a command.
  static const struct {
    BRDMERLOMULTICTRL control;
    Writes writes;
  } cases[] = {
      {{1, 0x03, 6, 0x1F}, {"0x301 0x23", "0x305 0xdf"}},
      {{4, 0x18, 0, 0x40}, {"0x301 0x98"}}, // group 2 has no action: its mask is not read
      {{0, 0x40, 5, 0x11}, {"0x305 0xb1"}},
      {{2, 0x1F, 3, 0x01}, {"0x301 0x5f", "0x305 0x61"}},
  };
  for (const auto &c : cases) {
    // The call takes a non-const pointer, so it is given a copy of the table's entry.
    BRDMERLOMULTICTRL control = c.control;
    uint8_t status[2] = {0xAA, 0xAA};
    testing::internal::CaptureStderr();
    ASSERT_EQ(brdMERLOCounterControl(handle_, &control, status), 0) << last_text();
    const Traffic t = traffic(testing::internal::GetCapturedStderr());
    EXPECT_EQ(t.writes, c.writes);
    EXPECT_EQ(t.reads, (std::vector<std::string>{"0x301", "0x305"}));
  }
  // Both actions 0: nothing is written or read, the status bytes stay.
  BRDMERLOMULTICTRL none{0, 0xFF, 0, 0xFF};
  // With both actions 0 neither mask is checked, so 0xFF passes although it has more than five
  // bits. The 0xAA shows whether the status was touched.
  uint8_t status[2] = {0xAA, 0xAA};
  testing::internal::CaptureStderr();
  ASSERT_EQ(brdMERLOCounterControl(handle_, &none, status), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status[0], 0xAA);
}

// What the commands write lands in the chips: the hold register reads back, a step counts
// the counter down, the status shows a set output.
TEST_F(MerloApi, RegistersReadBackFromTheChips) {
  open("MERLO 0x300 irq=5 din0=0x81\n");
  uint16_t value = 0;
  // The first and last counter of each chip. The value includes the counter number, so a read that
  // reached a different counter would not match.
  for (uint8_t counter : {1, 5, 6, 10}) {
    ASSERT_EQ(brdMERLOSetHoldRegister(handle_, counter, 0x1000 + counter), 0);
    ASSERT_EQ(brdMERLOReadHoldRegister(handle_, counter, &value), 0);
    EXPECT_EQ(value, 0x1000 + counter);
  }
  // Output mode 2 is the toggled output, whose level the set command can drive high. Counter 8 is
  // local counter 3 of chip 2.
  BRDMERLOCOUNTERMODE toggled{8, 0, 0, 11, 0, 0, 0, 0, 0, 2};
  ASSERT_EQ(brdMERLOSetCMR(handle_, &toggled), 0);
  BRDMERLOSPECIALFUNCTION set8{8, 1, 0};
  ASSERT_EQ(brdMERLOSpecialCounterFunction(handle_, &set8), 0);
  // Group 2 gets an action with an empty mask, because with both actions 0 the call would skip the
  // status reads.
  BRDMERLOMULTICTRL none{0, 0, 1, 0}; // arm no counter: the statuses come back
  uint8_t status[2] = {};
  ASSERT_EQ(brdMERLOCounterControl(handle_, &none, status), 0);
  EXPECT_EQ(status[0], 0x00);
  EXPECT_EQ(status[1], 0x08); // OUT3 of chip 2
  uint8_t byte = 0;
  ASSERT_EQ(brdDIOInputByte(handle_, 0, &byte), 0);
  EXPECT_EQ(byte, 0x81);
  // 0x81 has bits 7 and 0 set, so bit 7 reads 1 and bit 6 reads 0.
  ASSERT_EQ(brdDIOInputBit(handle_, 0, 7, &byte), 0);
  EXPECT_EQ(byte, 1);
  ASSERT_EQ(brdDIOInputBit(handle_, 0, 6, &byte), 0);
  EXPECT_EQ(byte, 0);
}

// --- argument errors ---------------------------------------------------------------------

TEST_F(MerloApi, ArgumentErrorsNameTheArgumentAndWriteNothing) {
  // Tracing is on so that each refusal can also be shown to leave the ports unwritten.
  open("MERLO 0x300 irq=5\n", true);
  // Each entry here and in the tables below has one argument out of range and the rest valid, so
  // the expected text can come from one check alone. The cases refer to the entries by index, so a
  // new one belongs at the end.
  const BRDMERLOMASTERMODE mm[] = {{0, 1, 0, 0, 0, 0},  {3, 1, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0},
                                   {1, 17, 0, 0, 0, 0}, {1, 1, 16, 0, 0, 0}, {1, 1, 0, 0, 0, 4}};
  const BRDMERLOCOUNTERMODE cm[] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                    {11, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                    {1, 9, 0, 0, 0, 0, 0, 0, 0, 0},
                                    {1, 0, 0, 16, 0, 0, 0, 0, 0, 0},
                                    {1, 0, 0, 0, 0, 0, 0, 0, 0, 6}};
  // Alarm registers exist for the first two counters of each chip. Counters 3 and 10 are therefore
  // valid numbers that are refused for action 3 alone.
  const BRDMERLOSPECIALFUNCTION sf[] = {{0, 0, 0}, {11, 0, 0}, {1, 4, 0}, {3, 3, 0}, {10, 3, 0}};
  // Action 7 is the first value past the range. 32 is the sixth mask bit, where a chip has five
  // counters.
  const BRDMERLOMULTICTRL mc[] = {{7, 1, 0, 0}, {0, 0, 9, 1}, {1, 32, 0, 0}, {1, 1, 2, 32}};
  auto pwm = [](uint8_t counter, float hz) {
    BRDMERLOPWM p{};
    p.Init = 1;
    p.Counter = counter;
    p.OutputFreq = hz;
    p.DutyCycle = 50;
    return p;
  };
  // 0.005 and 4000001 lie just outside the range. NaN compares false with both bounds, so it needs
  // its own case. 0.01 and 0.99 are inside the stated range and get the separate "too low" text.
  BRDMERLOPWM pw[] = {pwm(0, 1000),          pwm(11, 1000), pwm(1, 0.005f), pwm(1, 4000001),
                      pwm(1, std::nanf("")), pwm(1, 0.01f), pwm(1, 0.99f)};
  using Call = std::function<BRDERROR(BRDHANDLE)>;
  // Targets for results, so that these calls cannot fail on a null pointer instead of the argument
  // under test.
  float f = 0;
  uint16_t w = 0;
  const char *kCounter = "INVALID COUNTER, MUST BE 1-10";
  const char *kFreq = "INVALID OUTPUT FREQUENCY, MUST BE 0.01Hz - 4MHz";
  const char *kLow = "DESIRED OUTPUT FREQUENCY IS TOO LOW";
  // The casts drop const because the API takes plain pointers. A single counter of 11 is reported
  // with the group 2 selection text, unlike the other calls, which name the 1-10 range.
  const struct {
    Call call;
    const char *text;
  } cases[] = {
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[0]); },
       "GROUP MUST BE EITHER 1 OR 2"},
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[1]); },
       "GROUP MUST BE EITHER 1 OR 2"},
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[2]); }, "FOUT DIVIDER MUST BE 1-16"},
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[3]); }, "FOUT DIVIDER MUST BE 1-16"},
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[4]); }, "FOUT SOURCE MUST BE 0-15"},
      {[&](BRDHANDLE h) { return brdMERLOSetMMR(h, (void *)&mm[5]); }, "TOD MODE MUST BE 0-3"},
      {[&](BRDHANDLE h) { return brdMERLOSetCMR(h, (void *)&cm[0]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOSetCMR(h, (void *)&cm[1]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOSetCMR(h, (void *)&cm[2]); },
       "INVALID GATING OPTION, MUST BE 0-8"},
      {[&](BRDHANDLE h) { return brdMERLOSetCMR(h, (void *)&cm[3]); },
       "INVALID SOURCE, MUST BE 0-15"},
      {[&](BRDHANDLE h) { return brdMERLOSetCMR(h, (void *)&cm[4]); },
       "INVALID OUTPUT, MUST BE 0-5"},
      {[&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, (void *)&sf[0]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, (void *)&sf[1]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, (void *)&sf[2]); },
       "INVALID ACTION"},
      {[&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, (void *)&sf[3]); },
       "INVALID COUNTER.  CAN ONLY SET ALARM ON 1,2,6 OR 7"},
      {[&](BRDHANDLE h) { return brdMERLOSpecialCounterFunction(h, (void *)&sf[4]); },
       "INVALID COUNTER.  CAN ONLY SET ALARM ON 1,2,6 OR 7"},
      {[&](BRDHANDLE h) { return brdMERLOCounterControl(h, (BRDMERLOMULTICTRL *)&mc[0], nullptr); },
       "INVALID COUNTER ACTION"},
      {[&](BRDHANDLE h) { return brdMERLOCounterControl(h, (BRDMERLOMULTICTRL *)&mc[1], nullptr); },
       "INVALID COUNTER ACTION"},
      {[&](BRDHANDLE h) { return brdMERLOCounterControl(h, (BRDMERLOMULTICTRL *)&mc[2], nullptr); },
       "INVALID COUNTER SELECTION FOR GROUP 1"},
      {[&](BRDHANDLE h) { return brdMERLOCounterControl(h, (BRDMERLOMULTICTRL *)&mc[3], nullptr); },
       "INVALID COUNTER SELECTION FOR GROUP 2"},
      {[&](BRDHANDLE h) { return brdMERLOSingleCounterControl(h, 11, 1); },
       "INVALID COUNTER SELECTION FOR GROUP 2"},
      {[&](BRDHANDLE h) { return brdMERLOSetLoadRegister(h, 0, 1); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOSetHoldRegister(h, 11, 1); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOReadHoldRegister(h, 0, &w); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOMeasureFrequency(h, 5, 1, &f); },
       "INVALID INTERVAL, MUST BE 0-4"},
      {[&](BRDHANDLE h) { return brdMERLOMeasureFrequency(h, 0, 0, &f); },
       "INVALID SOURCE, MUST BE 1-9"},
      {[&](BRDHANDLE h) { return brdMERLOMeasureFrequency(h, 0, 10, &f); },
       "INVALID SOURCE, MUST BE 1-9"},
      {[&](BRDHANDLE h) { return brdMERLOMeasurePeriod(h, 5, &f); },
       "INVALID FREQUENCY, MUST BE 0-4"},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[0]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[1]); }, kCounter},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[2]); }, kFreq},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[3]); }, kFreq},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[4]); }, kFreq},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[5]); }, kLow},
      {[&](BRDHANDLE h) { return brdMERLOPulseWidthModulation(h, &pw[6]); }, kLow},
  };
  int n = 0;
  for (const auto &c : cases) {
    // The cases have no names, so a failure shows the position in the table, counted from 0.
    SCOPED_TRACE(n++);
    testing::internal::CaptureStderr();
    const BRDERROR result = c.call(handle_);
    const Traffic t = traffic(testing::internal::GetCapturedStderr());
    EXPECT_EQ(result, 5);
    EXPECT_EQ(last_text(), c.text);
    // Only writes are ruled out; a refused call may still read a port.
    EXPECT_TRUE(t.writes.empty());
  }
}

// --- NAVILAB -----------------------------------------------------------------------------

TEST_F(MerloApi, NavilabHasTheSameCounterCommands) {
  // The board type has to be passed along with the changed machine line, as open assumes a MERLO
  // otherwise.
  open("NAVILAB 0x300 irq=5 clk1=1000\n", true, BRD_NAVILAB);
  testing::internal::CaptureStderr();
  ASSERT_EQ(brdMERLOSetLoadRegister(handle_, 7, 0x1234), 0);
  // The same bytes as "load 7" in the MERLO table.
  EXPECT_EQ(traffic(testing::internal::GetCapturedStderr()).writes,
            (Writes{"0x305 0xa", "0x304 0x34", "0x304 0x12"}));
  testing::internal::CaptureStderr(); // the trace of the measurement
  // Chip 1's scaler alone is enough for this measurement of counter 1's signal. Interval 2 is a
  // 100 ms gate, so the 10 Hz allowed below is one count.
  BRDMERLOMASTERMODE mm = master_mode(1);
  ASSERT_EQ(brdMERLOSetMMR(handle_, &mm), 0);
  float hz = 0;
  ASSERT_EQ(brdMERLOMeasureFrequency(handle_, 2, 1, &hz), 0) << last_text();
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(hz, 1000, 10);
}

} // namespace
