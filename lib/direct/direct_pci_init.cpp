// direct_pci_init.cpp - slot, PCI registration and resources of the PCI direct boards.
#include "direct_pci_init.h"

#include "boards/board_init.h"
#include "boards/descriptor.h"
#include "hw/driver.h"

#include <cstring>

namespace brd::direct {
namespace {

// The caller's block in its PCI layout.
static_assert(sizeof(BRDINITPARAMS) == sizeof(PciConfig));
PciConfig pci_layout(const BRDINITPARAMS *params) {
  PciConfig pci;
  std::memcpy(&pci, params, sizeof pci);
  return pci;
}
void store_pci_layout(BRDINITPARAMS *params, const PciConfig &pci) {
  std::memcpy(params, &pci, sizeof pci);
}

} // namespace

BRDERROR pci_register_board(const PciIds &defaults, BRDINITPARAMS *params, BoardInfo **board) {
  if (!params) return set_error(5, kNullArgument);
  BoardInfo *record = nullptr;
  if (BRDERROR error = reserve_slot(params, &record)) return error;

  PciConfig pci = pci_layout(params);
  if (pci.VendorId == 0) {
    pci.VendorId = defaults.vendor_id;
    pci.DeviceId = defaults.device_id;
    pci.IoRangeIndex = 0;
    store_pci_layout(params, pci);
  }
  record->Pci = pci;
  if (BRDERROR error = PciRegister(record, descriptor_of(pci.BoardType).io)) return error;
  reset_interrupt_state(record);

  pci = pci_layout(params);
  std::memcpy(pci.MemoryBase, record->Pci.MemoryBase, sizeof pci.MemoryBase);
  std::memcpy(pci.MemoryMapped, record->Pci.MemoryMapped, sizeof pci.MemoryMapped);
  std::memcpy(pci.IoBase, record->Pci.IoBase, sizeof pci.IoBase);
  std::memcpy(pci.Interrupt, record->Pci.Interrupt, sizeof pci.Interrupt);
  store_pci_layout(params, pci);

  record->Config.BoardType = record->Pci.BoardType;
  record->Config.Handle = record->Pci.Handle;
  record->Config.BaseAddress = static_cast<uint16_t>(record->Pci.IoBase[0]);
  record->Config.IntLevel = static_cast<uint8_t>(record->Pci.Interrupt[0]);
  *board = record;
  return 0;
}

} // namespace brd::direct
