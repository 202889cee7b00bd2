// board_types.h - every board type code with its macro names, how the dispatcher
// treats the type, and the commands each type accepts, as its descriptor gives them.
#pragma once

#include "boards/descriptor.h"

#include <cstdint>

namespace brd {

/// The described treatment of `type`; every code without a descriptor is None.
RouterKind board_type_kind(uint8_t type);

/// True when the router of `type` accepts command `code` (init and free included).
/// Types without a router accept nothing.
bool command_accepted(uint8_t type, uint16_t code);

/// Code of a macro name such as "BRD_KORMAN", compared without regard to the case of
/// the letters a to z; kUnknownBoardMacro when no name matches.
inline constexpr uint8_t kUnknownBoardMacro = 254;
uint8_t board_macro_code(const char *name);

} // namespace brd
