// counters_pwm_test.cpp - counters and PWM generators of TAVOR and PELLAR: command bytes
// register by register, and rates as the model counts them on the simulated clock.
#include "direct_fixture.h"

#include <cmath>

namespace brdtest {
namespace {

using sim::DirectBoard;

// Drives the counter and PWM exports on a simulated TAVOR board and checks each call twice: the
// logged register traffic must match an exact list, and the model's decoded state or its behaviour
// on the simulated clock must agree. Calls select page 3, write data bytes and commands, then
// return to page 0, so every expected list is bracketed by page writes. SetUp turns logging on
// after initialisation, and tests clear the log before a step whose traffic they compare. Some
// calls use the PELLAR exports on the TAVOR record, which must produce the same commands.
class PagedCounters : public DirectTest {
protected:
  void SetUp() override {
    DirectTest::SetUp();
    board_ = tavor(&model_);
    model_->keep_log(true);
  }
  void advance_ms(uint64_t ms) { machine().clock().advance_ns(ms * 1000000u); }

  BoardInfo *board_ = nullptr;
  DirectBoard *model_ = nullptr;
};

TEST_F(PagedCounters, SetRateChoosesTheClockAndWritesTheDivisor) {
  struct Case {
    float rate;
    uint32_t source;
    uint32_t divisor;
  };
  // From 5 Hz up the divisor comes from the 50 MHz source 2, below that from the 1 MHz source 3.
  // So 1000 Hz gives 50000000 / 1000 = 50000, while 4.9 Hz gives 1000000 / 4.9 = 204081.6,
  // truncated to 204081. The first two rows sit on either side of the switch.
  static const Case kCases[] = {
      {4.9f, 3, 204081}, {5.0f, 2, 10000000}, {1000.0f, 2, 50000}, {0.5f, 3, 2000000}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.rate);
    model_->clear_log();
    TAVORCOUNTER counter{};
    counter.CounterNumber = 2;
    counter.Rate = c.rate;
    counter.OutputEnable = 1;
    counter.PulseWidth = 3;
    ASSERT_EQ(PELLARCounterSetRate(board_, &counter), 0);
    // The caller leaves ClockSource at zero, and the call writes its own choice back into the
    // struct.
    EXPECT_EQ(+counter.ClockSource, c.source);
    // Register 4 selects the counter and register 5 takes a command in the high nibble with its
    // data in the low nibble. The reset 0xF0 comes first and the enable 0x41 last, so the counter
    // does not run half configured. The divisor goes out low byte first: 204081 is 0x00031D31,
    // hence 0x31, 0x1D, 0x03, 0x00, and 0x10 then loads it.
    const std::vector<Reg> expected = {Pg(0, 3),
                                       Wr(3, 4, 2),
                                       Wr(3, 5, 0xF0),
                                       Wr(3, 5, 0x60 + c.source),
                                       Wr(3, 0, c.divisor & 0xFF),
                                       Wr(3, 1, (c.divisor >> 8) & 0xFF),
                                       Wr(3, 2, (c.divisor >> 16) & 0xFF),
                                       Wr(3, 3, c.divisor >> 24),
                                       Wr(3, 5, 0x10),
                                       Wr(3, 5, 0x20),
                                       Wr(3, 5, 0x30),
                                       Wr(3, 5, 0x71),
                                       Wr(3, 5, 0x82),
                                       Wr(3, 5, 0x93),
                                       Wr(3, 5, 0x41),
                                       Pg(3, 0)};
    EXPECT_EQ(regs_of(*model_), expected);
    DirectBoard::CounterState s = model_->counter(2);
    EXPECT_EQ(s.load, c.divisor);
    EXPECT_TRUE(s.enabled && s.reload && !s.up);
  }
}

TEST_F(PagedCounters, CountersRunAtTheRequestedRates) {
  static const float kRates[] = {1000.0f, 3.0f, 12500.0f};
  for (int n = 0; n < 3; ++n) {
    TAVORCOUNTER counter{};
    counter.CounterNumber = static_cast<uint32_t>(n);
    counter.Rate = kRates[n];
    ASSERT_EQ(TAVORCounterSetRate(board_, &counter), 0);
  }
  // Each register access takes simulated time, so counters set earlier have already been running
  // while later ones were programmed. Taking a baseline makes the comparison independent of that
  // head start.
  uint64_t before[3];
  for (int n = 0; n < 3; ++n)
    before[n] = model_->counter(n).terminals;
  advance_ms(2000);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    double counted = static_cast<double>(model_->counter(n).terminals - before[n]);
    // Over two seconds the expected counts are 2000, 6 and 25000. The window does not start on a
    // period boundary, so one terminal count more or less is accepted.
    EXPECT_NEAR(counted, 2.0 * kRates[n], 1.0);
    // The 3 Hz case shows the need for a tolerance: 1000000 / 3 truncates to 333333, which really
    // runs at about 3.000003 Hz.
    EXPECT_NEAR(model_->counter_rate_hz(n), kRates[n], kRates[n] * 1e-5); // divisor truncated
  }

  // The latched count lies within the divisor and moves down.
  TAVORCOUNTER read{};
  ASSERT_EQ(TAVORCounterRead(board_, &read), 0);
  uint32_t first = read.CounterData;
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, 50000u);
  model_->clear_log();
  machine().clock().advance_ns(100000);
  // Between the two latches lie five accesses that finish the first read and three that lead up to
  // and include the second latch. That is 108000 ns, or 5400 ticks. Adding 50000 before the modulo
  // handles a reload in between: a first value of 3000 is followed by 47600, and 3000 + 50000 -
  // 47600 is again 5400.
  ASSERT_EQ(TAVORCounterRead(board_, &read), 0);
  uint32_t second = read.CounterData;
  // 100 us and the eight bus accesses (1 us each) between the two latches, in 20 ns ticks.
  EXPECT_EQ((first + 50000 - second) % 50000, (100000u + 8 * 1000) / 20) << first << " " << second;
  // Command 0x50 latches the count before its four bytes are read, so the bytes belong to one
  // moment although the counter keeps running.
  const std::vector<Reg> expected = {Pg(0, 3), Wr(3, 4, 0), Wr(3, 5, 0x50), Rd(3, 0),
                                     Rd(3, 1), Rd(3, 2),    Rd(3, 3),       Pg(3, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
}

TEST_F(PagedCounters, ConfigWritesEveryFieldAsACommand) {
  TAVORCOUNTER c{};
  c.CounterNumber = 5;
  c.CounterData = 0x12345678;
  c.ClockSource = 3;
  c.OutputEnable = 1;
  c.OutputPolarity = 1;
  c.CountDirection = 1;
  c.Reload = 1;
  c.PulseWidth = 7;
  ASSERT_EQ(TAVORCounterConfig(board_, &c), 0);
  // Unlike the rate call, the raw configuration loads CounterData unchanged and selects the clock
  // after direction. The output command 0x83 combines two fields, enable in bit 1 and polarity in
  // bit 0, which is why the model reports output 3 below.
  const std::vector<Reg> expected = {Pg(0, 3),       Wr(3, 4, 5),    Wr(3, 5, 0xF0), Wr(3, 0, 0x78),
                                     Wr(3, 1, 0x56), Wr(3, 2, 0x34), Wr(3, 3, 0x12), Wr(3, 5, 0x10),
                                     Wr(3, 5, 0x21), Wr(3, 5, 0x30), Wr(3, 5, 0x63), Wr(3, 5, 0x71),
                                     Wr(3, 5, 0x83), Wr(3, 5, 0x97), Wr(3, 5, 0x41), Pg(3, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
  DirectBoard::CounterState s = model_->counter(5);
  EXPECT_TRUE(s.enabled && s.up && s.reload);
  EXPECT_EQ(s.source, 3);
  EXPECT_EQ(s.output, 3);

  // The pulse width goes only with the board's own clocks.
  model_->clear_log();
  c.ClockSource = 0;
  ASSERT_EQ(TAVORCounterConfig(board_, &c), 0);
  // The check looks at every logged value, not just register 5. That works because none of the
  // data bytes 0x78, 0x56, 0x34 and 0x12 has 9 as its high nibble; a different CounterData could
  // trip it.
  for (const Reg &r : regs_of(*model_))
    EXPECT_NE(r.value & 0xF0, 0x90u) << "pulse width written";
}

TEST_F(PagedCounters, FunctionResetAndRefusals) {
  TAVORCOUNTER c{};
  c.CounterNumber = 1;
  c.CounterData = 0xA1B2C3D4;
  c.CounterCommand = 4;
  c.CommandData = 1;
  ASSERT_EQ(TAVORCounterFunction(board_, &c), 0);
  ASSERT_EQ(PELLARCounterReset(board_, 7), 0);
  // The generic function call writes the four data bytes before it selects the counter, then sends
  // CounterCommand and CommandData as one byte: 4 and 1 become 0x41. The reset that follows
  // touches no data registers.
  const std::vector<Reg> expected = {Pg(0, 3),       Wr(3, 0, 0xD4), Wr(3, 1, 0xC3), Wr(3, 2, 0xB2),
                                     Wr(3, 3, 0xA1), Wr(3, 4, 1),    Wr(3, 5, 0x41), Pg(3, 0),
                                     Pg(0, 3),       Wr(3, 4, 7),    Wr(3, 5, 0xF0), Pg(3, 0)};
  EXPECT_EQ(regs_of(*model_), expected);

  model_->clear_log();
  expect_error(TAVORCounterReset(board_, 8), 5,
               "INVALID COUNTER NUMBER SPECIFIED! Valid numbers: 0-7");
  // These four exports share one signature, so a single loop can cover their null argument.
  for (auto op : {TAVORCounterConfig, TAVORCounterSetRate, TAVORCounterRead, TAVORCounterFunction})
    expect_error(op(board_, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORCounterReset(nullptr, 0), 5, "ARGUMENT CANNOT BE NULL!");
  // Rates without a divisor would divide by zero or overflow the counter.
  static const float kNoDivisor[] = {0.0f, -5.0f, NAN, INFINITY, 0.0002f};
  // NAN fails every ordered comparison, so a plain test for a rate at or below zero would let it
  // through. At 0.0002 Hz the slow clock would need a divisor of about 5000000000, beyond the
  // 32-bit limit of 4294967295. The counter number is still the valid 1, so the rate alone causes
  // the refusal.
  for (float rate : kNoDivisor) {
    c.Rate = rate;
    expect_error(TAVORCounterSetRate(board_, &c), 5,
                 "Invalid Rate value specified !.The rate must be above 0 Hz and its divisor "
                 "fit 32 bits");
  }
  // Arguments are checked before the first register access, so a refused call leaves even the page
  // register alone.
  EXPECT_TRUE(model_->log().empty());
}

TEST_F(PagedCounters, PwmConfigTruncatesTheDutyBeforeTheMultiplication) {
  TAVORpwm p{};
  p.PwmNumber = 1;
  p.Rate = 1000.0f;
  p.DutyCycle = 25.9f;
  p.OutputEnable = 1;
  p.Run = 1;
  ASSERT_EQ(TAVORPWMConfig(board_, &p), 0);
  EXPECT_EQ(+p.Divisor, 50000u);
  // Register 11 holds the command in its high nibble, data in bit 3 and the PWM number in bits
  // 0-2. Registers 8-10 carry a 24-bit value that is used twice: 50000 (0xC350) is loaded as the
  // period by 0x11, then 12500 (0x30D4) as the duty by 0x19. The duty is 25 percent of 50000
  // because 25.9 is cut to 25 first; multiplying first would give 12950.
  const std::vector<Reg> expected = {
      Pg(0, 3),        Wr(3, 11, 0x09), Wr(3, 11, 0x61), Wr(3, 8, 0x50),
      Wr(3, 9, 0xC3),  Wr(3, 10, 0x00), Wr(3, 11, 0x11), Wr(3, 8, 0xD4),
      Wr(3, 9, 0x30),  Wr(3, 10, 0x00), Wr(3, 11, 0x19), Wr(3, 11, 0x21),
      Wr(3, 11, 0x39), Wr(3, 11, 0x59), Wr(3, 11, 0x71), Pg(3, 0)};
  EXPECT_EQ(regs_of(*model_), expected);

  // 1 ms periods, high for the first 0.25 ms of each.
  EXPECT_EQ(model_->pwm_period_ns(1), 1000000u);
  EXPECT_EQ(model_->pwm_high_ns(1), 250000u);
  uint64_t now = machine().clock().now_ns();
  int high = 0;
  for (uint64_t t = 0; t < 4000000; t += 10000)
    high += model_->pwm_level(1, now + t);
  EXPECT_NEAR(high, 100, 1); // a quarter of 400 samples over four periods
}

TEST_F(PagedCounters, PwmBelow5HzCountsTheSlowClockAndStaysOffWithoutOutput) {
  TAVORpwm p{};
  p.PwmNumber = 3;
  p.Rate = 2.0f;
  p.DutyCycle = 50.0f;
  p.Polarity = 5; // nonzero: 1
  ASSERT_EQ(PELLARPWMConfig(board_, &p), 0);
  EXPECT_EQ(+p.Divisor, 500000u);
  std::vector<Reg> regs = regs_of(*model_);
  // One access fewer than the 16 of a running PWM, because Run is zero and the start command is
  // left out.
  ASSERT_EQ(regs.size(), 15u);
  EXPECT_EQ(regs[2], Wr(3, 11, 0x6B));  // 1 MHz
  EXPECT_EQ(regs[11], Wr(3, 11, 0x2B)); // polarity 1
  EXPECT_EQ(regs[12], Wr(3, 11, 0x53)); // without output: command 5 first, then 3
  EXPECT_EQ(regs[13], Wr(3, 11, 0x33));
  DirectBoard::PwmState s = model_->pwm(3);
  EXPECT_TRUE(s.slow_clock && s.polarity && !s.output && !s.running);
  EXPECT_EQ(s.period, 500000u);
  EXPECT_EQ(s.duty, 250000u);
  EXPECT_EQ(model_->pwm_period_ns(3), 500000000u);
}

TEST_F(PagedCounters, PwmStartStopResetAndCommand) {
  struct Case {
    int op; // 0 start, 1 stop, 2 reset
    uint32_t pwm;
    int written; // -1: refused
    const char *text;
  };
  // The command byte is built as for the configuration: starting PWM 2 gives 0x72, stopping PWM 3
  // gives 0x0B. Number 0xFF means all generators for a reset only, where bit 3 replaces the number
  // and gives 0x48; stop refuses it.
  static const Case kCases[] = {{0, 2, 0x72, nullptr},
                                {1, 3, 0x0B, nullptr},
                                {2, 0xFF, 0x48, nullptr},
                                {2, 1, 0x41, nullptr},
                                {0, 4, -1, "VALID PWM NO : 0-3"},
                                {1, 0xFF, -1, "VALID PWM NO : 0-3"},
                                {2, 4, -1, "VALID PWM NO : 0-3 or 0xFF to reset All PWMs"}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.pwm);
    model_->clear_log();
    BRDERROR rc = c.op == 0   ? TAVORPWMStart(board_, c.pwm)
                  : c.op == 1 ? PELLARPWMStop(board_, c.pwm)
                              : TAVORPWMReset(board_, c.pwm);
    if (c.written < 0) {
      expect_error(rc, 5, c.text);
      EXPECT_TRUE(model_->log().empty());
      continue;
    }
    EXPECT_EQ(rc, 0);
    const std::vector<Reg> expected = {Pg(0, 3), Wr(3, 11, static_cast<uint32_t>(c.written)),
                                       Pg(3, 0)};
    EXPECT_EQ(regs_of(*model_), expected);
  }

  model_->clear_log();
  TAVORpwm p{};
  p.PwmNumber = 10; // only bits 0-2 count
  p.PwmCommand = 1;
  p.PwmCommandData = 3; // only bit 0 counts for a load
  p.Divisor = 0x0ABCDE;
  ASSERT_EQ(TAVORPWMCommand(board_, &p), 0);
  p.PwmCommand = 3;
  p.PwmCommandData = 1;
  ASSERT_EQ(TAVORPWMCommand(board_, &p), 0);
  // Number 10 masks to 2 and data 3 masks to 1, so the load becomes 0x10 + 0x08 + 2 = 0x1A. The
  // second call, command 3, sends no data bytes although Divisor is still set.
  const std::vector<Reg> expected = {Pg(0, 3),        Wr(3, 8, 0xDE),  Wr(3, 9, 0xBC),
                                     Wr(3, 10, 0x0A), Wr(3, 11, 0x1A), Pg(3, 0),
                                     Pg(0, 3),        Wr(3, 11, 0x3A), Pg(3, 0)};
  EXPECT_EQ(regs_of(*model_), expected);

  expect_error(TAVORPWMConfig(board_, nullptr), 5, "POINTER TO tavorpwm OPTIONS IS NULL");
  expect_error(PELLARPWMConfig(board_, nullptr), 5, "POINTER TO PELLARPWM OPTIONS IS NULL");
  expect_error(TAVORPWMCommand(board_, nullptr), 5, "POINTER TO TAVORpwm IS NULL");
  expect_error(PELLARPWMCommand(board_, nullptr), 5, "POINTER TO PELLARpwm IS NULL");
  p.Rate = 0;
  expect_error(TAVORPWMConfig(board_, &p), 5,
               "Invalid Rate value specified !.The rate must be above 0 Hz and its divisor fit "
               "32 bits");
  // A valid rate is needed again here, or the rate check would hide the refusal of the duty cycle.
  p.Rate = 100;
  p.DutyCycle = NAN;
  expect_error(TAVORPWMConfig(board_, &p), 5,
               "Invalid DutyCycle value specified !.The valid values are (0 -100)");
}

} // namespace
} // namespace brdtest
