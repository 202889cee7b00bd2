// two_timer_watchdog.h - the two watchdog timers at fixed I/O addresses of the QUILLA
// single-board computers.
#pragma once

namespace brd {

/// Stops both timers.
void two_timer_watchdog_disable();

} // namespace brd
