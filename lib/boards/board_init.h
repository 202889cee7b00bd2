// board_init.h - the initialisation shared by the generic-API board modules, and the
// register probes their detections are made of.
#pragma once

#include "module.h"

#include "hw/board_resources.h"

namespace brd {

/// Initialises a board of `module` from the caller's block, registering it with
/// `resources`; writes the new slot into the block's Handle as soon as there is one.
BRDERROR init_board(const BoardModule &module, const BoardResources &resources,
                    BRDINITPARAMS *params);

/// Initialises a board of `module` found on the PCI bus by the IDs and slot selector of
/// the caller's block, read in its PCI layout (a vendor ID of 0 takes the board's
/// defaults, written into the block first). The card's resources are written back into
/// the block; the first I/O range and interrupt become BaseAddress and IntLevel.
BRDERROR init_pci_board(const BoardModule &module, const BoardResources &resources,
                        BRDINITPARAMS *params);

/// The caller's block read and written in its PCI layout.
PciConfig pci_layout(const BRDINITPARAMS *params);
void store_pci_layout(BRDINITPARAMS *params, const PciConfig &pci);
/// After a PCI registration: the card's memory, I/O and interrupt resources go back
/// into the caller's block, and the board is reached at its first I/O range and
/// interrupt (BaseAddress, IntLevel).
void return_pci_resources(BoardInfo *board, BRDINITPARAMS *params);

/// Reserves the lowest free slot for an initialisation, names it in the block's Handle
/// and zero-fills its record, which stays reserved (15 when every slot is taken).
BRDERROR reserve_slot(BRDINITPARAMS *params, BoardInfo **board);

/// Writes `value` to `write_offset`; passes when the byte at `read_offset`, masked,
/// equals `expect`.
struct Probe {
  uint8_t write_offset;
  uint8_t value;
  uint8_t read_offset;
  uint8_t mask;
  uint8_t expect;
};
bool probe(const BoardInfo *board, const Probe &p);
/// Write-and-read-back of one byte.
constexpr Probe echo(uint8_t offset, uint8_t value) {
  return {offset, value, offset, 0xFF, value};
}

/// The analog core's detection: keeps the byte at `offset`, writes 0x0A, and passes
/// when the low nibble reads back 0x0A, in which case the kept byte is written back.
bool probe_nibble(const BoardInfo *board, uint8_t offset);

/// Leaves the hooks in the record; no channel range set yet (199).
void install_hooks(BoardInfo *board, const HookSet &hooks);

/// No interrupt operation, no callback: IntActive, ActiveInts and each operation's
/// Transfers, TotalTransfers, UserFunc and UserMode cleared.
void reset_interrupt_state(BoardInfo *board);

} // namespace brd
