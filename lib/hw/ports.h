// ports.h - the eight port primitives, the millisecond clock and sleep, the bit wait
// and the board lock. Every register of every board is reached through these.
#pragma once

#include "brdlib.h"
#include "platform/platform.h"

#include <cstdint>

namespace brd {

inline uint8_t PortRead8(uint32_t port) {
  return platform().in8(port);
}
inline uint16_t PortRead16(uint32_t port) {
  return platform().in16(port);
}
inline uint32_t PortRead32(uint32_t port) {
  return platform().in32(port);
}
inline void PortWrite8(uint32_t port, uint8_t value) {
  platform().out8(port, value);
}
inline void PortWrite16(uint32_t port, uint16_t value) {
  platform().out16(port, value);
}
inline void PortWrite32(uint32_t port, uint32_t value) {
  platform().out32(port, value);
}
/// `count` words from the one port.
inline void PortReadWords(uint32_t port, uint16_t *buffer, uint16_t count) {
  platform().ins16(port, buffer, count);
}
/// `count` words to the one port.
inline void PortWriteWords(uint32_t port, const uint16_t *buffer, uint16_t count) {
  platform().outs16(port, buffer, count);
}

void SleepMs(uint32_t ms);
/// Stores the clock at `out` (when given) and returns it.
uint32_t TimeMs(uint32_t *out);

/// Polls bit `bit` of the byte at `port` until it equals `value`; 0, 2 or 20.
BRDERROR WaitForBit(uint32_t port, uint8_t bit, uint8_t value, uint32_t timeout_ms);
/// The same poll without recording anything: true when the bit came to `value` in time.
/// For drivers that report a time-out with their own text.
bool PollBit(uint32_t port, uint8_t bit, uint8_t value, uint32_t timeout_ms);

/// Takes the board's lock. A failure is recorded as the last error but the result
/// is 0 unless the handle names no slot.
BRDERROR LockBoard(BRDHANDLE handle);
BRDERROR UnlockBoard(BRDHANDLE handle);

} // namespace brd
