// sbc.h - what the single-board computers with the 16-byte data-acquisition register set
// (MIRADA, MIRADAII, MIRADAIII, ZELD, VANTIS, QUILLA) share: how each member reaches its
// paged window, the enhanced features, and the pieces of their initialisation and release.
#pragma once

#include "module.h"
#include "sbc_regs.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

/// How a member selects a page of offsets 12-15.
enum class Window : uint8_t {
  Control,         // offset 3 bits 6-4
  ControlEnhanced, // MIRADAII: the enhanced features switched on (with their pause) first
  PageRegister,    // QUILLA: offset 1
};

/// How one member's shared operations differ.
struct Member {
  Window window;
  bool counters_page0; // the counter accesses and interrupt hooks select page 0 first
  bool rate_page0;     // the counter rate selects page 0 first
};
/// The member of the board's type (MIRADA's for a type not of the family).
const Member &member_of(const BoardInfo *board);

/// Selects a page as the board's member does.
void select_page(const BoardInfo *board, uint8_t page);
/// MIRADAII: 0xA5 (on) or 0xA6 (off) to offset 1, then the 5 ms the board needs.
void enhanced_features(const BoardInfo *board, bool on);
/// Switches the enhanced features on where the member has them in its window path.
void enhanced_first(const BoardInfo *board);

/// Where page 0 is selected during the initialisation's last steps.
enum class PageAtInit : uint8_t {
  First, // before the FPGA revision is read
  Last,  // as the last step (VANTIS)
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

/// The full release, then 0xA6 to offset 1.
BRDERROR release_with_offset1_off(uint16_t handle);

// Commands.
/// MIRADAIII's set page, also its enhanced-features command: the record's first byte.
BRDERROR set_page_command(BoardInfo *board, void *record); // uint32_t *
/// MIRADAII's enhanced features: on for a non-zero value.
BRDERROR enhanced_command(BoardInfo *board, void *record); // uint32_t *

inline constexpr std::array<Command, 2> kPageCommands{{
    {BRDCMD_ENHANCEDFEATURESENABLE, set_page_command},
    {BRDCMD_SETPAGE, set_page_command},
}};
inline constexpr std::array<Command, 1> kEnhancedCommand{
    {{BRDCMD_ENHANCEDFEATURESENABLE, enhanced_command}}};

} // namespace brd::sbc
