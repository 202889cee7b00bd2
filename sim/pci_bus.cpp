// pci_bus.cpp - finding the simulated PCI cards.
#include "pci_bus.h"

namespace sim {

// The pointers lead into cards_, so a later add_card may reallocate the vector and leave them
// dangling. No match gives an empty vector.
std::vector<const PciCard *> PciBus::find(uint16_t vendor_id, uint16_t device_id) const {
  std::vector<const PciCard *> found;
  for (const PciCard &card : cards_)
    if (card.vendor_id == vendor_id && card.device_id == device_id) found.push_back(&card);
  return found;
}

const PciCard *PciBus::at(uint32_t bus, uint32_t slot, uint32_t function) const {
  // If two cards share a place, the first added wins.
  for (const PciCard &card : cards_)
    if (card.bus == bus && card.slot == slot && card.function == function) return &card;
  return nullptr;
}

} // namespace sim
