// dispatcher.h - the one way every generic command reaches a board: registry lookup,
// board lock, the router of the board's type.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// Runs command `code` with `record` on board `handle` (or, for the init commands,
/// on the type named in the record) and returns the router's result.
BRDERROR Dispatch(uint16_t handle, uint16_t code, void *record);

} // namespace brd
