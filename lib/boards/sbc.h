// sbc.h - the initialisation and release shared by the single-board computers with the
// 16-byte data-acquisition register set (ZELD, VANTIS, QUILLA and their relatives).
#pragma once

#include "core/board_info.h"

#include <cstdint>

namespace brd::sbc {

// Registers (offsets from BaseAddress).
inline constexpr unsigned kStrobe = 0;       // 6 at initialisation, 0x10 A/D FIFO reset
inline constexpr unsigned kPageRegister = 1; // QUILLA's page register; VANTIS's enhanced features
inline constexpr unsigned kScratch = 2;      // presence test
inline constexpr unsigned kControl = 3;      // bits 0-2 gain and scan, bits 4-6 page
inline constexpr unsigned kClockControl = 4; // bits 5-7 from the init block's bytes 46-48
inline constexpr unsigned kThreshold = 5;    // FIFO threshold; MIRADA's second presence test
inline constexpr unsigned kRevision = 15;    // page 0: FPGA revision

/// Where page 0 is selected during the initialisation's last steps.
enum class PageAtInit : uint8_t {
  ControlFirst,     // offset 3, before the FPGA revision is read
  ControlLast,      // offset 3, as the last step
  PageRegisterFirst // offset 1, before the FPGA revision is read
};

/// How one member's initialisation differs.
struct Variant {
  bool pause_after_strobe; // 10 ms after each write of 6 to offset 0
  bool threshold_test;     // offset 5 must read back 0 after the presence test
  bool enhanced_on;        // 0xA5 to offset 1 after the second write of 6
  PageAtInit page;
};

/// Presence test: 0x55 and then 0xAA must read back from offset 2, which is restored.
bool detect(BoardInfo *board, const Variant &variant);
/// Strobe, clock options, page 0, FPGA revision and FIFO reset.
void defaults(BoardInfo *board, const Variant &variant);

template <const Variant &V> bool detect(BoardInfo *board) {
  return detect(board, V);
}
template <const Variant &V> void defaults(BoardInfo *board) {
  defaults(board, V);
}

/// Selects a page through offset 3, keeping its bits 0-2.
void select_page(const BoardInfo *board, uint8_t page);

/// The full release, then 0xA6 to offset 1.
BRDERROR release_with_offset1_off(uint16_t handle);

} // namespace brd::sbc
