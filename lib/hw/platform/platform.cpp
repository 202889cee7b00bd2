// platform.cpp - the platform in use: the one installed (by a test, or by the library
// open from the environment), else the closed platform, which reaches nothing.
#include "platform.h"

#include "inert_platform.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace brd {
namespace {
// Taken when the library is loaded; a platform made at each library open must not
// start the clock again.
const std::chrono::steady_clock::time_point g_origin = std::chrono::steady_clock::now();

std::mutex g_install_mutex; // serialises installers; readers go by the atomic alone
std::unique_ptr<Platform> g_owned;

} // namespace

uint32_t process_time_ms() {
  auto elapsed = std::chrono::steady_clock::now() - g_origin;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void process_sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
