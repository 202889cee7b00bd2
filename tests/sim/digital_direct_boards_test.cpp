// digital_direct_boards_test.cpp - the NAVIMAX, ZANDER and WISPDIOQ models at their
// ports: the machine-file keys and PCI cards, direction rules, ZANDER's PWM line of port
// 5, interrupt enables and the line, WISPDIOQ's pages, locks, inversion, pulls, latched
// edges and EEPROM unlock.
#include "sim/devices/flat_direct_board.h"
#include "sim/devices/wispdioq_board.h"
#include "sim/machine_file.h"
#include "sim/pci_bus.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using sim::FlatDirectBoard;
using sim::WispdioqBoard;

TEST(DigitalDirectModels, MachineFileLinesAndPciCards) {
  sim::Machine machine;
  ASSERT_TRUE(sim::load_machine_text("NAVIMAX 0xE000 slot=3 irq=10 din11=0x81 rev=0x33\n"
                                     "ZANDER 0xE100 slot=7 id=0x0C\n"
                                     "WISPDIOQ 0x300 irq=5 caps=0x20 din0=0x0F\n",
                                     "m", machine, stderr));
  auto cards = machine.pci().find(0x6D2F, 0x0900);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]->slot, 3u);
  ASSERT_EQ(cards[0]->resources.size(), 2u);
  EXPECT_EQ(cards[0]->resources[0].base, 0xE000u);
  EXPECT_EQ(cards[0]->resources[0].length, 256u);
  EXPECT_EQ(cards[0]->resources[1].base, 10u);
  auto zander = machine.pci().find(0x2E91, 0x0B00);
  ASSERT_EQ(zander.size(), 1u);
  EXPECT_EQ(zander[0]->resources.size(), 1u); // no interrupt
  EXPECT_EQ(machine.io().in8(0xE000 + 121), 10);
  EXPECT_EQ(machine.io().in8(0xE000 + 120), 0x33);
  EXPECT_EQ(machine.io().in8(0xE000 + 101), 0x81);
  EXPECT_EQ(machine.io().in8(0xE100 + 121), 0x0C);
  // Register 15 picks the page behind the lower offsets, so page 1 has to be selected before 10
  // and 11 are read, and page 0 again before offset 0 gives port 0's lines.
  machine.io().out8(0x300 + 15, 1);
  EXPECT_EQ(machine.io().in8(0x300 + 10), 0x20);
  EXPECT_EQ(machine.io().in8(0x300 + 11), 0x10);
  machine.io().out8(0x300 + 15, 0);
  EXPECT_EQ(machine.io().in8(0x300 + 0), 0x0F);

  static const char *kBad[] = {"NAVIMAX 0xE000 din12=1", "ZANDER 0xE000 din6=1",
                               "ZANDER 0xE000 id=0x100", "WISPDIOQ 0x300 din6=1",
                               "WISPDIOQ 0x300 slotx=1", "NAVIMAX 0xE000 ad=1"};
  for (const char *line : kBad) {
    // Each line gets a machine of its own, so no refusal can come from what an earlier line left
    // behind. The reports go to a temporary file to keep expected errors out of the test output.
    sim::Machine m;
    std::FILE *errors = std::tmpfile();
    EXPECT_FALSE(sim::load_machine_text(line, "m", m, errors)) << line;
    std::fclose(errors);
  }
}

TEST(DigitalDirectModels, FlatDirectionRulesAndInterruptLine) {
  sim::Machine machine;
  sim::FlatBoardConfig nc, zc;
  nc.model = sim::FlatModel::Navimax;
  zc.model = sim::FlatModel::Zander;
  FlatDirectBoard &n = sim::add_flat_board(machine, 0xE000, 1, 9, nc);
  FlatDirectBoard &z = sim::add_flat_board(machine, 0xE100, 2, 10, zc);
  struct Case {
    uint32_t reg, value;
    int port;
    uint8_t lines;
  };
  // The cases run in order on one board, and a write replaces the earlier direction: after 1 and
  // then 2 in register 42, port 2 drives 0xF0, not 0xFF. Register 44 takes a mask line by line,
  // while 40 and 107 turn a whole port.
  static const Case kCases[] = {{42, 1, 2, 0x0F},    {42, 2, 2, 0xF0},  {40, 1, 0, 0xFF},
                                {44, 0x5A, 4, 0x5A}, {107, 1, 9, 0xFF}, {41, 2, 1, 0x00}};
  for (const Case &c : kCases) {
    machine.io().out8(0xE000 + c.reg, static_cast<uint8_t>(c.value));
    EXPECT_EQ(n.direction_mask(c.port), c.lines) << c.reg;
  }
  n.set_digital_input(2, 0xAA);
  // The loop left the upper half of port 2 driven, so the direction is set again. The read then
  // mixes both sources: 0x55 & 0x0F gives 0x05, 0xAA & 0xF0 gives 0xA0, together 0xA5.
  machine.io().out8(0xE000 + 42, 1);
  machine.io().out8(0xE000 + 34, 0x55);
  EXPECT_EQ(machine.io().in8(0xE000 + 34), 0xA5); // lines 0-3 driven, 4-7 outside

  machine.io().out8(0xE100 + 59, 0x3A); // PWM 2 output on
  EXPECT_EQ(z.direction_mask(5), 0x04);
  EXPECT_EQ(machine.io().in8(0xE100 + 45), 0x04);

  // A source interrupts only while enabled; the line falls when every source is off.
  n.pulse_source(3);
  EXPECT_FALSE(machine.irq_line(9).asserted());
  // Bit 3 enables source 3.
  machine.io().out8(0xE000 + 112, 0x08);
  n.pulse_source(3);
  EXPECT_TRUE(machine.irq_line(9).asserted());
  EXPECT_EQ(machine.io().in8(0xE000 + 112), 0x08); // the service's read drops the line
  EXPECT_FALSE(machine.irq_line(9).asserted());
  // Raised again because the status read already dropped the line; this time clearing the enables
  // has to drop it, with no read in between.
  n.pulse_source(3);
  EXPECT_TRUE(machine.irq_line(9).asserted());
  machine.io().out8(0xE000 + 112, 0);
  EXPECT_FALSE(machine.irq_line(9).asserted());
  // Checked before the stray read, so that the single fault counted afterwards can only come from
  // register 200.
  EXPECT_TRUE(n.faults().empty());
  machine.io().in8(0xE000 + 200);
  EXPECT_EQ(n.faults().size(), 1u); // nothing there
}

TEST(DigitalDirectModels, WispdioqPagesLocksAndEdges) {
  sim::Machine machine;
  auto &w = machine.add_device<WispdioqBoard>(0x300, WispdioqBoard::kLength, machine.clock(),
                                              sim::WispdioqConfig{}, &machine.irq_line(5));
  // Both helpers select the page on every access, so no step depends on the page left by the last
  // one. The sub-page in the top two bits of register 7 does persist, and decides what register 9
  // means in the steps below.
  auto out = [&](uint8_t page, uint32_t reg, uint8_t v) {
    machine.io().out8(0x300 + 15, page);
    machine.io().out8(0x300 + reg, v);
  };
  auto in = [&](uint8_t page, uint32_t reg) {
    machine.io().out8(0x300 + 15, page);
    return machine.io().in8(0x300 + reg);
  };
  out(2, 1, 0xFF); // port 1 an output
  out(0, 1, 0x01);
  EXPECT_EQ(in(0, 1), 0x01);
  out(0, 7, 0x02); // lock port 1
  // The locked write is dropped and recorded as a fault: the output keeps 0x01.
  out(0, 1, 0xFF);
  EXPECT_EQ(w.digital_output(1), 0x01);
  EXPECT_EQ(w.faults().size(), 1u);
  out(0, 7, 0x40); // unlock, sub-page 1
  out(0, 9, 0x01); // port 1 line 0 rising
  out(0, 7, 0x80);
  out(0, 9, 0x01); // enabled
  // Port 1 is an output, so the board's own writes make the edges: 1 to 0 here, 0 to 1 next.
  out(0, 1, 0x00);
  EXPECT_FALSE(machine.irq_line(5).asserted()); // a falling edge
  out(0, 1, 0x01);
  EXPECT_TRUE(machine.irq_line(5).asserted());
  // Sub-page 3 shows the latched edges in register 9; clearing the latch also releases the
  // interrupt line.
  out(0, 7, 0xC0);
  EXPECT_EQ(in(0, 9), 0x01);
  out(0, 9, 0xFE); // 0s clear
  EXPECT_EQ(in(0, 9), 0x00);
  EXPECT_FALSE(machine.irq_line(5).asserted());

  // Pull-up/down of undriven lines.
  out(1, 9, 0x00);
  EXPECT_EQ(in(0, 4), 0x00);
  // Bit 4 belongs to port 4, which was never made an output, so all eight of its lines follow the
  // pull.
  out(1, 9, 0x10);
  EXPECT_EQ(in(0, 4), 0xFF);

  // The EEPROM writes only after its unlock.
  out(0, 12, 5);
  out(0, 13, 0x77);
  out(0, 14, 0x80);
  EXPECT_EQ(w.eeprom(5), 0xFF);
  out(0, 11, 0xA5);
  out(0, 11, 0x5A);
  // Address 5 and data 0x77 are still held from the refused attempt, so only the start is
  // repeated. The cell reads back at once, but the busy bit stays until the write time has passed
  // on the simulated clock.
  out(0, 14, 0x80);
  EXPECT_EQ(w.eeprom(5), 0x77);
  EXPECT_EQ(in(0, 14), WispdioqBoard::kEeBusy);
  machine.clock().advance_ns(WispdioqBoard::kEepromWriteNs);
  EXPECT_EQ(in(0, 14), 0);
}

TEST(DigitalDirectModels, WispdioqWithoutDioDirectInverts) {
  sim::Machine machine;
  sim::WispdioqConfig c;
  c.capabilities = 0xC0;
  auto &w = machine.add_device<WispdioqBoard>(0x300, WispdioqBoard::kLength, machine.clock(), c);
  machine.io().out8(0x300 + 15, 0);
  machine.io().out8(0x300 + 2, 0xF0); // lines 4-7 pulled low
  EXPECT_EQ(w.lines(2), 0x0F);
  EXPECT_EQ(machine.io().in8(0x300 + 2), 0xF0);
  // A line is high only if neither side pulls it low: 0x0F & 0x0E leaves 0x0E, and the inverted
  // read gives 0xF1.
  w.set_digital_input(2, 0x0E);
  EXPECT_EQ(machine.io().in8(0x300 + 2), 0xF1);
}

} // namespace
