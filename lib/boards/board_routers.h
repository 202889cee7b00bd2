// board_routers.h - the routers of the generic-API board modules, for the router table.
//
// The built-in router table takes every entry of board_routes() as a routed type:
//   for (const BoardRoute &route : board_routes())
//     table[route.type] = {RouterKind::Routed, route.router};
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

/// Installs every board_routes() entry with set_router.
void install_board_routers();

} // namespace brd
