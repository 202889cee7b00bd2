// board_types.cpp - placeholder until the command table is written: all accepted.
#include "board_types.h"

namespace brd {

bool command_accepted(uint8_t, uint16_t) { return true; }

} // namespace brd
