// direct_pci_init.h - the first steps of every PCI direct board's initialisation: slot,
// registration of the card found by its IDs and slot selector, its resources. The
// boards decode one flat 256-byte I/O range (register n at BaseAddress + n), so
// read_reg and write_reg of direct_board.h reach every register without a page.
#pragma once

#include "direct_board.h"

namespace brd::direct {

/// The IDs a board's initialisation writes into the caller's block when its vendor ID
/// is 0 (the I/O range index then becomes 0 as well).
struct PciIds {
  uint16_t vendor_id;
  uint16_t device_id;
};

/// Reserves the lowest free slot (15, "MAXIMUM NUMBER OF BOARDS REACHED"), names it in
/// the block's Handle and zero-fills its record; takes `defaults` when the block's
/// vendor ID is 0; copies the whole PCI block into the record and registers the card
/// under the block's BoardType with that type's resources (routine, data queues).
/// Then clears the callbacks and transfer counts of the twelve interrupt operations,
/// copies the card's memory, I/O and interrupt resources back into the block, and
/// takes BaseAddress and IntLevel from the first I/O range and interrupt.
///
/// A failure returns its error with the slot kept reserved: the caller releases it
/// with the board's ...FreeBoard. On success `*board` is the record, InUse still 0:
/// the board's identification check comes next.
BRDERROR pci_register_board(const PciIds &defaults, BRDINITPARAMS *params, BoardInfo **board);

} // namespace brd::direct
