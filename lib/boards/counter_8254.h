// counter_8254.h - the 82C54 counter/timers of the generic-API boards: rate setting with
// the divisor-pair search for the cascaded counters 1 and 2, direct set and read-back.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::i8254 {

/// A factor d of N, or of the nearest smaller number that has one, such that N / d fits
/// 16 bits; the caller takes N / d as the other factor.
uint16_t divisor_pair(uint32_t n);

/// Control words of counters 0, 1, 2: low byte then high byte, mode 2 (rate generator),
/// binary.
inline constexpr uint8_t kMode2[3] = {0x34, 0x74, 0xB4};

/// Counter numbers of the rate setting.
inline constexpr uint32_t kCounter0 = 0;
inline constexpr uint32_t kCascade = 8; // counters 1 and 2 as one 32-bit divider

/// Programs `counter` (0 or 8; on the FENDA also 1, 2 and 4) to `rate` Hz and records
/// the rate produced in PacerRate. Other numbers do nothing.
BRDERROR set_rate_single(BoardInfo *board, float rate, uint32_t counter);
/// Control word to the control register, then the low and high byte of the count.
BRDERROR direct_set(const BoardInfo *board, uint8_t control, uint8_t counter, uint32_t data);

// Commands.
BRDERROR set_rate(BoardInfo *board, void *record);           // float32 rate
BRDERROR set_rate_command(BoardInfo *board, void *record);   // CounterRateRecord *
BRDERROR direct_set_command(BoardInfo *board, void *record); // BRDCR *
BRDERROR read(BoardInfo *board, void *record);               // BRDCR *

inline constexpr std::array<Command, 4> kCommands{{
    {BRDCMD_COUNTERSETRATE, set_rate},
    {BRDCMD_COUNTERDIRECTSET, direct_set_command},
    {BRDCMD_COUNTERREAD, read},
    {BRDCMD_COUNTERSETRATESINGLE, set_rate_command},
}};

} // namespace brd::i8254
