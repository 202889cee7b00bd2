// irq_pci_test.cpp - the simulated machine's interrupt lines and PCI bus.
#include "sim/machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IrqLines, LevelAndRisingEdgesOnlyReachTheListener) {
  sim::Machine m;
  // The listener captures nothing, so it can only reach static storage. That storage outlives the
  // test, hence the clear() before use when the test is repeated in one process.
  static std::vector<int> heard;
  heard.clear();
  m.irq().set_listener([](void *, int line) { heard.push_back(line); }, nullptr);
  sim::IrqLine &line = m.irq_line(5);
  line.raise();
  line.raise(); // still high: no edge
  EXPECT_TRUE(line.asserted());
  line.lower();
  EXPECT_FALSE(line.asserted());
  line.set(true);
  // The first raise() and the set(true) after lower() count; the raise() on a high line does not.
  EXPECT_EQ(line.edges(), 2u);
  EXPECT_EQ(heard, (std::vector<int>{5, 5}));
  m.irq_line(99).raise(); // no such line: never heard
  EXPECT_EQ(heard.size(), 2u);
}

TEST(PciBus, FindsCardsByIdInBusOrderAndByPlace) {
  sim::Machine m;
  m.pci().add_card({0x494F, 0x0C50, 0, 3, 0, {}});
  m.pci().add_card({0x494F, 0x0C51, 0, 4, 0, {}});
  m.pci().add_card({0x494F, 0x0C50, 1, 2, 1, {}});
  // Both ids must match, which leaves out the card in slot 4.
  auto found = m.pci().find(0x494F, 0x0C50);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->slot, 3u);
  EXPECT_EQ(found[1]->bus, 1u);
  EXPECT_EQ(m.pci().at(1, 2, 1), found[1]);
  // Same bus and slot, but the card there is function 1.
  EXPECT_EQ(m.pci().at(1, 2, 0), nullptr);
  EXPECT_TRUE(m.pci().find(0x1234, 0x0C50).empty());
}

} // namespace
