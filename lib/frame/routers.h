// routers.h - the table from board type code to command router. It is data: tests
// install recording routers in it.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// A board type's command router: switches on the command code.
using Router = BRDERROR (*)(uint16_t handle, uint16_t code, void *record);

/// How the dispatcher treats a board type.
enum class RouterKind : uint8_t {
  None,   // no router: every command fails with 14
  NoOp,   // driven by the direct API: every generic command answers 0
  Routed, // has a router
};

RouterKind router_kind(uint8_t type);
/// The router of a routed type, else null.
Router router_for(uint8_t type);
/// Replaces the router of `type` (making it routed when `router` is not null, or
/// restoring the built-in entry when it is null); returns the previous router.
Router set_router(uint8_t type, Router router);

} // namespace brd
