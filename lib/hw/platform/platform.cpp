// platform.cpp - the platform in use: the one installed (by a test, or by the library
// open from the environment), else the closed platform, which reaches nothing.
#include "platform.h"

#include "inert_platform.h"
#include "platform_wake.h"

#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <ctime>
#include <mutex>

namespace brd {
namespace {
// Taken when the library is loaded; a platform made at each library open must not
// start the clock again.
const uint64_t g_origin_ns = monotonic_ns();

std::mutex g_install_mutex; // serialises installers; readers go by the atomic alone
std::unique_ptr<Platform> g_owned;

} // namespace

// CLOCK_MONOTONIC: wall time that no clock setting moves.
uint32_t process_time_ms() {
  return static_cast<uint32_t>((monotonic_ns() - g_origin_ns) / 1000000u);
}

// To an absolute deadline, so that a signal handled on the way does not lengthen it.
void process_sleep_ms(uint32_t ms) {
  uint64_t until = monotonic_ns() + uint64_t{ms} * 1000000u;
  timespec t{};
  t.tv_sec = static_cast<time_t>(until / 1000000000u);
  t.tv_nsec = static_cast<long>(until % 1000000000u);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

std::string configured_serial_device() {
  const char *named = std::getenv("BRDLIB_SERIAL_PORT");
  return named ? named : "";
}

std::string Platform::serial_device() {
  std::string named = configured_serial_device();
  return named.empty() ? "/dev/ttyS3" : named;
}

namespace detail {

std::atomic<Platform *> g_platform{nullptr};

Platform &closed_platform() {
  // Never destroyed: a thread still running at exit may reach it.
  static Platform *closed = new InertPlatform; // the library is closed: nothing is reached
  return *closed;
}

} // namespace detail

Platform *installed_platform() {
  return detail::g_platform.load(std::memory_order_acquire);
}

void install_platform(std::unique_ptr<Platform> platform) {
  std::unique_ptr<Platform> replaced;
  {
    std::lock_guard lock(g_install_mutex);
    replaced = std::move(g_owned);
    g_owned = std::move(platform);
    detail::g_platform.store(g_owned.get(), std::memory_order_release);
  }
  // `replaced` goes here, once no new call can reach it.
}

} // namespace brd
