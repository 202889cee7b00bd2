// signal_test.cpp - the input signal generators and their text form.
#include "sim/signal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Evaluates signals at chosen nanosecond times and compares the volts with values worked out from
// the phase, then feeds text to the parser and checks the kind, frequency, amplitude and seed that
// come back. No clock takes part: each call to at() is given its own time.
constexpr uint64_t kMs = 1000000;

TEST(Signal, PeriodicShapesAtKnownPhases) {
  auto sine = sim::Signal::sine(50, 2.5); // 20 ms period
  EXPECT_NEAR(sine.at(0), 0.0, 1e-12);
  EXPECT_NEAR(sine.at(5 * kMs), 2.5, 1e-12);
  EXPECT_NEAR(sine.at(15 * kMs), -2.5, 1e-12);
  // An hour is 180000 whole periods of 20 ms, so the phase repeats; the wider tolerance leaves
  // room for rounding at so large a time.
  EXPECT_NEAR(sine.at(3600000 * kMs + 5 * kMs), 2.5, 1e-9); // an hour later, same phase

  auto square = sim::Signal::square(1000, 1.5);
  EXPECT_EQ(square.at(kMs / 4), 1.5);
  EXPECT_EQ(square.at(3 * kMs / 4), -1.5);

  auto saw = sim::Signal::sawtooth(1000, 2.0); // -2 V up to +2 V each millisecond
  EXPECT_NEAR(saw.at(0), -2.0, 1e-12);
  EXPECT_NEAR(saw.at(kMs / 4), -1.0, 1e-12);
  // 1.5 ms is halfway up the second ramp: -2 + 4 x 0.5 = 0 V.
  EXPECT_NEAR(saw.at(kMs / 2 + kMs), 0.0, 1e-12);
}

TEST(Signal, NoiseIsSeededRepeatableAndHasItsRms) {
  auto a = sim::Signal::noise(0.1, 7), b = sim::Signal::noise(0.1, 7),
       c = sim::Signal::noise(0.1, 8);
  EXPECT_EQ(a.at(12345), b.at(12345));
  EXPECT_NE(a.at(12345), c.at(12345));
  double sum = 0, squares = 0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    double v = a.at(uint64_t(i) * 4000);
    sum += v;
    squares += v * v;
  }
  // For independent samples the mean of 40000 strays by about 0.1 / 200 = 0.0005, so 0.003 is a
  // wide margin, and the fixed seed keeps the result the same on each run.
  EXPECT_NEAR(sum / n, 0.0, 0.003);
  EXPECT_NEAR(std::sqrt(squares / n), 0.1, 0.003);
}

TEST(Signal, ParsesTheMachineFileForms) {
  struct Case {
    const char *text;
    sim::Signal::Kind kind;
    double hz, volts;
  };
  static const Case good[] = {
      {"1.25", sim::Signal::Kind::Constant, 0, 1.25},
      {"-3", sim::Signal::Kind::Constant, 0, -3},
      {"sine:50:2.5", sim::Signal::Kind::Sine, 50, 2.5},
      {"square:10:1", sim::Signal::Kind::Square, 10, 1},
      {"sawtooth:0.5:4", sim::Signal::Kind::Sawtooth, 0.5, 4},
      {"noise:0.01", sim::Signal::Kind::Noise, 0, 0.01},
  };
  for (const auto &c : good) {
    auto s = sim::parse_signal(c.text, 3);
    // Must stop here on failure, since the checks below dereference the result.
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->kind(), c.kind) << c.text;
    EXPECT_EQ(s->hz(), c.hz) << c.text;
    EXPECT_EQ(s->volts(), c.volts) << c.text;
  }
  EXPECT_EQ(sim::parse_signal("noise:1", 3)->seed(), 3u);

  // A valid number followed by more text, a missing or extra field, a zero or negative frequency
  // and a leading space must each fail the whole parse.
  static const char *bad[] = {"",         "abc",      "1.25V",         "nan",        "inf",
                              "sine:50",  "sine:0:1", "sine:-5:1",     "sine:50:-1", "noise:",
                              "noise:-1", "tri:5:1",  "sine:50:2.5:1", "sine::1",    " 1"};
  for (const char *text : bad)
    EXPECT_FALSE(sim::parse_signal(text, 1)) << text;
}

} // namespace
