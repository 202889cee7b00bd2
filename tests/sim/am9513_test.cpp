// am9513_test.cpp - the AM9513A model: the data pointer and its sequencing, master reset,
// counting on the internal clocks and on pins (rate generator, alternate reload,
// cascade, level and edge gating, hardware save), the status register, steps, toggles
// and alarms; and the MERLO/NAVILAB board around two of them with its machine-file keys.
#include "sim/devices/am9513.h"
#include "sim/devices/merlo_board.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Pin = sim::Am9513::Pin;
constexpr uint64_t kUs = 1000, kMs = 1000000, kS = 1000000000;

// One chip driven at explicit times.
struct Chip {
  sim::Am9513 am;
  uint64_t t = 0;

  void cmd(uint8_t command) { am.write_command(command, t); }
  void word(uint8_t pointer, uint16_t value) {
    cmd(pointer);
    ASSERT_TRUE(am.write_data(static_cast<uint8_t>(value), t));
    ASSERT_TRUE(am.write_data(static_cast<uint8_t>(value >> 8), t));
  }
  uint16_t read_word(uint8_t pointer) {
    cmd(pointer);
    uint8_t low = 0, high = 0;
    EXPECT_TRUE(am.read_data(t, low));
    EXPECT_TRUE(am.read_data(t, high));
    return static_cast<uint16_t>(high << 8 | low);
  }
  // Mode, load (and hold) of counter n.
  void program(int n, uint16_t mode, uint16_t load, uint16_t hold = 0) {
    word(static_cast<uint8_t>(n), mode);
    word(static_cast<uint8_t>(n + 8), load);
    word(static_cast<uint8_t>(n + 16), hold);
  }
  // High time (ns) of OUTn sampled every `step` over [from, to).
  uint64_t high_ns(int n, uint64_t from, uint64_t to, uint64_t step) {
    uint64_t high = 0;
    for (uint64_t at = from; at < to; at += step)
      if (am.out(n, at)) high += step;
    return high;
  }
};

TEST(Am9513, DataPointerWalksModeLoadHoldThenTheNextCounterLowByteFirst) {
  Chip c;
  c.cmd(0x01);
  const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0x22, 0x11};
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(c.am.write_data(bytes[i], 0));
    EXPECT_EQ(c.am.read_status(0) & 1, i % 2 == 0 ? 1 : 0) << i; // the byte pointer
  }
  EXPECT_EQ(c.am.mode(1), 0x1234);
  EXPECT_EQ(c.am.load(1), 0x5678);
  EXPECT_EQ(c.am.hold(1), 0x9ABC);
  EXPECT_EQ(c.am.mode(2), 0x1122);
  EXPECT_EQ(c.am.data_pointer(), 0x0A); // counter 2's load register next
  // Counter 5's hold register is followed by counter 1's mode register.
  c.cmd(0x15);
  c.am.write_data(0x01, 0);
  c.am.write_data(0x02, 0);
  EXPECT_EQ(c.am.data_pointer(), 0x01);
  // The control group: alarm 1, alarm 2, master mode, alarm 1.
  c.cmd(0x07);
  for (uint8_t b : {0x11, 0x00, 0x22, 0x00, 0x00, 0x00, 0x33, 0x00})
    c.am.write_data(b, 0);
  EXPECT_EQ(c.am.alarm(1), 0x33);
  EXPECT_EQ(c.am.alarm(2), 0x22);
  c.cmd(0xE8); // MM14: the pointer stays
  EXPECT_EQ(c.am.master_mode(), 0x4000);
  c.word(0x0B, 0xAAAA);
  c.am.write_data(0x55, 0);
  c.am.write_data(0x55, 0);
  EXPECT_EQ(c.am.load(3), 0x5555);
  EXPECT_EQ(c.am.data_pointer(), 0x0B);
  // 0x1F names no data register.
  c.cmd(0x1F);
  uint8_t byte = 0;
  EXPECT_FALSE(c.am.write_data(1, 0));
  EXPECT_FALSE(c.am.read_data(0, byte));
}

TEST(Am9513, MasterResetRestoresTheRegisters) {
  Chip c;
  c.program(2, 0x1234, 7, 9);
  c.word(0x17, 0xC000);
  c.cmd(0x22); // arm counter 2
  c.cmd(0xFF);
  EXPECT_EQ(c.am.mode(2), sim::Am9513::kResetMode);
  EXPECT_EQ(c.am.load(2), 0);
  EXPECT_EQ(c.am.hold(2), 0);
  EXPECT_EQ(c.am.master_mode(), 0);
  EXPECT_FALSE(c.am.armed(2, 0));
}

// F1, repetition, TC toggled: 4000 counts of 250 ns between toggles, over ten simulated
// seconds at no cost.
TEST(Am9513, RateGeneratorTogglesEveryLoadCountsOfF1) {
  Chip c;
  c.program(1, 0x0B22, 4000);
  c.cmd(0x61); // load and arm
  EXPECT_FALSE(c.am.out(1, 1 * kMs - 1));
  EXPECT_TRUE(c.am.out(1, 1 * kMs));
  EXPECT_EQ(c.am.count(1, 1 * kMs + 250), 3999);
  EXPECT_FALSE(c.am.out(1, 10 * kS + 500 * kUs)); // 10000 toggles
  EXPECT_EQ(c.am.count(1, 10 * kS + 500 * kUs), 2000);
  EXPECT_EQ(c.am.read_status(10 * kS + 1500 * kUs) & 0x02, 0x02);
}

// TC lasts one source period: output 1 pulses high, output 5 low.
TEST(Am9513, TerminalCountPulsesLastOneSourcePeriod) {
  static const struct {
    uint16_t mode;
    bool idle;
  } cases[] = {{0x0B21, false}, {0x0B25, true}};
  for (const auto &k : cases) {
    Chip c;
    c.program(1, k.mode, 4); // a TC every microsecond
    c.cmd(0x61);
    EXPECT_EQ(c.am.out(1, 999), k.idle);
    EXPECT_EQ(c.am.out(1, 1000), !k.idle);
    EXPECT_EQ(c.am.out(1, 1249), !k.idle);
    EXPECT_EQ(c.am.out(1, 1250), k.idle);
    EXPECT_EQ(c.am.out(1, 5000 * kUs), !k.idle);
  }
}

// Edge gating without the special gate: the count starts on the gate's rising edge and
// stops at TC (no repetition); further edges do not retrigger it.
TEST(Am9513, EdgeGatedOneShotStartsOnTheGateEdge) {
  Chip c;
  c.am.drive_pin(Pin::Gate1, sim::DigitalWave::square_hz(1000), 0);
  c.t = 100 * kUs;
  c.program(1, 0xCB02, 100); // rising edge of GATE1, F1, toggled output, once
  c.cmd(0x61);
  EXPECT_EQ(c.am.count(1, 1 * kMs), 100);
  EXPECT_FALSE(c.am.out(1, 1 * kMs + 25 * kUs - 1));
  EXPECT_TRUE(c.am.out(1, 1 * kMs + 25 * kUs));
  EXPECT_FALSE(c.am.armed(1, 3 * kMs));
  EXPECT_TRUE(c.am.out(1, 3 * kMs));
  EXPECT_EQ(c.am.count(1, 3 * kMs), 100);
}

TEST(Am9513, AlternateReloadMakesTheDutyCycleOfLoadAndHold) {
  Chip c;
  c.program(3, 0x0B62, 3000, 1000); // load: low phase, hold: high phase
  c.cmd(0xE3);
  c.cmd(0x64);
  EXPECT_FALSE(c.am.out(3, 750 * kUs - 1));
  EXPECT_TRUE(c.am.out(3, 750 * kUs));
  EXPECT_FALSE(c.am.out(3, 1 * kMs));
  EXPECT_EQ(c.high_ns(3, 1 * kMs, 5 * kMs, 250), 1 * kMs); // 25 % of 4 ms
}

TEST(Am9513, MasterModeScalerDividesByTenInBcdAndBySixteenInBinary) {
  static const struct {
    uint16_t master;
    uint64_t f2_period_ns;
  } cases[] = {{0x0000, 4000}, {0x8000, 2500}};
  for (const auto &k : cases) {
    Chip c;
    c.word(0x17, k.master);
    c.program(1, 0x0C22, 1000); // F2, toggling every 1000 periods
    c.cmd(0x61);
    EXPECT_FALSE(c.am.out(1, 1000 * k.f2_period_ns - 1)) << k.master;
    EXPECT_TRUE(c.am.out(1, 1000 * k.f2_period_ns)) << k.master;
  }
}

TEST(Am9513, CounterTwoCountsTheTerminalCountsOfCounterOne) {
  Chip c;
  c.program(1, 0x0B22, 10);
  c.program(2, 0x0028, 0); // TC of counter 1, counting up, repetition
  c.cmd(0x63);
  EXPECT_EQ(c.am.count(2, 1 * kMs), 400);
  EXPECT_EQ(c.am.count(2, 1 * kMs + 2 * kUs), 400);
  EXPECT_EQ(c.am.count(2, 1 * kMs + 2500), 401);
}

// Counter 4 counts 4000 periods of F4 (1 s) with its toggled output high from the start;
// counter 5, gated by GATE5 linked to OUT4, counts SRC1 meanwhile.
TEST(Am9513, LinkedGateHoldsTheCountToTheGateInterval) {
  Chip c;
  c.am.link_pin(Pin::Gate5, 4, 0);
  c.am.drive_pin(Pin::Src1, sim::DigitalWave::square_hz(1000), 0);
  c.word(0x17, 0xC000);
  c.program(4, 0x0E02, 4000);
  c.program(5, 0x810A, 0);
  c.cmd(0xEC);
  c.cmd(0xE5);
  c.cmd(0x78);
  EXPECT_EQ(c.am.read_status(500 * kMs) & 0x10, 0x10);
  EXPECT_EQ(c.am.read_status(1500 * kMs) & 0x10, 0);
  EXPECT_FALSE(c.am.armed(4, 1500 * kMs));
  EXPECT_EQ(c.am.count(5, 3 * kS), 1000);
}

// Special gate on GATE5's rising edges: the first starts the count, each further one
// saves it into the hold register and starts again from the load register.
TEST(Am9513, HardwareSaveHoldsTheCountOfOnePeriod) {
  static const struct {
    uint64_t hz;
    uint16_t hold;
    bool overflow;
  } cases[] = {{1000, 4000, false}, {37000, 108, false}, {10, 0, true}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.hz);
    Chip c;
    c.am.drive_pin(Pin::Gate5, sim::DigitalWave::square_hz(k.hz), 0);
    c.t = 300 * kUs + 1;
    c.program(5, 0xCB8A, 0);
    c.cmd(0xE5);
    c.cmd(0x30);
    const uint64_t later = c.t + 3 * kS / k.hz;
    EXPECT_EQ(c.am.read_status(later) & 0x20, k.overflow ? 0x20 : 0);
    if (k.hold) {
      EXPECT_NEAR(c.am.hold(5), k.hold, 1);
    }
  }
}

TEST(Am9513, StepsTogglesAndTheAlarmComparator) {
  Chip c;
  c.program(2, 0x0B02, 5); // toggled output
  c.cmd(0x42);             // load counter 2
  c.cmd(0xF2);
  EXPECT_EQ(c.am.count(2, 0), 4);
  c.cmd(0xEA);
  EXPECT_EQ(c.am.read_status(0), 0x04);
  c.cmd(0xE2);
  EXPECT_EQ(c.am.read_status(0), 0x00);
  for (int i = 0; i < 4; ++i) // the step that reaches TC reloads and toggles
    c.cmd(0xF2);
  EXPECT_EQ(c.am.count(2, 0), 5);
  EXPECT_EQ(c.am.read_status(0), 0x04);
  // Comparator 1: OUT1 active while counter 1 holds alarm 1.
  c.program(1, 0x0B01, 3);
  c.cmd(0x41);
  c.word(0x07, 2);
  c.word(0x17, 0x0004);
  EXPECT_FALSE(c.am.out(1, 0));
  c.cmd(0xF1);
  EXPECT_TRUE(c.am.out(1, 0));
  c.cmd(0xF1);
  EXPECT_FALSE(c.am.out(1, 0));
}

TEST(Am9513, MultiCounterSaveAndDisarm) {
  Chip c;
  c.program(1, 0x0B28, 0); // F1 counting up
  c.program(2, 0x0B28, 100);
  c.cmd(0x63);
  c.t = 25 * kUs;
  c.cmd(0xA3); // save both
  EXPECT_EQ(c.am.hold(1), 100);
  EXPECT_EQ(c.am.hold(2), 200);
  c.cmd(0xC1); // disarm counter 1
  c.t = 50 * kUs;
  c.cmd(0x83); // disarm and save both
  EXPECT_EQ(c.am.hold(1), 100);
  EXPECT_EQ(c.am.hold(2), 300);
  EXPECT_EQ(c.read_word(0x12), 300);
}

// --- the board ---------------------------------------------------------------------------

// What loading `text` reports; "" when the board is made.
std::string load_report(sim::Machine &m, const char *text) {
  std::FILE *errors = std::tmpfile();
  const bool ok = sim::load_machine_text(text, "boards", m, errors);
  std::string report = ok ? "" : "refused";
  std::rewind(errors);
  for (int ch; (ch = std::fgetc(errors)) != EOF;)
    report += static_cast<char>(ch);
  std::fclose(errors);
  return report;
}

TEST(MerloBoard, MachineFileTakesClocksOnCountersOneToTenAndTheDigitalInput) {
  for (const char *good :
       {"MERLO 0x300 irq=5 clk1=1000 clk10=37000 din0=0x5a\n", "NAVILAB 0x300 clk5=0x10\n"}) {
    sim::Machine m;
    EXPECT_EQ(load_report(m, good), "") << good;
  }
  for (const char *bad :
       {"MERLO 0x300 clk0=1000\n", "MERLO 0x300 clk11=1000\n", "MERLO 0x300 clk1=0\n",
        "MERLO 0x300 clk1=fast\n", "MERLO 0x300 clk1=20000001\n", "MERLO 0x300 din1=3\n"}) {
    sim::Machine m;
    EXPECT_NE(load_report(m, bad), "") << bad;
  }
}

TEST(MerloBoard, DigitalPortAndInterruptEnableAnswerBehindTheSelection) {
  sim::Machine m;
  auto &board = m.add_device<sim::MerloBoard>(0x300, sim::MerloBoard::kLength, m.clock());
  sim::IoSpace &io = m.io();
  io.out8(0x303, 0x12); // chip 1 not pointing at 0x1F: refused
  EXPECT_EQ(board.digital_output(), 0);
  io.out8(0x301, 0x1F);
  io.out8(0x303, 0x5A);
  EXPECT_EQ(board.digital_output(), 0x5A);
  EXPECT_EQ(io.in8(0x303), 0x5A); // no input driven: the port reads its own byte
  board.set_digital_input(0xC3);
  EXPECT_EQ(io.in8(0x303), 0xC3);
  io.out8(0x305, 0x1F);
  io.out8(0x306, 1);
  EXPECT_EQ(board.int_enable(), 1);
  io.out16(0x300, 0x1234);
  const auto faults = board.faults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].fault, sim::AccessFault::Locked);
  EXPECT_EQ(faults[1].fault, sim::AccessFault::Width);
}

// A signal on counter 7 reaches chip 2's SRC2 and GATE2; counter 5's signal replaces
// chip 1's OUT4 link on GATE5.
TEST(MerloBoard, CounterSignalsDriveSourceAndGatePins) {
  sim::Machine m;
  ASSERT_EQ(load_report(m, "MERLO 0x300 clk7=1000\n"), "");
  auto *board = dynamic_cast<sim::MerloBoard *>(m.io().device_at(0x300));
  ASSERT_NE(board, nullptr);
  sim::IoSpace &io = m.io();
  auto word = [&](uint32_t command, uint8_t pointer, uint16_t value) {
    io.out8(command, pointer);
    io.out8(command - 1, static_cast<uint8_t>(value));
    io.out8(command - 1, static_cast<uint8_t>(value >> 8));
  };
  word(0x305, 0x02, 0x0228); // chip 2 counter 2: SRC2, counting up, repetition
  word(0x305, 0x0A, 0);
  io.out8(0x305, 0x62);
  m.clock().advance_ns(10 * kMs);
  EXPECT_NEAR(board->count(7), 10, 1);
  word(0x305, 0x03, 0x0728); // counter 8 counts GATE2: the same signal
  word(0x305, 0x0B, 0);
  io.out8(0x305, 0x64);
  m.clock().advance_ns(5 * kMs);
  EXPECT_NEAR(board->count(8), 5, 1);
}

} // namespace
