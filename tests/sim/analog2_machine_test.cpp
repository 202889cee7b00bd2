// analog2_machine_test.cpp - the machine-file lines of HOLTAN and VORINHEX: their keys,
// the PCI cards they put on the bus, and the values refused.
#include "sim/machine.h"
#include "sim/machine_file.h"
#include "sim/pci_bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Loads `text`; what was reported on the error stream.
std::string load(const char *text, sim::Machine &machine, bool *ok) {
  std::FILE *errors = std::tmpfile();
  *ok = sim::load_machine_text(text, "boards.machine", machine, errors);
  std::string out;
  std::rewind(errors);
  for (int ch; (ch = std::fgetc(errors)) != EOF;)
    out += static_cast<char>(ch);
  std::fclose(errors);
  return out;
}

TEST(Analog2Machine, LinesPutTheirCardsOnTheBus) {
  sim::Machine machine;
  bool ok = false;
  EXPECT_EQ(load("HOLTAN 0xE000 irq=9 slot=2 ain7=-1.5 din2=0x1F id=0x0C ad=1 da=0\n"
                 "VORINHEX 0x300 irq=5 dacs=2\n"
                 "VORINHEX 0xE100 irq=10 slot=4 dacs=1\n",
                 machine, &ok),
            "");
  EXPECT_TRUE(ok);
  ASSERT_EQ(machine.pci().find(0x2E91, 0x0C00).size(), 1u);
  const sim::PciCard &holtan = *machine.pci().find(0x2E91, 0x0C00)[0];
  EXPECT_EQ(holtan.slot, 2u);
  ASSERT_EQ(holtan.resources.size(), 2u);
  EXPECT_EQ(holtan.resources[0].base, 0xE000u);
  EXPECT_EQ(holtan.resources[0].length, 256u);
  EXPECT_EQ(holtan.resources[1].base, 9u);
  // The ISA VORINHEX has no card; the one with a slot has.
  ASSERT_EQ(machine.pci().find(0x6D2F, 0x0A00).size(), 1u);
  EXPECT_EQ(machine.pci().find(0x6D2F, 0x0A00)[0]->slot, 4u);
  // Chip count in page 15 register 2, bits 2-7.
  machine.io().out8(0x30F, 15);
  EXPECT_EQ(machine.io().in8(0x302), 2u << 2);
  // HOLTAN presence and identification.
  EXPECT_EQ(machine.io().in8(0xE000 + 121), 12u);
  EXPECT_EQ(machine.io().in8(0xE000 + 240), 0x08u);
  EXPECT_EQ(machine.io().in8(0xE000 + 242), 0u);
  EXPECT_EQ(machine.io().in8(0xE000 + 34), 0x1Fu); // lines 16-20 in
}

TEST(Analog2Machine, BadValuesAreRefused) {
  const char *const lines[] = {"VORINHEX 0x300 dacs=0\n", "VORINHEX 0x300 dacs=5\n",
                               "VORINHEX 0x300 ad=1\n",   "HOLTAN 0xE000 ain8=1\n",
                               "HOLTAN 0xE000 din3=1\n",  "HOLTAN 0xE000 dacs=2\n",
                               "TAVOR 0x300 dacs=2\n"};
  for (const char *line : lines) {
    sim::Machine machine;
    bool ok = true;
    std::string out = load(line, machine, &ok);
    EXPECT_FALSE(ok) << line;
    EXPECT_NE(out.find("boards.machine:1:"), std::string::npos) << line << out;
  }
}

} // namespace
