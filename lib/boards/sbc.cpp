// sbc.cpp - presence test, defaults and release of the single-board computers with the
// 16-byte data-acquisition register set.
#include "sbc.h"

#include "board_init.h"
#include "board_regs.h"
#include "board_release.h"
#include "core/registry.h"

namespace brd::sbc {
namespace {

constexpr uint8_t kInitStrobe = 6;
constexpr uint8_t kFifoReset = 0x10;
constexpr uint8_t kOffset1On = 0xA5;
constexpr uint8_t kOffset1Off = 0xA6;
constexpr uint32_t kStrobePauseMs = 10;

// Init block bytes 46, 47 and 48 (0 or 1 each) become offset 4 bits 5, 6 and 7.
constexpr unsigned kOptionByte46 = 46 - 6; // index in Settings (block offset 6)

void strobe(const BoardInfo *board, const Variant &variant) {
  write_reg(board, kStrobe, kInitStrobe);
  if (variant.pause_after_strobe) SleepMs(kStrobePauseMs);
}

uint8_t clock_options(const BoardConfig &config) {
  const uint8_t *option = &config.Settings[kOptionByte46];
  return static_cast<uint8_t>(((option[2] * 2 + option[1]) * 2 + option[0]) * 32);
}

} // namespace

void select_page(const BoardInfo *board, uint8_t page) {
  uint8_t control = read_reg(board, kControl);
  write_reg(board, kControl, static_cast<uint8_t>((control & 0x07) | (page << 4)));
}

bool detect(BoardInfo *board, const Variant &variant) {
  strobe(board, variant);
  uint8_t kept = read_reg(board, kScratch);
  if (!probe(board, echo(kScratch, 0x55)) || !probe(board, echo(kScratch, 0xAA))) return false;
  write_reg(board, kScratch, kept);
  return !variant.threshold_test || probe(board, echo(kThreshold, 0));
}

void defaults(BoardInfo *board, const Variant &variant) {
  strobe(board, variant);
  if (variant.enhanced_on) write_reg(board, kPageRegister, kOffset1On);
  write_reg(board, kClockControl, clock_options(board->Config));
  if (variant.page == PageAtInit::ControlFirst) select_page(board, 0);
  if (variant.page == PageAtInit::PageRegisterFirst) write_reg(board, kPageRegister, 0);
  board->Config.FpgaRevision = read_reg(board, kRevision);
  write_reg(board, kStrobe, kFifoReset);
  if (variant.page == PageAtInit::ControlLast) select_page(board, 0);
}

BRDERROR release_with_offset1_off(uint16_t handle) {
  if (BRDERROR error = full_release(handle)) return error;
  write_reg(board_info(handle), kPageRegister, kOffset1Off);
  return 0;
}

} // namespace brd::sbc
