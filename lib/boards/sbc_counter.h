// sbc_counter.h - the two counters of the single-board computers, reached through the
// command register and data bytes of page 0: counter 0 with 24 bits (10 MHz or 1 MHz),
// counter 1 with 16 bits (10 MHz or 100 kHz).
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

inline constexpr const char *kClockRateText = "INVALID CLOCK RATE SPECIFIED";

/// The clock of `counter` under the clock choices `int_control` (offset 4).
float counter_clock(uint8_t int_control, uint8_t counter);
/// The divisor that makes `rate` Hz of `clock` on `counter`; 0 when the counter cannot:
/// a rate below 1 Hz, above the clock, or a divisor wider than the counter.
uint32_t rate_divisor(float clock, float rate, uint8_t counter);

/// Loads `counter` (0 or 1) with `data` and gives it `control`.
BRDERROR direct_set(const BoardInfo *board, uint8_t control, uint32_t data, uint8_t counter);
/// Programs counter 0 or 1 to `rate` Hz from its selected clock; PacerRate receives the
/// rate produced. A rate the counter cannot make is refused before anything is written.
BRDERROR counter_rate(BoardInfo *board, float rate, uint8_t counter);

// Commands.
BRDERROR set_rate_command(BoardInfo *board, void *record);        // float *
BRDERROR set_rate_single_command(BoardInfo *board, void *record); // CounterRateRecord *
BRDERROR direct_set_command(BoardInfo *board, void *record);      // BRDCR *
BRDERROR read_command(BoardInfo *board, void *record);            // BRDCR *

inline constexpr std::array<Command, 4> kCounterCommands{{
    {BRDCMD_COUNTERSETRATE, set_rate_command},
    {BRDCMD_COUNTERDIRECTSET, direct_set_command},
    {BRDCMD_COUNTERREAD, read_command},
    {BRDCMD_COUNTERSETRATESINGLE, set_rate_single_command},
}};

} // namespace brd::sbc
