// i8254_test.cpp - the 82C54 model: output and count by mode, the write and read forms,
// latches and read-back, and counting on simulated time through a cascade.
#include "sim/devices/i8254.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A count written at pulse 0 is loaded at pulse 1; OUT and the count after pulses 1..8.
TEST(I8254Counter, OutputAndCountByMode) {
  struct Case {
    uint8_t control;
    uint16_t count;
    const char *out;    // OUT after pulses 1..8
    uint16_t counts[8]; // count after pulses 1..8
  };
  static const Case cases[] = {
      {0x30, 5, "LLLLLHHH", {5, 4, 3, 2, 1, 0, 0xFFFF, 0xFFFE}}, // 0: high at terminal count
      {0x34, 4, "HHHLHHHL", {4, 3, 2, 1, 4, 3, 2, 1}},           // 2: low while the count is 1
      {0x36, 4, "HHLLHHLL", {4, 2, 4, 2, 4, 2, 4, 2}},           // 3: square wave by twos
      {0x36, 5, "HHHLLHHH", {4, 2, 0, 4, 2, 4, 2, 0}},           // 3, odd: high one pulse longer
      {0x38, 5, "HHHHHLHH", {5, 4, 3, 2, 1, 0, 0xFFFF, 0xFFFE}}, // 4: one low pulse at zero
  };
  for (const auto &c : cases) {
    sim::I8254Counter counter;
    counter.control(c.control, 0);
    counter.write(c.count & 0xFF, 0);
    counter.write(c.count >> 8, 0);
    std::string out;
    for (uint64_t p = 1; p <= 8; ++p) {
      out += counter.out(p) ? 'H' : 'L';
      EXPECT_EQ(counter.count(p), c.counts[p - 1])
          << "control " << int(c.control) << " pulse " << p;
    }
    EXPECT_EQ(out, c.out) << "control " << int(c.control);
  }
}

TEST(I8254Counter, GateStartsModeOne) {
  sim::I8254Counter counter;
  counter.control(0x32, 0); // mode 1, one-shot on a gate trigger
  counter.write(3, 0);
  counter.write(0, 0);
  EXPECT_TRUE(counter.out(10)); // no trigger yet
  counter.gate_trigger(10);     // loaded at pulse 11, OUT low for 3 pulses
  EXPECT_FALSE(counter.out(11));
  EXPECT_FALSE(counter.out(13));
  EXPECT_TRUE(counter.out(14));
  EXPECT_EQ(counter.edge_pulse(1), 14u);
}

TEST(I8254Counter, WriteAndReadForms) {
  sim::I8254Counter lsb, msb, bcd;
  lsb.control(0x14, 0); // LSB only, mode 2
  lsb.write(50, 0);
  EXPECT_EQ(lsb.count(1), 50);
  EXPECT_EQ(lsb.read(1), 50);

  msb.control(0x24, 0); // MSB only: one byte gives count 256
  msb.write(0x01, 0);
  EXPECT_EQ(msb.count(2), 255);
  EXPECT_EQ(msb.read(2), 0x00); // the MSB of 0x00FF

  bcd.control(0x35, 0); // mode 2, BCD: 0x1000 is one thousand
  bcd.write(0x00, 0);
  bcd.write(0x10, 0);
  EXPECT_EQ(bcd.read(2), 0x99); // 999
  EXPECT_EQ(bcd.read(2), 0x09);
  EXPECT_EQ(bcd.edge_pulse(1), 1001u);
}

TEST(I8254Counter, LatchHoldsTheCountUntilBothBytesAreRead) {
  sim::I8254Counter counter;
  counter.control(0x34, 0);
  counter.write(0x10, 0);
  counter.write(0x27, 0);   // 10000
  counter.latch_count(101); // count 9900 = 0x26AC
  EXPECT_EQ(counter.read(500), 0xAC);
  EXPECT_EQ(counter.read(600), 0x26);
  EXPECT_EQ(counter.read(601), (10000 - 600) & 0xFF); // live again
}

TEST(I8254Counter, NewCountTakesEffectAtTheEndOfThePeriod) {
  sim::I8254Counter counter;
  counter.control(0x34, 0);
  counter.write(0xE8, 0);
  counter.write(0x03, 0); // 1000: edges at 1001, 2001, ...
  counter.write(100, 500);
  counter.write(0, 500);
  EXPECT_EQ(counter.count(600), 1000 - 599); // the old period runs on
  EXPECT_TRUE(counter.status(600) & 0x40);   // null count until the new one loads
  EXPECT_EQ(counter.edge_pulse(1), 1001u);
  EXPECT_EQ(counter.edge_pulse(2), 1101u);
  EXPECT_EQ(counter.edge_pulse(3), 1201u);
  EXPECT_FALSE(counter.status(1001) & 0x40);
  EXPECT_EQ(counter.edges_through(1200), 2u);
}

constexpr uint64_t kUs = 1000;

TEST(I8254, CountsItsClockAndAnswersReadBack) {
  sim::I8254 timer;
  for (int c = 0; c < 3; ++c)
    timer.set_clock(c, 10000000, 0); // 100 ns a pulse
  timer.write(3, 0x34, 0);
  timer.write(0, 0x10, 0);
  timer.write(0, 0x27, 0);           // counter 0: mode 2, 10000
  timer.write(3, 0xCE, 0);           // read-back before the load pulse
  EXPECT_EQ(timer.read(0, 0), 0xF4); // OUT high, null count, mode word 0x34
  timer.read(0, 0);
  timer.read(0, 0);

  uint64_t t = 250 * kUs; // pulse 2500: count 10000 - 2499 = 7501 = 0x1D4D
  timer.write(3, 0xCE, t);
  EXPECT_EQ(timer.read(0, t + 7 * kUs), 0xB4);
  EXPECT_EQ(timer.read(0, t + 8 * kUs), 0x4D);
  EXPECT_EQ(timer.read(0, t + 9 * kUs), 0x1D);
  EXPECT_EQ(timer.read(1, t), 0x40); // never programmed: null count only

  // 1000 Hz: OUT rises at pulses 10001, 20001, ...
  EXPECT_EQ(timer.next_edge_ns(0, 0), 1000100u);
  EXPECT_EQ(timer.next_edge_ns(0, 1000100), 2000100u);
  EXPECT_EQ(timer.edges(0, 1000000000), 999u);

  timer.set_clock(0, 10000, t); // 10 kHz from here on: 100 us a pulse
  EXPECT_EQ(timer.count(0, t + 1000 * kUs), 10000 - 2509);
}

TEST(I8254, CascadedPairDividesByTheProduct) {
  sim::I8254 timer;
  timer.set_clock(1, 10000000, 0);
  timer.set_clock(2, 0, 0); // counter 2 counts counter 1's output
  timer.write(3, 0xB4, 0);
  timer.write(2, 400 & 0xFF, 0);
  timer.write(2, 400 >> 8, 0);
  timer.write(3, 0x74, 0);
  timer.write(1, 250, 0);
  timer.write(1, 0, 0);
  // Counter 1 rises at its pulses 1 + 250k, every 25 us from 25.1 us. Counter 2 loads on
  // the first of those and rises on the 401st, 801st, ...: every 10 ms, i.e. 100 Hz.
  EXPECT_EQ(timer.next_edge_ns(1, 0), 25100u);
  EXPECT_EQ(timer.next_edge_ns(2, 0), 10025100u);
  EXPECT_EQ(timer.next_edge_ns(2, 10025100), 20025100u);
  EXPECT_EQ(timer.edges(2, 1000000000), 99u);
  EXPECT_EQ(timer.pulses(2, 1000000000), 39999u);
}

} // namespace
