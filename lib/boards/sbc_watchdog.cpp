// sbc_watchdog.cpp - enable, disable and trigger of the single-board computers'
// watchdogs. They keep running across library calls and board releases.
#include "sbc_watchdog.h"

#include "core/errors.h"
#include "hw/ports.h"
#include "sbc_regs.h"

namespace brd::sbc {
namespace {

void zeld_write(uint8_t reg, uint8_t value) {
  PortWrite8(kZeldIndex, reg);
  PortWrite8(kZeldData, value);
}

// ZELD's control register: 0 stops; a start or trigger writes 0, then the timers' pair.
void zeld_control(const uint8_t (&pair)[2]) {
  zeld_write(kZeldControl, 0);
  zeld_write(kZeldControl, pair[0]);
  zeld_write(kZeldControl, pair[1]);
}

} // namespace

// One 4-bit timer; the second timer the record can name is not fitted.
BRDERROR watchdog_enable(BoardInfo *, void *record) {
  const auto *p = static_cast<const BRDWDPARAMS *>(record);
  if (p->Timer16 > kWatchdogTimerMax)
    return set_error(5, "Watchdog timer value is 4 bit, cannot exceed 15");
  if (p->Timer8 != 0) return set_error(5, "Second watchdog timer not supported");
  PortWrite8(kWatchdogPeriod, static_cast<uint8_t>(p->Timer16 << kWatchdogTimerShift));
  PortWrite8(kWatchdogOptions, p->Options);
  PortWrite8(kWatchdogControl, PortRead8(kWatchdogControl) | kWatchdogOn);
  PortWrite8(kWatchdogTrigger, kWatchdogRestart);
  return 0;
}

BRDERROR watchdog_disable(BoardInfo *, void *) {
  PortWrite8(kWatchdogControl, static_cast<uint8_t>(PortRead8(kWatchdogControl) & ~kWatchdogOn));
  return 0;
}

BRDERROR watchdog_trigger(BoardInfo *, void *) {
  PortWrite8(kWatchdogTrigger, kWatchdogRestart);
  return 0;
}

// The values are written as given: the watchdog itself checks nothing.
BRDERROR zeld_watchdog_enable(BoardInfo *, void *record) {
  const auto *p = static_cast<const BRDWDPARAMS *>(record);
  const bool two_timers = p->Timer8 != 0;
  zeld_write(kZeldTimeLow, static_cast<uint8_t>(p->Timer16));
  zeld_write(kZeldTimeHigh, static_cast<uint8_t>(p->Timer16 >> 8));
  zeld_write(kZeldTime8, p->Timer8);
  zeld_write(kZeldReload, kZeldReloadAll);
  zeld_write(kZeldOptions, static_cast<uint8_t>(p->Options | (two_timers ? 0 : kZeldSingleTimer)));
  zeld_control(two_timers ? kZeldStartBoth : kZeldStartOne);
  return 0;
}

BRDERROR zeld_watchdog_disable(BoardInfo *, void *) {
  zeld_write(kZeldControl, 0);
  return 0;
}

BRDERROR zeld_watchdog_trigger(BoardInfo *, void *) {
  zeld_control(kZeldStartBoth);
  return 0;
}

} // namespace brd::sbc
