// board_types.h - every board type code with its macro names, and the commands each
// type's router accepts.
#pragma once

#include <cstdint>

namespace brd {

/// True when the router of `type` accepts command `code` (init and free included).
bool command_accepted(uint8_t type, uint16_t code);

} // namespace brd
