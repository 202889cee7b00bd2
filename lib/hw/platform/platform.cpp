// platform.cpp - the platform in use: the one installed (by a test, or by the library
// open from the environment), else the closed platform, which reaches nothing.
#include "platform.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace brd {
namespace {
// Taken when the library is loaded; a platform made at each library open must not
// start the clock again.
const std::chrono::steady_clock::time_point g_origin = std::chrono::steady_clock::now();

// The library is closed: no port is touched and there is no driver, as when a
// transfer cannot be performed. Only the clock and sleep work.
class ClosedPlatform final : public Platform {
public:
  uint8_t in8(uint32_t) override { return 0; }
  uint16_t in16(uint32_t) override { return 0; }
  uint32_t in32(uint32_t) override { return 0; }
  void out8(uint32_t, uint8_t) override {}
  void out16(uint32_t, uint16_t) override {}
  void out32(uint32_t, uint32_t) override {}
  void ins16(uint32_t, uint16_t *buffer, uint16_t count) override {
    std::memset(buffer, 0, sizeof(uint16_t) * count);
  }
  void outs16(uint32_t, const uint16_t *, uint16_t) override {}

  uint32_t time_ms() override { return process_time_ms(); }
  void sleep_ms(uint32_t ms) override { process_sleep_ms(ms); }

  uint32_t driver_open() override { return 0; }
  bool driver_version(uint32_t, uint32_t *) override { return false; }
  void driver_close(uint32_t) override {}
  uint32_t plugin_open(const char *) override { return 0; }
  uint32_t plugin_call(uint32_t, uint32_t, void *) override { return 1; }
  void plugin_close(uint32_t) override {}
  void *shared_address(uint32_t) override { return nullptr; }
  uint32_t register_card(CardResources &) override { return 0; }
  void unregister_card(uint32_t) override {}
  void pci_scan(uint16_t, uint16_t, PciScan *found) override { found->count = 0; }
  bool pci_resources(const PciLocation &, CardResources *) override { return false; }
  bool int_enable(IntEnableState &) override { return false; }
  bool int_disable(IntEnableState &) override { return false; }
};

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

namespace detail {

std::atomic<Platform *> g_platform{nullptr};

Platform &closed_platform() {
  // Never destroyed: a thread still running at exit may reach it.
  static Platform *closed = new ClosedPlatform;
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
