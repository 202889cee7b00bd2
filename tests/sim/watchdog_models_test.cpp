// watchdog_models_test.cpp - every board watchdog of the simulated machine, driven by
// the register sequences of its enable, trigger and disable operations on virtual
// time: left alone it expires once with its `sim: watchdog reset` line on standard
// error, triggered in time it does not, disabled it never does.
#include "sim/devices/two_timer_watchdog.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMs = 1000000;

struct Op {
  enum Kind { Write, Or, AndNot } kind;
  uint32_t port;
  uint8_t value;
};
Op W(uint32_t port, uint8_t value) {
  return {Op::Write, port, value};
}
// Register r := v through an index and a data port.
std::vector<Op> indexed(uint32_t index, std::vector<std::pair<uint8_t, uint8_t>> regs) {
  std::vector<Op> ops;
  for (auto [r, v] : regs) {
    ops.push_back(W(index, r));
    ops.push_back(W(index + 1, v));
  }
  return ops;
}
std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct WatchdogCase {
  const char *name;
  const char *line; // machine-file line
  std::vector<Op> enable, trigger, disable;
  uint64_t period_ns;
  bool trigger_starts = false; // the trigger's writes are an enable's
};

// The sequences of the watchdog operations, with the values of the comments. Units are
// the models': tenths of a second for the timer values of the SBCs, RUFEL and TESSIN
// and the two-timer counts (32000 a tenth), milliseconds for ZELD and JANTOR.
std::vector<WatchdogCase> cases() {
  return {
      {"MiradaIII",
       "MIRADAIII 0x280 irq=5", // Timer16 1 (x 16), Options 3
       {W(0x25D, 0x10), W(0x25E, 3), {Op::Or, 0x25F, 0x10}, W(0x25C, 0x10)},
       {W(0x25C, 0x10)},
       {{Op::AndNot, 0x25F, 0x10}},
       100 * kMs},
      {"Vantis",
       "VANTIS 0x300", // Timer16 2
       {W(0x25D, 0x20), W(0x25E, 0), {Op::Or, 0x25F, 0x10}, W(0x25C, 0x10)},
       {W(0x25C, 0x10)},
       {{Op::AndNot, 0x25F, 0x10}},
       200 * kMs},
      {"Zeld", "ZELD 0x300", // Timer16 500 (ms), Timer8 0, Options 1
       indexed(
           0x218,
           {{12, 0xF4}, {13, 0x01}, {14, 0}, {15, 0xFF}, {17, 9}, {16, 0}, {16, 0x10}, {16, 1}}),
       indexed(0x218, {{16, 0}, {16, 0x30}, {16, 3}}), indexed(0x218, {{16, 0}}), 500 * kMs, true},
      {"QuillazTimer1", "QUILLAZ 0", // Timer16 1 (32000 counts), Timer8 0, Options 2
       indexed(0x22, {{0x13, 0xC5}, {0x3B, 0}, {0x3A, 0x7D}, {0x39, 0}, {0x38, 2}}) +
           std::vector<Op>{W(0x22, 0x37), {Op::Or, 0x23, 0x40}} + indexed(0x22, {{0x13, 0}}) +
           std::vector<Op>{W(0x68, 0xBF)},
       indexed(0x22, {{0x13, 0xC5}}) + std::vector<Op>{W(0x22, 0x3C), {Op::Or, 0x23, 0x40}} +
           indexed(0x22, {{0x13, 0}}) + std::vector<Op>{W(0x67, 0xAA)},
       indexed(0x22, {{0x13, 0xC5}, {0x37, 0xBF}, {0x13, 0}}) + std::vector<Op>{W(0x68, 0xBF)},
       100 * kMs},
      {"QuillazTimer2", "QUILLAZ 0", // Timer16 0, Timer8 2 (64000 counts), Options 2
       indexed(0x22, {{0x37, 0xBF}}) +
           std::vector<Op>{W(0x6C, 0), W(0x6B, 0xFA), W(0x6A, 0), W(0x69, 2), {Op::Or, 0x68, 0x40}},
       indexed(0x22, {{0x13, 0xC5}}) + std::vector<Op>{W(0x22, 0x3C), {Op::Or, 0x23, 0x40}} +
           indexed(0x22, {{0x13, 0}}) + std::vector<Op>{W(0x67, 0xAA)},
       indexed(0x22, {{0x13, 0xC5}, {0x37, 0xBF}, {0x13, 0}}) + std::vector<Op>{W(0x68, 0xBF)},
       200 * kMs},
      {"Jantor",
       "JANTOR 0x300", // Timer16 1000 (ms), Timer8 0, Options 1
       {W(0x300, 0), W(0x31C, 0xE8), W(0x31D, 0x03), W(0x31E, 0), W(0x31F, 0x21)},
       {W(0x300, 0), W(0x31F, 0x80)},
       {W(0x300, 0), {Op::AndNot, 0x31F, 0x20}},
       1000 * kMs},
      {"Rufel",
       "RUFEL 0x340 irq=5", // Timer16 1 (x 16)
       {W(0x345, 0x10), W(0x347, 0x99)},
       {W(0x344, 0x10)},
       {W(0x347, 0)},
       100 * kMs},
      {"Tessin",
       "TESSIN 0xe000 slot=3", // Timer16 2 (tenths), Options 3
       {W(0xE03C, 2), W(0xE03D, 3), W(0xE03E, 4)},
       {W(0xE03E, 1)},
       {W(0xE03D, 0), W(0xE03E, 2)},
       200 * kMs},
  };
}

class WatchdogModels : public ::testing::TestWithParam<WatchdogCase> {
protected:
  void SetUp() override {
    std::FILE *errors = std::tmpfile();
    ASSERT_TRUE(sim::load_machine_text(GetParam().line, "watchdogs", m, errors));
    std::fclose(errors);
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    if (!captured_) testing::internal::GetCapturedStderr();
  }

  void run(const std::vector<Op> &ops) {
    for (const Op &op : ops) {
      uint8_t v = op.value;
      if (op.kind == Op::Or) v = m.io().in8(op.port) | op.value;
      if (op.kind == Op::AndNot) v = m.io().in8(op.port) & ~op.value;
      m.io().out8(op.port, v);
    }
  }
  void later(uint64_t ns) {
    m.clock().advance_ns(ns);
    m.sync();
  }
  /// The report lines written so far (ends the capture).
  std::vector<std::string> reports() {
    captured_ = true;
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    for (size_t at = 0, eol; (eol = err.find('\n', at)) != std::string::npos; at = eol + 1)
      lines.push_back(err.substr(at, eol - at));
    return lines;
  }

  sim::Machine m;
  bool captured_ = false;
};

TEST_P(WatchdogModels, LeftAloneItExpiresOnceAtItsPeriod) {
  const WatchdogCase &c = GetParam();
  run(c.enable);
  uint64_t enabled = m.clock().now_ns();
  uint64_t next = m.next_event_ns(); // a virtual sleep wakes the machine there
  EXPECT_LE(next, enabled + c.period_ns);
  EXPECT_GE(next, enabled + c.period_ns - 100000);
  later(c.period_ns - kMs);
  later(2 * kMs);
  later(10 * c.period_ns);
  auto lines = reports();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("sim: watchdog reset", 0), 0u) << lines[0];
}

TEST_P(WatchdogModels, TriggeredInTimeItDoesNotExpire) {
  const WatchdogCase &c = GetParam();
  run(c.enable);
  for (int k = 0; k < 10; ++k) {
    later(c.period_ns * 3 / 4);
    run(c.trigger);
  }
  EXPECT_TRUE(reports().empty());
  testing::internal::CaptureStderr();
  captured_ = false;
  later(c.period_ns + kMs); // then left alone
  EXPECT_EQ(reports().size(), 1u);
}

TEST_P(WatchdogModels, DisabledItNeverExpires) {
  const WatchdogCase &c = GetParam();
  run(c.enable);
  later(c.period_ns / 2);
  run(c.disable);
  later(10 * c.period_ns);
  if (!c.trigger_starts) run(c.trigger); // a trigger does not start it again
  later(10 * c.period_ns);
  EXPECT_TRUE(reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, WatchdogModels, testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// An enable with Timer16 0 stops the first timer through 0x37 without writing 0xC5 to
// 0x13 first, as the other sequences do: the first timer's registers take writes
// either way, and 0x13 keeps what is written to it.
TEST(TwoTimerWatchdog, FirstTimerRegistersTakeWritesWithOrWithoutTheUnlock) {
  sim::Machine m;
  sim::TwoTimerWatchdog dog(m.clock(), "QUILLAZ");
  dog.attach(m.io());
  m.io().out8(0x22, 0x13);
  m.io().out8(0x23, 0xC5);
  m.io().out8(0x22, 0x3A);
  m.io().out8(0x23, 0x7D);
  m.io().out8(0x22, 0x37);
  m.io().out8(0x23, 0x40);
  EXPECT_TRUE(dog.state(0).running);
  EXPECT_EQ(dog.state(0).period_ns, 100 * kMs); // 32000 counts
  EXPECT_EQ(m.io().in8(0x23), 0x40);
  EXPECT_FALSE(dog.state(1).running);
  m.io().out8(0x22, 0x13);
  m.io().out8(0x23, 0);
  EXPECT_EQ(m.io().in8(0x23), 0);
  m.io().out8(0x22, 0x37); // Timer16 0
  m.io().out8(0x23, 0xBF);
  EXPECT_FALSE(dog.state(0).running);
  EXPECT_EQ(dog.reg(0x37), 0xBF);
  EXPECT_TRUE(dog.faults().empty());
}

} // namespace

namespace {

// Register-level details of the single-board computers' watchdogs.
TEST(SbcWatchdogs, PeriodIsTheTimerValueInTenthsOfASecondWithZeroForSixteen) {
  sim::Machine m;
  std::FILE *errors = std::tmpfile();
  ASSERT_TRUE(sim::load_machine_text("MIRADA 0x300\n", "w", m, errors));
  std::fclose(errors);
  const std::pair<uint8_t, uint64_t> periods[] = {
      {0xF0, 1500 * kMs}, {0x10, 100 * kMs}, {0x00, 1600 * kMs}};
  for (auto [value, period] : periods) {
    m.io().out8(0x25D, value);
    m.io().out8(0x25F, 0x10);
    uint64_t t = m.clock().now_ns();
    EXPECT_EQ(m.next_event_ns(), t + period) << int(value);
    m.io().out8(0x25F, 0);
  }
  EXPECT_EQ(m.io().in8(0x25D), 0x00);
  EXPECT_EQ(m.io().in8(0x25C), 0xFF); // the trigger is written only
}

TEST(SbcWatchdogs, ZeldSecondStageAddsItsCountAndItsTriggerStartsAStoppedWatchdog) {
  sim::Machine m;
  std::FILE *errors = std::tmpfile();
  ASSERT_TRUE(sim::load_machine_text("ZELD 0x300\n", "w", m, errors));
  std::fclose(errors);
  auto reg = [&](uint8_t r, uint8_t v) {
    m.io().out8(0x218, r);
    m.io().out8(0x219, v);
  };
  // Timer16 100, Timer8 20, Options 0: both stages.
  for (auto [r, v] : {std::pair<uint8_t, uint8_t>{12, 100},
                      {13, 0},
                      {14, 20},
                      {15, 0xFF},
                      {17, 0},
                      {16, 0},
                      {16, 0x30},
                      {16, 3}})
    reg(r, v);
  uint64_t t = m.clock().now_ns();
  EXPECT_EQ(m.next_event_ns(), t + 120 * kMs);
  m.io().out8(0x218, 14);
  EXPECT_EQ(m.io().in8(0x219), 20);
  reg(16, 0);
  EXPECT_EQ(m.next_event_ns(), sim::Device::kNever);
  for (uint8_t v : {0, 0x30, 3}) // a trigger's writes
    reg(16, v);
  EXPECT_NE(m.next_event_ns(), sim::Device::kNever);
}

} // namespace
