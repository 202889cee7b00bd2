// korva.h - what the KORVA module keeps of a board.
#pragma once

#include <cstdint>

namespace brd::korva {

/// A KORVA's own state.
struct State {
  /// Offset 11 bit 4 was set at initialisation, so a channel change waits for that bit
  /// to clear.
  uint8_t settle_wait = 0;
};

} // namespace brd::korva
