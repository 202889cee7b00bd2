// routers.cpp - board type code to router: the board modules' routers over the
// built-in treatment of each type (routed, driven by the direct API, or none).
#include "routers.h"

#include "core/errors.h"

#include "boards/board_routers.h"
#include "boards/raw_board.h"

#include <array>

namespace brd {
namespace {

// A routed type whose module is not built yet refuses every command, its init too.
BRDERROR not_yet_supported(uint16_t, uint16_t, void *) {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

std::array<Router, 256> module_routers() {
  std::array<Router, 256> table{};
  for (const BoardRoute &route : board_routes())
    table[route.type] = route.router;
  table[BRDTYPE_RAW] = module_router<kRawBoard>;
  return table;
}

// The modules' routes are constant data, so they can be read here at start-up.
const std::array<Router, 256> g_module = module_routers();
std::array<Router, 256> g_current = g_module; // a module's router, or a test's

} // namespace

RouterKind router_kind(uint8_t type) {
  return g_current[type] ? RouterKind::Routed : board_type_kind(type);
}

Router router_for(uint8_t type) {
  if (Router router = g_current[type]) return router;
  return board_type_kind(type) == RouterKind::Routed ? not_yet_supported : nullptr;
}

Router set_router(uint8_t type, Router router) {
  Router previous = router_for(type);
  g_current[type] = router ? router : g_module[type];
  return previous;
}

} // namespace brd
