// native_platform.cpp - the native platform's inert port transfers.
#include "native_platform.h"

#include <cstring>

namespace brd {

void NativePlatform::ins16(uint32_t, uint16_t *buffer, uint16_t count) {
  std::memset(buffer, 0, sizeof(uint16_t) * count);
}

} // namespace brd
