// native_platform.cpp - the native platform's clock and its inert port transfers.
#include "native_platform.h"

#include <cstring>
#include <thread>

namespace brd {

NativePlatform::NativePlatform() : origin_(std::chrono::steady_clock::now()) {}

void NativePlatform::ins16(uint32_t, uint16_t *buffer, uint16_t count) {
  std::memset(buffer, 0, sizeof(uint16_t) * count);
}

uint32_t NativePlatform::time_ms() {
  auto elapsed = std::chrono::steady_clock::now() - origin_;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void NativePlatform::sleep_ms(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace brd
