// two_timer_watchdog.cpp - the two-timer watchdog: the first timer behind an index and
// a data register of the chipset, the second at ports of its own. A timer value t
// counts 2^(t-1) x 32000 (0: the timer is off).
#include "two_timer_watchdog.h"

#include "core/errors.h"
#include "hw/ports.h"

namespace brd {
namespace {

constexpr uint32_t kIndex = 0x22; // first timer: register number
constexpr uint32_t kData = 0x23;  // first timer: register value
// The first timer's registers.
constexpr uint8_t kUnlock = 0x13;       // kUnlocked opens the timer's registers, 0 closes them
constexpr uint8_t kFirstControl = 0x37; // bit 6 runs the timer; kTimerOff stops it
constexpr uint8_t kFirstOptions = 0x38; // bits 3-0 kept, the options ORed in
constexpr uint8_t kFirstCount = 0x39;   // count bits 7-0; 0x3A bits 15-8, 0x3B bits 23-16
constexpr uint8_t kFirstRestart = 0x3C; // bit 6 restarts the period
// The second timer's ports.
constexpr uint32_t kSecondRestart = 0x67; // kRestartKey restarts the period
constexpr uint32_t kSecondControl = 0x68; // bit 6 runs the timer; kTimerOff stops it
constexpr uint32_t kSecondOptions = 0x69;
constexpr uint32_t kSecondCount = 0x6A; // count bits 7-0; 0x6B bits 15-8, 0x6C bits 23-16

constexpr uint8_t kUnlocked = 0xC5;
constexpr uint8_t kTimerOff = 0xBF;
constexpr uint8_t kTimerRun = 0x40;   // kFirstControl and kSecondControl
constexpr uint8_t kRestartBit = 0x40; // kFirstRestart
constexpr uint8_t kRestartKey = 0xAA;
constexpr uint8_t kKeptOptions = 0x0F;
constexpr uint8_t kMaxTimer = 10;
constexpr uint32_t kCountUnit = 32000;

void write_indexed(uint8_t reg, uint8_t value) {
  PortWrite8(kIndex, reg);
  PortWrite8(kData, value);
}

uint8_t read_indexed(uint8_t reg) {
  PortWrite8(kIndex, reg);
  return PortRead8(kData);
}

uint32_t count_of(uint8_t timer) {
  return timer == 0 ? 0 : (1u << (timer - 1)) * kCountUnit;
}

void enable_first(uint8_t timer, uint8_t options) {
  if (timer == 0) {
    write_indexed(kFirstControl, kTimerOff);
    return;
  }
  const uint32_t count = count_of(timer);
  write_indexed(kUnlock, kUnlocked);
  write_indexed(kFirstCount + 2, static_cast<uint8_t>(count >> 16));
  write_indexed(kFirstCount + 1, static_cast<uint8_t>(count >> 8));
  write_indexed(kFirstCount, static_cast<uint8_t>(count));
  if (options) {
    write_indexed(kFirstOptions,
                  static_cast<uint8_t>((read_indexed(kFirstOptions) & kKeptOptions) | options));
    write_indexed(kFirstControl, static_cast<uint8_t>(read_indexed(kFirstControl) | kTimerRun));
  }
  // Closed again whatever the options: the registers are not left open to others.
  write_indexed(kUnlock, 0);
}

void enable_second(uint8_t timer, uint8_t options) {
  if (timer == 0) {
    PortWrite8(kSecondControl, kTimerOff);
    return;
  }
  const uint32_t count = count_of(timer);
  PortWrite8(kSecondCount + 2, static_cast<uint8_t>(count >> 16));
  PortWrite8(kSecondCount + 1, static_cast<uint8_t>(count >> 8));
  PortWrite8(kSecondCount, static_cast<uint8_t>(count));
  if (options) {
    PortWrite8(kSecondOptions, options);
    PortWrite8(kSecondControl, PortRead8(kSecondControl) | kTimerRun);
  }
}

} // namespace

void two_timer_watchdog_disable() {
  write_indexed(kUnlock, kUnlocked);
  write_indexed(kFirstControl, kTimerOff);
  write_indexed(kUnlock, 0);
  PortWrite8(kSecondControl, kTimerOff);
}

// The text says 9 although 10 (512 units) is accepted.
BRDERROR two_timer_enable(BoardInfo *, void *record) {
  const auto *p = static_cast<const BRDWDPARAMS *>(record);
  if (p->Timer16 > kMaxTimer || p->Timer8 > kMaxTimer)
    return set_error(5, "Valid watchdog timer values are 0 through 9");
  enable_first(static_cast<uint8_t>(p->Timer16), p->Options);
  enable_second(p->Timer8, p->Options);
  return 0;
}

BRDERROR two_timer_disable(BoardInfo *, void *) {
  two_timer_watchdog_disable();
  return 0;
}

BRDERROR two_timer_trigger(BoardInfo *, void *) {
  write_indexed(kUnlock, kUnlocked);
  write_indexed(kFirstRestart, static_cast<uint8_t>(read_indexed(kFirstRestart) | kRestartBit));
  write_indexed(kUnlock, 0);
  PortWrite8(kSecondRestart, kRestartKey);
  return 0;
}

} // namespace brd
