// counter_8254.h - the 82C54 counter/timers of the generic-API boards: rate setting with
// the divisor-pair search for the cascaded counters 1 and 2, direct set and read-back.
#pragma once

#include "fifo_regs.h"
#include "module.h"

#include <array>
#include <cstdint>

namespace brd::i8254 {

/// Where a board type has its 82C54 and how it clocks counter 0 (its descriptor's timer).
/// How counter 0 is clocked.
enum class Clock0 : uint8_t {
  Selectable, // FIFO family: 10 MHz, or 10 kHz (offset 10 bit 6) for long periods
  Fixed,      // a clock of its own
  Board,      // ClockFrequency
};

struct Timer {
  uint8_t data; // offset of counter 0's data register; the control word follows counter 2
  bool paged;   // FIFO family: page 0 of offsets 12..15
  Clock0 clock0;
  uint32_t clock0_hz = 0;       // Fixed
  bool rate_check = true;       // rates below 1 Hz refused
  bool single_counters = false; // FENDA: 1 and 2 alone, 4 for the pair too
};

/// The FIFO family's counters, on page 0.
constexpr Timer fifo_timer() {
  return {.data = fifo::kCounterData, .paged = true, .clock0 = Clock0::Selectable};
}
/// Counter 0 on a 100 kHz clock of its own, rates below 1 Hz not refused.
constexpr Timer korva_timer() {
  return {.data = 12,
          .paged = false,
          .clock0 = Clock0::Fixed,
          .clock0_hz = 100000,
          .rate_check = false};
}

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
