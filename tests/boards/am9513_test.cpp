// am9513_test.cpp - the AM9513 operations over a scripted register file: the PWM
// generator's full set-up byte by byte, the measurements' results from scripted counts,
// their overflow and time-out paths, and the MERLO's digital byte.
#include "core/api_records.h"
#include "regs_fixture.h"

#include <cmath>

namespace {

using brd::Am9513FrequencyRecord;
using brd::Am9513PeriodRecord;
using brdtest::RegsTest;
using brdtest::Writes;

class Am9513Ops : public RegsTest {
protected:
  void SetUp() override {
    RegsTest::SetUp();
    board(BRD_MERLO);
    regs().set_writes_latch(false); // the status reads what the test sets, not the commands
  }
};

TEST_F(Am9513Ops, PwmFullSetUpDisarmsClearsProgramsAndArms) {
  BRDMERLOPWM pwm{};
  pwm.Init = 1;
  pwm.Counter = 1;
  pwm.OutputFreq = 1000;
  pwm.DutyCycle = 25;
  ASSERT_EQ(command(BRDCMD_MERLOPULSEWIDTHMODULATION, &pwm), 0);
  const Writes expected = {{1, 0xC1},                       // disarm counter 1
                           {1, 0xE1},                       // clear its output
                           {1, 0x01}, {0, 0x62}, {0, 0x0B}, // F1, both registers, repeat, toggle
                           {1, 0x11}, {0, 0xE8}, {0, 0x03}, // hold 1000
                           {1, 0x09}, {0, 0xB8}, {0, 0x0B}, // load 3000
                           {1, 0x61}};                      // load and arm
  EXPECT_EQ(written(), expected);
  EXPECT_EQ(uint32_t{pwm.ClockUsed}, 4000000u);
}

TEST_F(Am9513Ops, PwmChoosesTheFastestClockThatFitsSixteenBits) {
  static const struct {
    float hz;
    uint32_t clock;
    uint16_t high; // at 50 %
  } cases[] = {{1000, 4000000, 2000},
               {50, 400000, 4000},
               {6.5f, 40000, 3076},
               {1, 40000, 20000},
               {4000000, 4000000, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.hz);
    BRDMERLOPWM pwm{};
    pwm.Init = 1;
    pwm.Counter = 6;
    pwm.OutputFreq = c.hz;
    pwm.DutyCycle = 50;
    ASSERT_EQ(command(BRDCMD_MERLOPULSEWIDTHMODULATION, &pwm), 0);
    EXPECT_EQ(uint32_t{pwm.ClockUsed}, c.clock);
    EXPECT_EQ(uint16_t{pwm.HighCount}, c.high); // at 4 MHz, 0.5 counts run as 1
  }
}

// Status: counter 4's output (bit 4) rises and falls; then the saved count.
TEST_F(Am9513Ops, FrequencyIsTheCountOverTheGateTime) {
  static const struct {
    uint8_t interval;
    float hz;
  } cases[] = {{3, 1000.0f}, {0, 1000000.0f}, {4, 100.0f}};
  for (const auto &c : cases) {
    regs().script(1, {0x10, 0x00, 0x00});
    regs().script(0, {0xE8, 0x03}); // 1000
    Am9513FrequencyRecord r{c.interval, 3, {}, 0};
    ASSERT_EQ(command(BRDCMD_MERLOMEASUREFREQUENCY, &r), 0) << brd::last_error_text();
    EXPECT_EQ(r.Result, c.hz);
  }
}

TEST_F(Am9513Ops, FrequencyOverflowAndTimeOut) {
  Am9513FrequencyRecord r{0, 1, {}, 0};
  regs().script(1, {0x10, 0x00});
  regs().script(0, {0xFF, 0xFF});
  brdtest::expect_error(command(BRDCMD_MERLOMEASUREFREQUENCY, &r), 11,
                        "MEASURE FREQUENCY RESULTED IN COUNTER OVERFLOW");
  // A count that ran over shows in counter 5's output (bit 5) after the save.
  regs().script(1, {0x10, 0x00, 0x20});
  regs().script(0, {0x05, 0x00});
  brdtest::expect_error(command(BRDCMD_MERLOMEASUREFREQUENCY, &r), 11,
                        "MEASURE FREQUENCY RESULTED IN COUNTER OVERFLOW");
  regs().set(1, 0x00); // counter 4's output never rises
  brdtest::expect_error(command(BRDCMD_MERLOMEASUREFREQUENCY, &r), 20, "OPERATION TIMED OUT");
}

TEST_F(Am9513Ops, PeriodPollsTheHoldRegisterUntilACountIsSaved) {
  regs().set(1, 0x00);
  regs().script(0, {0, 0, 0, 0, 0xA0, 0x0F, 0xA0, 0x0F}); // two empty polls, then 4000
  Am9513PeriodRecord r{0, 0, {}, 0};
  ASSERT_EQ(command(BRDCMD_MERLOMEASUREPERIOD, &r), 0);
  EXPECT_FLOAT_EQ(r.Result, 0.001f);
  regs().set(0, 0x00);
  brdtest::expect_error(command(BRDCMD_MERLOMEASUREPERIOD, &r), 20, "OPERATION TIMED OUT");
  regs().set(1, 0x20);
  brdtest::expect_error(command(BRDCMD_MERLOMEASUREPERIOD, &r), 11,
                        "AM9513A COUNTER FUNCTION OVERFLOWED OR BUFFER OVERFLOW");
}

// A count saved only once the time-out has passed is still the result.
TEST_F(Am9513Ops, PeriodKeepsACountReadPastTheTimeOut) {
  regs().set(1, 0x00);
  sim::Clock &clock = machine().clock();
  const uint32_t deadline = clock.now_ms() + 3000;
  regs().on_read(0, [&clock, deadline](uint32_t nth) -> uint32_t {
    if (clock.now_ms() <= deadline) return 0; // the loop times out once past it
    return nth % 2 ? 0x00 : 0x10;             // 16: 4 us of F1
  });
  Am9513PeriodRecord r{0, 0, {}, 0};
  ASSERT_EQ(command(BRDCMD_MERLOMEASUREPERIOD, &r), 0) << brd::last_error_text();
  EXPECT_FLOAT_EQ(r.Result, 16 / 4e6f);
}

TEST_F(Am9513Ops, DigitalByteGoesThroughTheChipSelection) {
  BRDDIOPARAMS dio{};
  dio.Value = 0x0F;
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBYTE, &dio), 0);
  dio.Bit = 7;
  dio.Value = 1;
  ASSERT_EQ(command(BRDCMD_DIOOUTPUTBIT, &dio), 0);
  EXPECT_EQ(written(), (Writes{{1, 0x1F}, {3, 0x0F}, {1, 0x1F}, {3, 0x8F}}));
  EXPECT_EQ(brd::board_info(0)->DioShadow[0], 0x8F);
}

} // namespace
