// flat_io_test.cpp - NAVIMAX and ZANDER ports with their direction rules, counters and
// PWM at requested rates on the model, and user interrupts calling back until
// cancelled.
#include "flat_fixture.h"

#include <cmath>

namespace brdtest {
namespace {

using sim::FlatDirectBoard;
using sim::FlatModel;

// A global because the callback is a plain function pointer and can capture nothing. SetUp clears
// it, so a test sees its own interrupts and none from the test before.
int g_calls = 0;
void count_call(void *) {
  ++g_calls;
}

class FlatIo : public FlatTest {
protected:
  // The base fixture runs first because the boards are added to what it prepares. Logging is on
  // from the start, so a test that does not clear the log also sees accesses made before its own
  // calls.
  void SetUp() override {
    FlatTest::SetUp();
    g_calls = 0;
    n_ = navimax(&nm_);
    z_ = zander(&zm_);
    nm_->keep_log(true);
    zm_->keep_log(true);
  }
  void advance_ms(uint64_t ms) { machine().clock().advance_ns(ms * 1000000u); }

  BoardInfo *n_ = nullptr, *z_ = nullptr;
  FlatDirectBoard *nm_ = nullptr, *zm_ = nullptr;
};

// Each port takes as many direction bits as its register holds, and surplus bits are dropped
// without an error. Registers 40-45 serve ports 0-5 and 104-109 serve ports 6-11, so port 7 is at
// 105.
TEST_F(FlatIo, NavimaxDirectionsAreMaskedPerPort) {
  struct Case {
    uint32_t port, direction, reg, value;
    uint8_t lines; // the port's driving lines on the model
  };
  // Port 2 keeps two bits, each turning four lines: 0x01 drives 0x0F and 0xFF is cut to 3. Ports 4
  // and 5 keep eight, so 0x1A5 becomes 0xA5. The other ports here keep bit 0 for all eight lines,
  // so 0xFE and 0x10 both become 0 and leave inputs.
  static const Case kCases[] = {
      {2, 0xFF, 42, 3, 0xFF},     {2, 0x01, 42, 1, 0x0F},  {4, 0xFF, 44, 0xFF, 0xFF},
      {5, 0x1A5, 45, 0xA5, 0xA5}, {7, 0xFE, 105, 0, 0x00}, {0, 3, 40, 1, 0xFF},
      {11, 1, 109, 1, 0xFF},      {3, 0x10, 43, 0, 0x00},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.port);
    nm_->clear_log();
    ASSERT_EQ(NAVIMAXDIOConfig(n_, c.port, c.direction), 0);
    // The whole write list is compared, so a second write or a stray page access would fail as
    // well as a wrong value.
    EXPECT_EQ(writes_of(*nm_), (std::vector<Reg>{W(c.reg, c.value)}));
    EXPECT_EQ(nm_->direction_mask(static_cast<int>(c.port)), c.lines);
  }
  EXPECT_EQ(NAVIMAXDIOConfig(n_, 12, 1), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID PORT SPECIFIED");

  // Same masking as above in one call: 0xFF for port 2 becomes 3, 0x1C3 for port 5 becomes 0xC3,
  // and the 2 for ports 1 and 11 becomes 0 because bit 0 is clear.
  uint32_t all[12] = {3, 2, 0xFF, 1, 0x3C, 0x1C3, 1, 0, 1, 0, 1, 2};
  nm_->clear_log();
  ASSERT_EQ(NAVIMAXDIOConfigAll(n_, all), 0);
  // Ports are written in ascending order, one register each, with the address jumping from 45 to
  // 104 between ports 5 and 6.
  const std::vector<Reg> expected = {W(40, 1),    W(41, 0),    W(42, 3),  W(43, 1),
                                     W(44, 0x3C), W(45, 0xC3), W(104, 1), W(105, 0),
                                     W(106, 1),   W(107, 0),   W(108, 1), W(109, 0)};
  EXPECT_EQ(writes_of(*nm_), expected);
  EXPECT_EQ(NAVIMAXDIOConfigAll(n_, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
}

TEST_F(FlatIo, PortsBitsAndShadows) {
  // NAVIMAX ports 6-11 at 96-101; inputs where the direction leaves them.
  ASSERT_EQ(NAVIMAXDIOConfig(n_, 8, 1), 0);
  nm_->clear_log();
  ASSERT_EQ(NAVIMAXDIOOutputByte(n_, 8, 0x5A), 0);
  EXPECT_EQ(writes_of(*nm_), (std::vector<Reg>{W(98, 0x5A)}));
  // The shadow holds the last byte written. It has to follow each output, or a later single-bit
  // write would lose the other seven lines.
  EXPECT_EQ(n_->DioShadow[8], 0x5A);
  // Setting bit 7 on top of 0x5A must give 0xDA, so the bits of the earlier byte write survive.
  ASSERT_EQ(NAVIMAXDIOOutputBit(n_, 8, 7, 1), 0);
  EXPECT_EQ(nm_->digital_output(8), 0xDA);
  uint8_t byte = 0;
  ASSERT_EQ(NAVIMAXDIOInputByte(n_, 8, &byte), 0);
  EXPECT_EQ(byte, 0xDA);
  // Port 1 has not been configured as an output here, so reads return the level set on the model.
  // 0x81 has bit 7 high and bit 6 low, one case of each.
  nm_->set_digital_input(1, 0x81);
  // Starts at 9, a value no bit read can give, so a call that leaves the argument alone is
  // noticed.
  uint32_t bit = 9;
  ASSERT_EQ(NAVIMAXDIOInputBit(n_, 1, 7, &bit), 0);
  EXPECT_EQ(bit, 1u);
  ASSERT_EQ(NAVIMAXDIOInputBit(n_, 1, 6, &bit), 0);
  EXPECT_EQ(bit, 0u);

  // ZANDER: one byte per port, the input as a 32-bit word.
  ASSERT_EQ(ZANDERDIOConfig(z_, 3, 0x10F), 0);
  EXPECT_EQ(zm_->direction_mask(3), 0x0F);
  zm_->set_digital_input(3, 0xF0);
  ASSERT_EQ(ZANDERDIOOutputByte(z_, 3, 0x05), 0);
  // All ones beforehand, to show that the call overwrites the upper 24 bits too.
  uint32_t word = 0xFFFFFFFF;
  ASSERT_EQ(ZANDERDIOInputByte(z_, 3, &word), 0);
  // A mixed port reads back both halves: 0x05 from the driven lines and 0xF0 from the inputs.
  EXPECT_EQ(word, 0xF5u);
  // Bit 1 joins the 0x05 already on the port, giving 0x07.
  ASSERT_EQ(ZANDERDIOOutputBit(z_, 3, 1, 1), 0);
  EXPECT_EQ(zm_->digital_output(3), 0x07);
}

// ZANDER has six ports and NAVIMAX twelve, so 6 and 12 are the first invalid numbers. Argument
// errors return 5; the text tells them apart.
TEST_F(FlatIo, ArgumentFailures) {
  static const char *kSix =
      "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C, 3 - D, 4- E, 5 - F";
  static const char *kTwelve =
      "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C, 3 - D, 4- E, 5 - F, 6 - G, "
      "7 - H, 8 - J, 9 - K, 10 - L, 11- M";
  uint32_t word = 0;
  uint8_t byte = 0;
  struct Case {
    BRDERROR code;
    const char *text;
  };
  // The calls run while the table is being built, and a braced list is evaluated from first to
  // last. The final entry therefore decides which error text is left; adding a case at the end
  // changes the check after the loop.
  const Case cases[] = {
      {ZANDERDIOInputBit(z_, 6, 0, &word), kSix},
      {ZANDERDIOConfig(z_, 6, 0), kSix},
      {ZANDERDIOOutputByte(z_, 6, 0), kSix},
      {NAVIMAXDIOOutputBit(n_, 12, 0, 1), kTwelve},
      {NAVIMAXDIOOutputBit(n_, 1, 8, 1), "BIT ARGUMENT MUST BE 0-7!"},
      {NAVIMAXDIOOutputByte(n_, 12, 0), "INVALID PORT SPECIFIED"},
      {NAVIMAXDIOInputByte(n_, 0, nullptr), "ARGUMENTS CANNOT BE NULL!"},
      {ZANDERDIOInputByte(nullptr, 0, &word), "ARGUMENTS CANNOT BE NULL!"},
      {NAVIMAXDIOInputByte(nullptr, 0, &byte), "ARGUMENTS CANNOT BE NULL!"},
      {NAVIMAXDIOConfig(nullptr, 0, 0), "ARGUMENT CANNOT BE NULL!"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.code, 5) << c.text;
  // Each call recorded its own text; the last one stands.
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
  // Each failure replaces the previous text, so the two long port messages are compared straight
  // after their own calls.
  EXPECT_EQ(ZANDERDIOInputBit(z_, 6, 0, &word), 5);
  EXPECT_STREQ(brd::last_error_text(), kSix);
  EXPECT_EQ(NAVIMAXDIOOutputBit(n_, 12, 0, 1), 5);
  EXPECT_STREQ(brd::last_error_text(), kTwelve);
}

// A configuration call fills in CounterCommand, and the function call after it works from that
// value, so the order of the two matters.
TEST_F(FlatIo, NavimaxCounterConfigAndFunction) {
  NAVIMAXCOUNTER c{};
  c.CounterNumber = 5;
  c.CounterData = 0x11223344;
  c.ClockSource = 2;
  c.OutputEnable = 1;
  c.Reload = 1;
  c.CommandData = 6;
  ASSERT_EQ(NAVIMAXCounterConfig(n_, &c), 0);
  // The data goes out low byte first, 0x44 to 0x11 in registers 48-51, before register 52 selects
  // counter 5. Clock source 2 appears as 0x62 and Reload as 0x71. The 0x41 comes last, once
  // everything else is in place.
  const std::vector<Reg> expected = {W(48, 0x44), W(49, 0x33), W(50, 0x22), W(51, 0x11),
                                     W(52, 5),    W(53, 0x10), W(53, 0x20), W(53, 0x30),
                                     W(53, 0x62), W(53, 0x71), W(55, 2),    W(53, 0x41)};
  EXPECT_EQ(writes_of(*nm_), expected);
  // The record is written back: it now holds the last command sent.
  EXPECT_EQ(c.CounterCommand, 0x41u);
  // Counter 5 belongs to the second output group, bit 1. Enabling counter 0 further down adds bit
  // 0, making 3.
  EXPECT_EQ(nm_->counter_output_enable(), 2);
  advance_ms(1);
  sim::DirectBoard::CounterState s = nm_->timers().counter(5);
  EXPECT_TRUE(s.enabled);
  // The load value is what the counter restarts from, so it is unchanged after a millisecond of
  // counting.
  EXPECT_EQ(s.load, 0x11223344u);

  // 0x41 x 16 is 0x10 modulo 256: the data registers are left alone.
  nm_->clear_log();
  ASSERT_EQ(NAVIMAXCounterFunction(n_, &c), 0);
  EXPECT_EQ(writes_of(*nm_), (std::vector<Reg>{W(52, 5), W(53, 0x12)}));

  EXPECT_EQ(NAVIMAXCounterOutputEnable(n_, 0, 1), 0);
  EXPECT_EQ(nm_->counter_output_enable(), 3);
  EXPECT_EQ(NAVIMAXCounterOutputEnable(n_, 1, 0), 0); // both groups off
  EXPECT_EQ(nm_->counter_output_enable(), 0);
  c.CounterNumber = 8;
  EXPECT_EQ(NAVIMAXCounterConfig(n_, &c), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID COUNTER NUMBER SPECIFIED! Valid numbers: 0-7");
}

// The rate picks the clock: 1000 Hz divides 50 MHz by 50000, while 2 Hz uses 1 MHz divided by
// 500000. The source command differs accordingly, 0x62 or 0x63.
TEST_F(FlatIo, CountersRunAtTheRequestedRate) {
  struct Case {
    float rate;
    uint8_t source;
    uint32_t divisor;
  };
  static const Case kCases[] = {{1000.0f, 0x62, 50000}, {2.0f, 0x63, 500000}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.rate);
    nm_->clear_log();
    ASSERT_EQ(NAVIMAXCounterSetRate(n_, 1, c.rate, 1), 0);
    // NAVIMAX selects the counter and its clock before loading the divisor, then selects the
    // counter again. For 1000 Hz the divisor 0xC350 is written as 0x50, 0xC3, 0, 0.
    const std::vector<Reg> expected = {W(52, 1),
                                       W(53, c.source),
                                       W(48, c.divisor & 0xFF),
                                       W(49, (c.divisor >> 8) & 0xFF),
                                       W(50, (c.divisor >> 16) & 0xFF),
                                       W(51, c.divisor >> 24),
                                       W(52, 1),
                                       W(53, 0x10),
                                       W(53, 0x20),
                                       W(53, 0x30),
                                       W(53, 0x71),
                                       W(55, 1),
                                       W(53, 0x41)};
    EXPECT_EQ(writes_of(*nm_), expected);
    // The tolerance is a thousandth of the rate: 1 Hz at 1000 Hz and 0.002 Hz at 2 Hz.
    EXPECT_NEAR(nm_->timers().counter_rate_hz(1), c.rate, c.rate * 1e-3);

    ZANDERCOUNTER z{};
    z.CounterNumber = 6;
    z.Rate = c.rate;
    z.OutputEnable = 1;
    z.OutputPolarity = 1;
    z.PulseWidth = 2;
    zm_->clear_log();
    ASSERT_EQ(ZANDERCounterSetRate(z_, &z), 0);
    // ZANDER loads the divisor first and selects the counter afterwards. Polarity 1 turns 0x82
    // into 0x83 and pulse width 2 turns 0x90 into 0x92, both before the final 0x41.
    const std::vector<Reg> zexpected = {W(48, c.divisor & 0xFF),
                                        W(49, (c.divisor >> 8) & 0xFF),
                                        W(50, (c.divisor >> 16) & 0xFF),
                                        W(51, c.divisor >> 24),
                                        W(52, 6),
                                        W(53, 0xF0),
                                        W(53, 0x10),
                                        W(53, 0x20),
                                        W(53, 0x30),
                                        W(53, c.source),
                                        W(53, 0x83),
                                        W(53, 0x92),
                                        W(53, 0x71),
                                        W(53, 0x41)};
    EXPECT_EQ(writes_of(*zm_), zexpected);
    EXPECT_NEAR(zm_->timers().counter_rate_hz(6), c.rate, c.rate * 1e-3);
    EXPECT_EQ(z.CounterCommand, 0u); // the record is not written
  }

  // A count read back after 10 ms of the 1 kHz counter's 50 MHz clock.
  ASSERT_EQ(NAVIMAXCounterSetRate(n_, 2, 1000.0f, 0), 0);
  advance_ms(10);
  NAVIMAXCOUNTER r{};
  r.CounterNumber = 2;
  ASSERT_EQ(NAVIMAXCounterRead(n_, &r), 0);
  EXPECT_EQ(r.CounterCommand, 0x50u);
  // Ten milliseconds are 500000 clocks, ten whole periods of 50000. Where in the period the read
  // lands is left open, so the check is a bound and not an exact count.
  EXPECT_LE(r.CounterData, 50000u);
  EXPECT_EQ(NAVIMAXCounterSetRate(n_, 2, 0.0f, 0), 5); // no divisor for 0 Hz

  EXPECT_EQ(ZANDERCounterReset(z_, 6), 0);
  // Counter 6 was left running by the loop above, so the reset has something to stop.
  EXPECT_FALSE(zm_->timers().counter(6).enabled);
  EXPECT_EQ(ZANDERCounterReset(z_, 8), 5);
}

// OutputEnable is set in each case, yet the two output commands appear just for clock sources 2
// and 3 with direction 0. Otherwise the request is dropped and the call still succeeds.
TEST_F(FlatIo, ZanderCounterConfigOutputsOnlyOnItsOwnClock) {
  struct Case {
    uint32_t source, direction;
    bool output;
  };
  static const Case kCases[] = {{2, 0, true}, {3, 0, true}, {1, 0, false}, {2, 1, false}};
  for (const Case &c : kCases) {
    zm_->clear_log();
    ZANDERCOUNTER z{};
    z.CounterNumber = 0;
    z.CounterData = 7;
    z.ClockSource = c.source;
    z.CountDirection = c.direction;
    z.OutputEnable = 1;
    ASSERT_EQ(ZANDERCounterConfig(z_, &z), 0);
    std::vector<Reg> expected = {W(48, 7),    W(49, 0),
                                 W(50, 0),    W(51, 0),
                                 W(52, 0),    W(53, 0xF0),
                                 W(53, 0x10), W(53, 0x20 + c.direction),
                                 W(53, 0x70), W(53, 0x60 + c.source),
                                 W(53, 0x30)};
    // The output commands belong between the clock setup and the closing 0x41, so they are
    // inserted before that command is appended.
    if (c.output) expected.insert(expected.end(), {W(53, 0x82), W(53, 0x90)});
    expected.push_back(W(53, 0x41));
    EXPECT_EQ(writes_of(*zm_), expected) << c.source << " " << c.direction;
  }
}

TEST_F(FlatIo, PwmAtTheRequestedRate) {
  NAVIMAXPWM p{};
  p.PwmNumber = 1;
  p.Rate = 1000.0f;
  p.DutyCycle = 25.0f;
  p.OutputEnable = 1;
  p.Run = 1;
  ASSERT_EQ(NAVIMAXPWMConfig(n_, &p), 0);
  EXPECT_EQ(p.Divisor, 50000u);
  // 50000 clocks of 50 MHz last 1,000,000 ns, and a 25 percent duty cycle keeps the output high
  // for 250,000 of them.
  EXPECT_EQ(nm_->timers().pwm_period_ns(1), 1000000u);
  EXPECT_EQ(nm_->timers().pwm_high_ns(1), 250000u);
  EXPECT_TRUE(nm_->timers().pwm(1).running);
  // The log has not been cleared since SetUp, so this covers reads as well as writes.
  for (const sim::LoggedAccess &a : nm_->log())
    EXPECT_TRUE(a.offset >= 56 && a.offset <= 59) << a.offset; // no page register

  // ZANDER's output enable makes line n of port 5 an output, through register 45.
  ASSERT_EQ(ZANDERDIOConfig(z_, 5, 0x01), 0);
  // The copy carries the NAVIMAX result along, including Divisor 50000. The 500 ms period checked
  // below shows that ZANDER works out its own divisor for 2 Hz.
  ZANDERPWM q = p;
  q.PwmNumber = 2;
  q.Rate = 2.0f; // the 1 MHz clock
  zm_->clear_log();
  ASSERT_EQ(ZANDERPWMConfig(z_, &q), 0);
  std::vector<Reg> w = writes_of(*zm_);
  // The first command is the one a stop of PWM 2 sends, so the PWM is halted before it is set up.
  const std::vector<Reg> head = {W(59, 0x0A), W(59, 0x6A)};
  // Needed before the range below, which would run past the end of a shorter list.
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(std::vector<Reg>(w.begin(), w.begin() + 2), head);
  EXPECT_NE(std::find(w.begin(), w.end(), W(45, 0x05)), w.end());
  EXPECT_EQ(zm_->direction_mask(5), 0x05);
  EXPECT_EQ(zm_->timers().pwm_period_ns(2), 500000000u);

  struct Case {
    BRDERROR (*op)(BoardInfo *, uint32_t);
    uint32_t n;
    uint32_t reg59;
  };
  // Single PWMs add their number to a base: start 3 is 0x70 + 3, reset 1 is 0x40 + 1, stop 2 is
  // 0x08 + 2. 0xFF addresses all of them with a value of its own.
  static const Case kCases[] = {{ZANDERPWMStart, 3, 0x73},    {ZANDERPWMStop, 2, 0x0A},
                                {ZANDERPWMStop, 0xFF, 0x00},  {ZANDERPWMReset, 1, 0x41},
                                {ZANDERPWMReset, 0xFF, 0x48}, {NAVIMAXPWMStop, 0, 0x08}};
  for (const Case &c : kCases) {
    // The model and the board record must come from the same board, so both are chosen by
    // comparing the function pointer.
    FlatDirectBoard &m = c.op == NAVIMAXPWMStop ? *nm_ : *zm_;
    m.clear_log();
    ASSERT_EQ(c.op(c.op == NAVIMAXPWMStop ? n_ : z_, c.n), 0);
    EXPECT_EQ(writes_of(m), (std::vector<Reg>{W(59, c.reg59)})) << c.n;
  }
  // 0xFF stops all PWMs on ZANDER but is an invalid number for the NAVIMAX stop.
  EXPECT_EQ(NAVIMAXPWMStop(n_, 0xFF), 5);
  EXPECT_STREQ(brd::last_error_text(), "VALID PWM NO : 0-3");
  EXPECT_EQ(ZANDERPWMReset(z_, 4), 5);
  EXPECT_STREQ(brd::last_error_text(), "VALID PWM NO : 0-3 or 0xFF to reset All PWMs");
  EXPECT_EQ(NAVIMAXPWMStart(nullptr, 0), 5);
  EXPECT_STREQ(brd::last_error_text(), "BoardInfo POINTER IS NULL");
  EXPECT_EQ(NAVIMAXPWMConfig(n_, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "POINTER TO PWM OPTIONS IS NULL");
  EXPECT_EQ(ZANDERPWMCommand(z_, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "POINTER TO ZANDERPWM IS NULL");
}

TEST_F(FlatIo, UserInterruptCallsBackUntilCancelled) {
  armed(n_);
  NAVIMAXUSERINT u{count_call, 0, 4}; // source 4: enable bit 1, type 4
  ASSERT_EQ(NAVIMAXUserInterruptConfig(n_, &u), 0);
  EXPECT_EQ(n_->IntActive, 1);
  EXPECT_EQ(n_->IntOperation[2].ServiceCode, 0x71);
  EXPECT_EQ(n_->IntOperation[2].UserMode, 2);
  EXPECT_EQ(nm_->int_enable(), 0); // not armed yet
  ASSERT_EQ(NAVIMAXUserInterruptRun(n_, 4), 0);
  // Source 4 is enabled through bit 1, which is why the pulses below go to model source 1 and not
  // 4.
  EXPECT_EQ(nm_->int_enable(), 0x02);

  for (int i = 0; i < 3; ++i) {
    nm_->pulse_source(1);
    // Settling after each pulse lets its callback finish before the next, so three pulses give
    // exactly three calls.
    settle();
  }
  EXPECT_EQ(g_calls, 3);

  // Armed: no new configuration on any NAVIMAX board.
  EXPECT_EQ(NAVIMAXUserInterruptConfig(n_, &u), 16);
  EXPECT_STREQ(brd::last_error_text(),
               "Interrupt is already active, concurrent interrupts are not supported!");
  ASSERT_EQ(NAVIMAXUserInterruptCancel(n_, 4), 0);
  EXPECT_EQ(nm_->int_enable(), 0);
  EXPECT_EQ(n_->IntActive, 0);
  // A pulse after the cancel must leave the count at 3.
  nm_->pulse_source(1);
  settle();
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(NAVIMAXUserInterruptConfig(n_, &u), 0); // the flag is clear again
  // Cancelling also works on an interrupt that was configured but not run, and leaves the board
  // idle.
  ASSERT_EQ(NAVIMAXUserInterruptCancel(n_, 4), 0);
}

TEST_F(FlatIo, UserInterruptRules) {
  armed(n_);
  armed(z_);
  struct Case {
    bool zander;
    uint32_t mode, source;
    BRDERROR code;
    const char *text;
  };
  // Mode 1 with source 0 is refused on both boards. NAVIMAX sources end at 4, while ZANDER is
  // tried with 6 because it has a source 5, cancelled below. The accepted cases have no text to
  // compare.
  static const Case kCases[] = {
      {false, 1, 0, 5, "Invalid combination of user interrupt mode and interrupt source"},
      {false, 0, 5, 5, "Invalid Source value specified !.The valid values are (0 -4)"},
      {false, 3, 0, 5, "Invalid Mode value specified !.The valid values are (0 -2)"},
      {true, 1, 0, 5, "Invalid combination of user interrupt mode and interrupt source"},
      {true, 0, 6, 5, "Invalid Source value specified !.The valid values are (0 -4)"},
      {true, 1, 3, 0, ""},
      {false, 0, 2, 0, ""},
  };
  for (const Case &c : kCases) {
    NAVIMAXUSERINT u{count_call, c.mode, c.source};
    BRDERROR rc = c.zander ? ZANDERUserInterruptConfig(z_, &u) : NAVIMAXUserInterruptConfig(n_, &u);
    EXPECT_EQ(rc, c.code) << c.zander << " " << c.mode << " " << c.source;
    if (c.code) {
      EXPECT_STREQ(brd::last_error_text(), c.text);
    }
  }
  EXPECT_EQ(NAVIMAXUserInterruptRun(n_, 5), 5);
  EXPECT_STREQ(brd::last_error_text(),
               "Invalid Source value specified !.The valid values are (0 -4)");
  // With both pointers null there is one shared message, whichever is tested first.
  EXPECT_EQ(NAVIMAXUserInterruptConfig(nullptr, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "INPUT ARGUMENT CANNOT BE NULL");

  // ZANDER source 0 is the input of source 5; the run sets IntActive.
  EXPECT_EQ(z_->IntActive, 0);
  ASSERT_EQ(ZANDERUserInterruptRun(z_, 0), 0);
  // Running source 0 sets bit 5, and cancelling source 5 below clears that same bit.
  EXPECT_EQ(zm_->int_enable(), 0x20);
  EXPECT_EQ(z_->IntActive, 1);
  NAVIMAXUSERINT u{count_call, 0, 2};
  EXPECT_EQ(ZANDERUserInterruptConfig(z_, &u), 16);
  // The NAVIMAX configuration accepted in the table was not run, so it does not block this one.
  // The same record succeeding here shows that ZANDER's 16 came from its flag, not from the
  // arguments.
  EXPECT_EQ(NAVIMAXUserInterruptConfig(n_, &u), 0); // NAVIMAX has its own flag
  ASSERT_EQ(ZANDERUserInterruptCancel(z_, 5), 0);
  EXPECT_EQ(zm_->int_enable(), 0);
}

} // namespace
} // namespace brdtest
