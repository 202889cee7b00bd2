// sbc.cpp - the members of the single-board computer family, their paged window and
// enhanced features, presence test, defaults and release.
#include "sbc.h"

#include "board_init.h"
#include "board_regs.h"
#include "board_release.h"
#include "core/errors.h"
#include "core/registry.h"

namespace brd::sbc {
namespace {

// Serves a family of boards with one set of routines, steered by constant records. member_of picks
// a record by board type, and select_page follows it to reach the paged registers. detect and
// defaults both begin with a strobe and take their differences from a Variant, while the command
// handlers pass values from the caller's record to the same routines.
constexpr uint32_t kStrobePauseMs = 10;
constexpr uint32_t kEnhancedPauseMs = 5;

// Init block bytes 46, 47 and 48 (0 or 1 each) become offset 4 bits 5, 6 and 7.
constexpr unsigned kOptionByte46 = 46 - 6; // index in Settings (block offset 6)

constexpr Member kMiradaiii{Window::Control, true, true};
constexpr Member kMiradaii{Window::ControlEnhanced, true, true};
constexpr Member kMirada{Window::Control, false, false}; // and ZELD
constexpr Member kVantis{Window::Control, false, true};
constexpr Member kQuilla{Window::PageRegister, true, true};

void strobe(const BoardInfo *board, const Variant &variant) {
  write_reg(board, kCommand, kInitStrobe);
  if (variant.pause_after_strobe) SleepMs(kStrobePauseMs);
}

uint8_t clock_options(const BoardConfig &config) {
  const uint8_t *option = &config.Settings[kOptionByte46];
  // Byte 48 is the highest bit and byte 46 the lowest: 1, 0, 1 for bytes 46 to 48 gives (1 * 2 +
  // 0) * 2 + 1 = 5 before the shift.
  return static_cast<uint8_t>(((option[2] * 2 + option[1]) * 2 + option[0]) << kClockOptionShift);
}

} // namespace

const Member &member_of(const BoardInfo *board) {
  switch (board->Config.BoardType) {
  case BRD_MIRADAIII:
    return kMiradaiii;
  case BRD_MIRADAII:
    return kMiradaii;
  case BRD_VANTIS:
    return kVantis;
  case BRD_QUILLA:
    return kQuilla;
  default: // MIRADA, ZELD
    return kMirada;
  }
}

void enhanced_features(const BoardInfo *board, bool on) {
  write_reg(board, kEnhanced, on ? kEnhancedOn : kEnhancedOff);
  SleepMs(kEnhancedPauseMs);
}

void enhanced_first(const BoardInfo *board) {
  if (member_of(board).window == Window::ControlEnhanced) enhanced_features(board, true);
}

void select_page(const BoardInfo *board, uint8_t page) {
  if (member_of(board).window == Window::PageRegister) {
    write_reg(board, kPageRegister, page);
    return;
  }
  enhanced_first(board);
  // The page shares this register with other settings, so it is read back and just the page bits
  // are replaced. The read comes after the enhanced features and their pause.
  uint8_t control = read_reg(board, kControl);
  write_reg(board, kControl, static_cast<uint8_t>((control & kKeptByPage) | (page << kPageShift)));
}

bool detect(BoardInfo *board, const Variant &variant) {
  strobe(board, variant);
  // Read before the echo tests overwrite it. 0x55 and 0xAA are complements, so each bit is tried
  // as both 0 and 1.
  uint8_t kept = read_reg(board, kScratch);
  if (!probe(board, echo(kScratch, 0x55)) || !probe(board, echo(kScratch, 0xAA))) return false;
  write_reg(board, kScratch, kept);
  return !variant.threshold_test || probe(board, echo(kThreshold, 0));
}

void defaults(BoardInfo *board, const Variant &variant) {
  strobe(board, variant);
  if (variant.enhanced_on) write_reg(board, kEnhanced, kEnhancedOn);
  write_reg(board, kIntControl, clock_options(board->Config));
  // Just one of the two page tests passes: page 0 is selected either ahead of the revision read or
  // after the FIFO reset.
  if (variant.page == PageAtInit::First) select_page(board, kPageCounters);
  board->Config.FpgaRevision = read_reg(board, kRevision);
  write_reg(board, kCommand, kFifoReset);
  if (variant.page == PageAtInit::Last) select_page(board, kPageCounters);
}

BRDERROR release_with_offset1_off(uint16_t handle) {
  // A failed release returns its error at once and leaves offset 1 untouched.
  if (BRDERROR error = full_release(handle)) return error;
  write_reg(board_info(handle), kEnhanced, kEnhancedOff);
  return 0;
}

// A page the window does not have is refused before anything is written.
BRDERROR set_page_command(BoardInfo *board, void *record) {
  // The low byte alone is kept and checked, so 0x100 selects page 0.
  const auto page = static_cast<uint8_t>(*static_cast<const uint32_t *>(record));
  if (page > kLastPage) return set_error(5, "INVALID PAGE SPECIFIED");
  select_page(board, page);
  return 0;
}

BRDERROR enhanced_command(BoardInfo *board, void *record) {
  enhanced_features(board, *static_cast<const uint32_t *>(record) != 0);
  return 0;
}

} // namespace brd::sbc
