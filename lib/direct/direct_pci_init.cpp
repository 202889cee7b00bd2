// direct_pci_init.cpp - slot, PCI registration and resources of the PCI direct boards.
#include "direct_pci_init.h"

#include "boards/board_init.h"
#include "boards/descriptor.h"
#include "hw/driver.h"

namespace brd::direct {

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
  return_pci_resources(record, params);
  *board = record; // BoardType and Handle came from the block with the registration
  return 0;
}

} // namespace brd::direct
