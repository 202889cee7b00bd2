// board_routers.h - the routers of the generic-API board modules; each is registered
// in the router table at start-up (register_module_router).
#pragma once

#include "frame/routers.h"

#include <cstdint>
#include <span>

namespace brd {

struct BoardRoute {
  uint8_t type;
  Router router;
};

/// One entry per board type with a module here.
std::span<const BoardRoute> board_routes();

} // namespace brd
