// board_list.h - the one list of board descriptors, as the rest of the library sees it:
// the descriptor of a type, and the descriptors by name (each module's file defines its
// own; declaring them here gives the definitions their external linkage).
#pragma once

#include "descriptor.h"

namespace brd {

#define BOARD(name) extern const BoardDescriptor name;
#include "board_list.inc"
#undef BOARD

} // namespace brd
