// routers.cpp - board type code to router: which types are routed, which are driven
// by the direct API (no-op here) and which have no router at all.
#include "routers.h"

#include "errors.h"

#include <array>

namespace brd {
namespace {

// A routed type whose module is not built yet refuses every command, its init too.
BRDERROR not_yet_supported(uint16_t, uint16_t, void *) {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

struct Entry {
  RouterKind kind = RouterKind::None;
  Router router = nullptr;
};

std::array<Entry, 256> builtin_table() {
  std::array<Entry, 256> table{};
  static const uint8_t routed[] = {1,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                   31, 32, 33, 34, 35, 36, 37, 39, 40, 42, 43, 126, 127};
  for (uint8_t type : routed) table[type] = {RouterKind::Routed, not_yet_supported};
  for (uint8_t type : {38, 41, 44, 45}) table[type] = {RouterKind::NoOp, nullptr};
  return table;
}

const std::array<Entry, 256> kBuiltin = builtin_table();
std::array<Entry, 256> g_table = kBuiltin;

} // namespace

RouterKind router_kind(uint8_t type) { return g_table[type].kind; }

Router router_for(uint8_t type) {
  return g_table[type].kind == RouterKind::Routed ? g_table[type].router : nullptr;
}

Router set_router(uint8_t type, Router router) {
  Router previous = g_table[type].router;
  g_table[type] = router ? Entry{RouterKind::Routed, router} : kBuiltin[type];
  return previous;
}

} // namespace brd
