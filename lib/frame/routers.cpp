// routers.cpp - board type code to router: every routed type's descriptor behind one
// router function per code, and what tests put in their place.
#include "routers.h"

#include "boards/board_list.h"

#include <array>
#include <atomic>
#include <utility>

namespace brd {
namespace {

template <uint8_t Type> BRDERROR described_router(uint16_t handle, uint16_t code, void *record) {
  return route(descriptor_of(Type), handle, code, record);
}

template <std::size_t... Types>
constexpr std::array<Router, 256> described_routers(std::index_sequence<Types...>) {
  return {described_router<static_cast<uint8_t>(Types)>...};
}
constexpr std::array<Router, 256> kDescribed = described_routers(std::make_index_sequence<256>{});

std::array<std::atomic<Router>, 256> g_installed{}; // a test's router, or null

} // namespace

RouterKind router_kind(uint8_t type) {
  return g_installed[type].load(std::memory_order_acquire) ? RouterKind::Routed
                                                           : board_type_kind(type);
}

Router router_for(uint8_t type) {
  if (Router router = g_installed[type].load(std::memory_order_acquire)) return router;
  return board_type_kind(type) == RouterKind::Routed ? kDescribed[type] : nullptr;
}

Router set_router(uint8_t type, Router router) {
  Router previous = router_for(type);
  g_installed[type].store(router, std::memory_order_release);
  return previous;
}

} // namespace brd
