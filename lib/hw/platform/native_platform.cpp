// native_platform.cpp - the process clock and the native platform's inert port
// transfers.
#include "native_platform.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace brd {
namespace {
// Taken when the library is loaded; a platform made at each library open must not
// start the clock again.
const std::chrono::steady_clock::time_point g_origin = std::chrono::steady_clock::now();
} // namespace

uint32_t process_time_ms() {
  auto elapsed = std::chrono::steady_clock::now() - g_origin;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void process_sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void NativePlatform::ins16(uint32_t, uint16_t *buffer, uint16_t count) {
  std::memset(buffer, 0, sizeof(uint16_t) * count);
}

} // namespace brd
