// routers.cpp - board type code to router: the modules' routers over the built-in
// treatment of each type (routed, driven by the direct API, or no router at all).
#include "routers.h"

#include "errors.h"

#include <array>

namespace brd {
namespace {

// A routed type whose module is not built yet refuses every command, its init too.
BRDERROR not_yet_supported(uint16_t, uint16_t, void *) {
  return refuse_command();
}

// Both tables are zero, hence constant-initialised: modules may register from their
// static initialisers in any order.
constinit std::array<Router, 256> g_module{};  // registered by the board modules
constinit std::array<Router, 256> g_current{}; // in use: a module's, or a test's

} // namespace

BRDERROR refuse_command() {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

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

bool register_module_router(uint8_t type, Router router) {
  g_module[type] = router;
  g_current[type] = router;
  return true;
}

} // namespace brd
