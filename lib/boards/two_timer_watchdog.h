// two_timer_watchdog.h - the two watchdog timers at fixed I/O addresses of the QUILLA
// single-board computers (types 35 and 40).
#pragma once

#include "module.h"

#include <array>

namespace brd {

/// Stops both timers.
void two_timer_watchdog_disable();

// Commands: enable with a BRDWDPARAMS *, disable and trigger without a record.
BRDERROR two_timer_enable(BoardInfo *board, void *record);
BRDERROR two_timer_disable(BoardInfo *board, void *record);
BRDERROR two_timer_trigger(BoardInfo *board, void *record);

inline constexpr std::array<Command, 3> kTwoTimerWatchdogCommands{{
    {BRDCMD_WATCHDOGENABLE, two_timer_enable},
    {BRDCMD_WATCHDOGDISABLE, two_timer_disable},
    {BRDCMD_WATCHDOGTRIGGER, two_timer_trigger},
}};

} // namespace brd
