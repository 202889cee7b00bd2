// registry.h - the 16 board records and slot allocation.
#pragma once

#include "board_info.h"

namespace brd {

/// Value of allocate_slot when all slots are taken.
inline constexpr uint16_t kNoSlot = 0xFFFF;

/// Slot `handle`, or null above 15 (whether or not a board is in it).
BoardInfo *board_info(uint16_t handle);

/// Reserves the lowest slot whose InUse and Reserved are both 0; kNoSlot if none.
uint16_t allocate_slot();

/// Zero-fills every slot (library open).
void clear_registry();

/// Zero-fills one record (start of an initialisation).
void clear_slot(BoardInfo *board);

/// Handle of a record that lives in the registry.
uint16_t handle_of(const BoardInfo *board);

} // namespace brd
