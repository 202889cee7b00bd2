// pci_card.h - a card on the simulated PCI bus, and the initialisation block in its PCI
// layout that names it.
#pragma once

#include "brdlib.h"
#include "sim/machine.h"

#include <cstring>

namespace brdtest {

struct PciCardSpec {
  uint16_t vendor = 0x6D2F;
  uint16_t device = 0x0800;
  uint32_t slot = 4;
  uint32_t io = 0xE000; // the first I/O range
  uint32_t io_length = 64;
  uint32_t second_io = 0; // a second I/O range of 16 bytes; 0: none
  uint32_t memory = 0;    // a memory range of 4 KiB before the I/O ranges; 0: none
  int irq = 11;           // -1: no interrupt
};

inline void add_pci_card(sim::Machine &machine, const PciCardSpec &spec) {
  using Kind = sim::PciResource::Kind;
  sim::PciCard card;
  card.vendor_id = spec.vendor;
  card.device_id = spec.device;
  card.slot = spec.slot;
  if (spec.memory) card.resources.push_back({Kind::Memory, spec.memory, 0x1000});
  card.resources.push_back({Kind::Io, spec.io, spec.io_length});
  if (spec.second_io) card.resources.push_back({Kind::Io, spec.second_io, 16});
  if (spec.irq >= 0)
    card.resources.push_back({Kind::Interrupt, static_cast<uint32_t>(spec.irq), 0});
  machine.pci().add_card(card);
}

/// A block naming the card in `slot`; a vendor of 0 asks for the board's defaults. Its
/// Handle names no slot yet.
inline BRDINITPARAMS pci_block(uint8_t slot, uint16_t vendor = 0, uint16_t device = 0,
                               uint8_t io_range = 0) {
  BRDPCIINITPARAMS pci;
  std::memset(&pci, 0, sizeof pci);
  pci.Handle = 0xFFFF;
  pci.SlotSelector = slot;
  pci.VendorId = vendor;
  pci.DeviceId = device;
  pci.IoRangeIndex = io_range;
  BRDINITPARAMS block;
  static_assert(sizeof block == sizeof pci);
  std::memcpy(&block, &pci, sizeof block);
  return block;
}

/// The block read in its PCI layout.
inline BRDPCIINITPARAMS pci_view(const BRDINITPARAMS &block) {
  BRDPCIINITPARAMS pci;
  std::memcpy(&pci, &block, sizeof pci);
  return pci;
}

} // namespace brdtest
