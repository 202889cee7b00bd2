// fifo_counter0.h - counter 0 of the FIFO family's 82C54 as the user interrupt times it:
// its rate setting and direct set. Stands in until the family's counter operations
// exist, which replace it.
#pragma once

#include "frame/board_info.h"

#include <cstdint>

namespace brd::fifo {

/// Programs counter 0 to `rate` Hz (10 MHz or, for slow rates, 10 kHz clock at offset
/// 10 bit 6); PacerRate receives the rate produced.
BRDERROR counter0_set_rate(BoardInfo *board, float rate);
/// Writes a control word and a 16-bit count to one counter (0 to 2), page 0.
BRDERROR counter_direct_set(const BoardInfo *board, uint8_t control, uint32_t data,
                            uint8_t counter);

} // namespace brd::fifo
