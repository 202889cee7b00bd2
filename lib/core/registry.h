// registry.h - the 16 board records and slot allocation.
#pragma once

#include "board_info.h"

namespace brd {

/// Value of allocate_slot when all slots are taken.
inline constexpr uint16_t kNoSlot = 0xFFFF;

/// Slot `handle`, or null above 15 (whether or not a board is in it).
BoardInfo *board_info(uint16_t handle);

// Allocation, the end of a reservation, the release of a slot and the clears are
// serialised by the registry's own lock, so that concurrent initialisations never
// share a slot. InUse is written with release and read with acquire ordering: a
// thread that sees a board in use sees the record its initialisation filled.

/// Reserves the lowest slot whose InUse and Reserved are both 0; kNoSlot if none.
uint16_t allocate_slot();

/// Zero-fills every slot (library open).
void clear_registry();

/// Zero-fills one record.
void clear_slot(BoardInfo *board);

/// Zero-fills the record of a slot that an initialisation has reserved: it stays
/// reserved, so no other initialisation can take it meanwhile.
void clear_reserved_slot(BoardInfo *board);

/// True while a board is initialised in the slot.
bool slot_in_use(const BoardInfo *board);
/// Whether the slot holds a board whose initialisation finished and left it reserved
/// without InUse (a direct board the generic API does not take): its interrupt
/// operations' events are still its own. False while the initialisation is under way.
bool slot_registered(const BoardInfo *board);
/// The last step of such an initialisation; the slot's next release or clear undoes it.
void mark_registered(BoardInfo *board);

/// The last step of a successful initialisation.
void mark_in_use(BoardInfo *board);

/// Clears the slot's Reserved flag once its initialisation command has returned. A
/// slot that another thread's initialisation reserved and is still filling keeps it
/// (a failed initialisation names in its block whatever slot the caller left there).
void end_reservation(BoardInfo *board);

/// The board in the slot is being released: InUse becomes 0 while the slot stays
/// reserved by this thread, so that no command finds the board in use once its driver
/// context is gone and no initialisation takes the slot before release_slot. Nothing
/// for a slot that is not in use.
void close_slot(BoardInfo *board);

/// Frees the slot: InUse and Reserved become 0 (board release, library close).
void release_slot(BoardInfo *board);

/// Handle of a record that lives in the registry.
uint16_t handle_of(const BoardInfo *board);

} // namespace brd
