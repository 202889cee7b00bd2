// pci_bus.h - the simulated machine's PCI bus: cards found by vendor and device ID,
// each at a bus, slot (device) and function with its I/O ranges, memory ranges and
// interrupt. A card's registers are a device model attached to the I/O space as usual.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct PciResource {
  enum class Kind : uint8_t { Io, Memory, Interrupt };
  Kind kind = Kind::Io;
  uint32_t base = 0;   // port or physical address; for an interrupt, the line number
  uint32_t length = 0; // bytes of a range
};

struct PciCard {
  uint16_t vendor_id = 0;
  uint16_t device_id = 0;
  uint32_t bus = 0;
  uint32_t slot = 0; // the device number
  uint32_t function = 0;
  std::vector<PciResource> resources;
};

/// A card of one I/O range and, when `irq` is 0 or more, an interrupt line.
inline PciCard io_card(uint16_t vendor_id, uint16_t device_id, uint32_t slot, uint32_t base,
                       uint32_t length, int irq) {
  PciCard card;
  card.vendor_id = vendor_id;
  card.device_id = device_id;
  card.slot = slot;
  card.resources = {{PciResource::Kind::Io, base, length}};
  if (irq >= 0)
    card.resources.push_back({PciResource::Kind::Interrupt, static_cast<uint32_t>(irq), 0});
  return card;
}

class PciBus {
public:
  /// Adds a card; cards are found in the order they were added.
  void add_card(PciCard card) { cards_.push_back(std::move(card)); }
  /// Every card with these IDs, in bus order.
  std::vector<const PciCard *> find(uint16_t vendor_id, uint16_t device_id) const;
  /// The card at this place, or null.
  const PciCard *at(uint32_t bus, uint32_t slot, uint32_t function) const;
  const std::vector<PciCard> &cards() const { return cards_; }

private:
  std::vector<PciCard> cards_;
};

} // namespace sim
