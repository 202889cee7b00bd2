// two_timer_watchdog.cpp - the two-timer watchdog: the first timer behind an index and
// a data register, the second at ports of its own.
#include "two_timer_watchdog.h"

#include "hw/ports.h"

namespace brd {
namespace {

constexpr uint32_t kIndex = 0x22;         // first timer: register number
constexpr uint32_t kData = 0x23;          // first timer: register value
constexpr uint32_t kSecondControl = 0x68; // second timer: control
constexpr uint8_t kUnlock = 0x13;         // index register: 0xC5 unlocks, 0 locks
constexpr uint8_t kFirstControl = 0x37;
constexpr uint8_t kTimerOff = 0xBF;

void write_indexed(uint8_t reg, uint8_t value) {
  PortWrite8(kIndex, reg);
  PortWrite8(kData, value);
}

} // namespace

void two_timer_watchdog_disable() {
  write_indexed(kUnlock, 0xC5);
  write_indexed(kFirstControl, kTimerOff);
  write_indexed(kUnlock, 0);
  PortWrite8(kSecondControl, kTimerOff);
}

} // namespace brd
