// korva.cpp - the KORVA (4) and KORVAB (15) modules: a KORVA initialisation that finds
// a KORVAB makes the board a KORVAB; limits, detections and release.
#include "korva.h"
#include "counter_8254.h"
#include "dio_ports.h"

#include "board_init.h"
#include "board_regs.h"
#include "board_release.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr unsigned kScratch = 2;
constexpr unsigned kIntLevelReg = 9; // bits 4-6: the interrupt level
constexpr unsigned kVariantReg = 10; // a KORVAB reads back 0x33
constexpr unsigned kStatus = 11;     // KORVA: bit 4 asks for the settle wait
constexpr uint8_t kVariantProbe = 0x33;
constexpr uint32_t kKorvabClockHz = 10000000;

bool int_level_echoes(const BoardInfo *board) {
  uint8_t field = static_cast<uint8_t>((board->Config.IntLevel << 4) & 0x70);
  return probe(board, {kIntLevelReg, field, kIntLevelReg, 0x70, field});
}

bool is_korvab(const BoardInfo *board) {
  return probe(board, echo(kVariantReg, kVariantProbe));
}

bool korva_detect(BoardInfo *board) {
  if (!int_level_echoes(board)) return false;
  if (is_korvab(board)) {
    board->Config.BoardType = BRD_KORVAB;
    return true;
  }
  return probe(board, echo(kScratch, 0xA5));
}

bool korvab_detect(BoardInfo *board) {
  return is_korvab(board) && probe_nibble(board, 11);
}

constexpr HookSet kKorvabHooks = {};

constexpr auto kKorvaCommands =
    command_table(kEngineCommands, dio::kCommands, i8254::kCommands, kSetFunctionCommand<>);
constexpr auto kKorvabCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                               kUserIntCommands<kKorvabUserInt>);

void korva_defaults(BoardInfo *board) {
  if (board->Config.BoardType == BRD_KORVAB) {
    install_hooks(board, kKorvabHooks);
    board->Config.ClockFrequency = kKorvabClockHz;
    return;
  }
  board->BoardFlags[korva::kSettleWaitFlag] = (read_reg(board, kStatus) >> 4) & 1;
}

} // namespace

constexpr BoardModule kKorva{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {levels(2, 7)},
                             .detect = korva_detect,
                             .defaults = korva_defaults,
                             .release = full_release,
                             .commands = kKorvaCommands};

constexpr BoardModule kKorvab{.base_low = 0x220,
                              .base_high = 0x3E0,
                              .irq = {levels(2, 7)},
                              .clock_hz = kKorvabClockHz,
                              .detect = korvab_detect,
                              .hooks = kKorvabHooks,
                              .release = full_release,
                              .commands = kKorvabCommands};

} // namespace brd
