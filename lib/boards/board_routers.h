// board_routers.h - the routers of the generic-API board modules; the router table
// takes them at start-up.
#pragma once

#include "frame/routers.h"

#include <cstdint>
#include <span>

namespace brd {

struct BoardRoute {
  uint8_t type;
  Router router;
};

/// One entry per board type with a module here (constant data, usable at start-up).
std::span<const BoardRoute> board_routes();

} // namespace brd
