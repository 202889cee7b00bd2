// platform_select.cpp - the platform the environment names, made at each library
// open and destroyed at the close.
#include "platform_select.h"

#include "hw/platform/native_platform.h"
#include "hw/platform/sim_platform.h"
#include "sim/machine_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace brd {
namespace {

// The platform this file put in use; only that one is taken out again. The library
// open and close, which alone call in here, do not run at once.
Platform *g_selected = nullptr;

bool is_set(const char *value) {
  return value && *value;
}

void refuse_driver(SimPlatform &sim) {
  sim.faults().driver_handle = 0;
}

// BRDLIB_SIM_CLOCK: real (the default) or virtual; nullopt for anything else.
std::optional<sim::Clock::Mode> clock_from_environment() {
  const char *name = std::getenv("BRDLIB_SIM_CLOCK");
  if (!is_set(name) || std::strcmp(name, "real") == 0) return sim::Clock::Mode::Real;
  if (std::strcmp(name, "virtual") == 0) return sim::Clock::Mode::Virtual;
  std::fprintf(stderr, "brdlib: BRDLIB_SIM_CLOCK=%s is neither virtual nor real\n", name);
  return std::nullopt;
}

// A machine file or clock that cannot be used leaves an empty machine whose driver is
// missing, so that brdInit fails as where no driver is installed.
std::unique_ptr<SimPlatform> sim_from_environment() {
  std::optional<sim::Clock::Mode> mode = clock_from_environment();
  auto machine = std::make_unique<sim::Machine>(mode.value_or(sim::Clock::Mode::Real));
  const char *path = std::getenv("BRDLIB_SIM_MACHINE");
  bool usable = mode && (!is_set(path) || sim::load_machine_file(path, *machine, stderr));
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

void select_platform() {
  if (installed_platform()) return;
  std::unique_ptr<Platform> made = platform_from_environment();
  g_selected = made.get();
  install_platform(std::move(made));
}

void release_selected_platform() {
  if (!g_selected) return;
  // A platform a test installed over ours since the open is the test's to remove.
  if (installed_platform() == g_selected) install_platform(nullptr);
  g_selected = nullptr;
}

} // namespace brd
