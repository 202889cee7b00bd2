// select.cpp - which platform runs: the one a test installed, or the one the
// environment names (BRDLIB_PLATFORM=native, the default, or sim).
#include "native_platform.h"
#include "platform.h"
#include "sim_platform.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace brd {
namespace detail {

Platform *g_platform = nullptr;

namespace {
std::unique_ptr<Platform> g_owned;
std::mutex g_select_mutex;

std::unique_ptr<Platform> platform_from_environment() {
  const char *name = std::getenv("BRDLIB_PLATFORM");
  if (name && std::strcmp(name, "sim") == 0) {
    auto sim = std::make_unique<SimPlatform>(std::make_unique<sim::Machine>(sim::Clock::Mode::Real));
    const char *trace = std::getenv("BRDLIB_SIM_TRACE");
    if (trace && std::strcmp(trace, "1") == 0) sim->enable_trace(stderr);
    return sim;
  }
  return std::make_unique<NativePlatform>();
}
} // namespace

Platform &make_default_platform() {
  std::lock_guard lock(g_select_mutex);
  if (!g_platform) {
    g_owned = platform_from_environment();
    g_platform = g_owned.get();
  }
  return *g_platform;
}

} // namespace detail

void install_platform(std::unique_ptr<Platform> platform) {
  std::lock_guard lock(detail::g_select_mutex);
  detail::g_owned = std::move(platform);
  detail::g_platform = detail::g_owned.get();
}

} // namespace brd
