// select.cpp - which platform runs: the one a test installed, or the one the
// environment names (BRDLIB_PLATFORM=native, the default, or sim, with the boards of
// BRDLIB_SIM_MACHINE and the port trace of BRDLIB_SIM_TRACE=1).
#include "native_platform.h"
#include "platform.h"
#include "sim_platform.h"

#include "sim/machine_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace brd {
namespace detail {

Platform *g_platform = nullptr;

namespace {
std::unique_ptr<Platform> g_owned;
std::mutex g_select_mutex;

bool is_set(const char *value) {
  return value && *value;
}

void refuse_driver(SimPlatform &sim) {
  sim.faults().driver_handle = 0;
}

// A machine file that cannot be used leaves an empty machine whose driver is missing,
// so that brdInit fails as where no driver is installed.
std::unique_ptr<SimPlatform> sim_from_environment() {
  auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Real);
  const char *path = std::getenv("BRDLIB_SIM_MACHINE");
  bool usable = !is_set(path) || sim::load_machine_file(path, *machine, stderr);
  if (!usable) machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Real);
  auto sim = std::make_unique<SimPlatform>(std::move(machine));
  if (!usable) refuse_driver(*sim);
  const char *trace = std::getenv("BRDLIB_SIM_TRACE");
  if (trace && std::strcmp(trace, "1") == 0) sim->enable_trace(stderr);
  return sim;
}

std::unique_ptr<Platform> platform_from_environment() {
  const char *name = std::getenv("BRDLIB_PLATFORM");
  if (!is_set(name) || std::strcmp(name, "native") == 0) return std::make_unique<NativePlatform>();
  if (std::strcmp(name, "sim") == 0) return sim_from_environment();
  // A misspelt name must not reach real ports: no driver, no board.
  std::fprintf(stderr, "brdlib: BRDLIB_PLATFORM=%s is neither native nor sim\n", name);
  auto sim = std::make_unique<SimPlatform>(std::make_unique<sim::Machine>(sim::Clock::Mode::Real));
  refuse_driver(*sim);
  return sim;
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
