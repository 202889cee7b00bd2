// fifo_user_int.h - the FIFO family's user-interrupt source: offset 10's counter-0
// pacing and clock bits, and counter 0 timing the interrupt.
#pragma once

#include "core/board_info.h"

namespace brd::fifo {

/// Offset 10 bits 6 and 1 from IntSource and ClockSource.
BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);
/// Counter 0 to Rate; with Rate 0 and an external clock, counter 0 dividing by 1.
BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);

} // namespace brd::fifo
