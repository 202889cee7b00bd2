// jantor_tessin_test.cpp - the minimal JANTOR and TESSIN models: the registers the
// library's modules touch, read back; JANTOR's detection, ports and bit commands; the
// TESSIN card on the PCI bus.
#include "sim/devices/jantor_board.h"
#include "sim/devices/tessin_board.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool load(sim::Machine &m, const char *text) {
  std::FILE *errors = std::tmpfile();
  bool ok = sim::load_machine_text(text, "boards", m, errors);
  std::fclose(errors);
  return ok;
}

TEST(Jantor, DetectionRegisterReadsBackAndPortsFollowTheirConfiguration) {
  sim::Machine m;
  ASSERT_TRUE(load(m, "JANTOR 0x300 irq=5 din1=0x5a din4=0x0f\n"));
  sim::IoSpace &io = m.io();
  io.out8(0x308, 0x0A);
  EXPECT_EQ(io.in8(0x308) & 0x0F, 0x0A);
  EXPECT_EQ(io.in8(0x311), 0x5A); // ports are inputs at power-on
  EXPECT_EQ(io.in8(0x314), 0x0F);
  io.out8(0x316, 0x03); // ports 0 and 1 outputs
  io.out8(0x311, 0x0F);
  EXPECT_EQ(io.in8(0x311), 0x0F);
  io.out8(0x316, 0x80 + 1 * 16 + 7 * 2 + 1); // port 1, bit 7 := 1
  EXPECT_EQ(io.in8(0x311), 0x8F);
  io.out8(0x316, 0x80 + 1 * 16 + 0 * 2 + 0); // port 1, bit 0 := 0
  EXPECT_EQ(io.in8(0x311), 0x8E);
  EXPECT_EQ(io.in8(0x314), 0x0F); // port 4 still an input
}

TEST(Jantor, WatchdogRegistersAnswerOnPage0Only) {
  sim::Machine m;
  auto &board = m.add_device<sim::JantorBoard>(0x300, sim::JantorBoard::kLength, m.clock(), 0x300);
  m.io().out8(0x300, 1);
  m.io().out8(0x31F, 0x20);
  EXPECT_FALSE(board.watchdog().running);
  EXPECT_EQ(board.faults().size(), 1u);
  m.io().out8(0x300, 0);
  m.io().out8(0x31C, 0xF4); // 500 ms, second stage 20 ms
  m.io().out8(0x31D, 0x01);
  m.io().out8(0x31E, 20);
  m.io().out8(0x31F, 0x21);
  EXPECT_TRUE(board.watchdog().running);
  EXPECT_EQ(board.watchdog().period_ns, 520u * 1000000u);
  EXPECT_EQ(m.io().in8(0x31F), 0x21);
  m.io().out8(0x31F, 0x80); // the trigger strobe leaves the control as it was
  EXPECT_EQ(m.io().in8(0x31F), 0x21);
  EXPECT_EQ(board.watchdog().triggers, 1u);
}

TEST(Tessin, CardIsFoundByItsIdsWithItsRangeAndItsRegistersReadBack) {
  sim::Machine m;
  ASSERT_TRUE(load(m, "TESSIN 0xe000 slot=3 irq=10\n"));
  auto cards = m.pci().find(0x6D2F, 0x0800);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0]->slot, 3u);
  ASSERT_EQ(cards[0]->resources.size(), 2u);
  EXPECT_EQ(cards[0]->resources[0].kind, sim::PciResource::Kind::Io);
  EXPECT_EQ(cards[0]->resources[0].base, 0xE000u);
  EXPECT_EQ(cards[0]->resources[0].length, 64u);
  EXPECT_EQ(cards[0]->resources[1].kind, sim::PciResource::Kind::Interrupt);
  EXPECT_EQ(cards[0]->resources[1].base, 10u);
  m.io().out8(0xE010, 0x42);
  EXPECT_EQ(m.io().in8(0xE010), 0x42);
  EXPECT_EQ(m.io().in8(0xE03E), 0); // watchdog not running
  m.io().out8(0xE03E, 4);
  EXPECT_EQ(m.io().in8(0xE03E), 4);
  EXPECT_EQ(m.io().in8(0xE040), 0xFF); // 64 bytes
}

} // namespace
