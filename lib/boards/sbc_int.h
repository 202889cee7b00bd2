// sbc_int.h - the interrupt side of the single-board computers with the 16-byte
// data-acquisition register set: their arm and disarm hooks and their counter rate.
#pragma once

#include "module.h"

#include <cstdint>

namespace brd::sbc {

// Registers used here (offsets from BaseAddress), besides those of sbc.h. Offset 4
// (kClockControl): bits 0-2 interrupt enables of types 1, 4 and 2/16, bit 4 set while
// the A/D is not paced by counter 0, bits 5-7 clock choices.
inline constexpr unsigned kDioConfig = 11;      // digital port configuration
inline constexpr unsigned kCounterData = 12;    // page 0: counter data bytes at 12, 13, 14
inline constexpr unsigned kCounterCommand = 15; // page 0: counter command register

inline constexpr uint8_t kCounter0Clock1M = 0x20;   // offset 4 bit 5
inline constexpr uint8_t kCounter1Clock100k = 0x40; // offset 4 bit 6
inline constexpr uint8_t kExternalClock = 0x80;     // offset 4 bit 7

/// Arms the source of one interrupt type (1, 2 or 16, 4). Always 0.
BRDERROR enable_hook(BoardInfo *board, uint32_t mask);
/// Disarms it. Always 0.
BRDERROR disable_hook(BoardInfo *board, uint32_t mask);
inline constexpr HookSet kHooks{.enable = enable_hook, .disable = disable_hook};

/// Programs counter 0 (24 bits) or 1 (16 bits) to `rate` Hz from its selected clock;
/// PacerRate receives the rate produced.
BRDERROR counter_rate(BoardInfo *board, float rate, uint8_t counter);

/// User-interrupt source programming: offset 4's clock choices for IntSource 0 and the
/// chosen type's InternalClock.
BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);
/// Counter 1 to the user interrupt's Rate, when it has one; its result is not used.
BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);

} // namespace brd::sbc
