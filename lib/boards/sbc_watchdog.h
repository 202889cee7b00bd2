// sbc_watchdog.h - the watchdogs of the single-board computers: the one at fixed ports
// 0x25C-0x25F (MIRADA, MIRADAII, MIRADAIII, VANTIS) and ZELD's behind an index and a
// data port.
#pragma once

#include "module.h"

#include <array>

namespace brd::sbc {

// Commands: enable with a BRDWDPARAMS *, disable and trigger without a record.
BRDERROR watchdog_enable(BoardInfo *board, void *record);
BRDERROR watchdog_disable(BoardInfo *board, void *record);
BRDERROR watchdog_trigger(BoardInfo *board, void *record);
BRDERROR zeld_watchdog_enable(BoardInfo *board, void *record);
BRDERROR zeld_watchdog_disable(BoardInfo *board, void *record);
BRDERROR zeld_watchdog_trigger(BoardInfo *board, void *record);

inline constexpr std::array<Command, 3> kWatchdogCommands{{
    {BRDCMD_WATCHDOGENABLE, watchdog_enable},
    {BRDCMD_WATCHDOGDISABLE, watchdog_disable},
    {BRDCMD_WATCHDOGTRIGGER, watchdog_trigger},
}};
inline constexpr std::array<Command, 3> kZeldWatchdogCommands{{
    {BRDCMD_WATCHDOGENABLE, zeld_watchdog_enable},
    {BRDCMD_WATCHDOGDISABLE, zeld_watchdog_disable},
    {BRDCMD_WATCHDOGTRIGGER, zeld_watchdog_trigger},
}};

} // namespace brd::sbc
