// routers.h - the table from board type code to command router. It is derived from the
// board descriptors; tests install recording routers in it.
#pragma once

#include "board_types.h"
#include "brdlib.h"

#include <cstdint>

namespace brd {

/// A board type's command router: switches on the command code.
using Router = BRDERROR (*)(uint16_t handle, uint16_t code, void *record);

RouterKind router_kind(uint8_t type);
/// The router of a routed type, else null: the one router every described type shares,
/// over its descriptor's command table (a type whose module is still to come answers
/// every command, its init too, with 4).
Router router_for(uint8_t type);
/// Replaces the router of `type` (making it routed when `router` is not null, or
/// restoring the described one when it is null); returns the previous router.
Router set_router(uint8_t type, Router router);

} // namespace brd
