// korsil.cpp - the KORSIL / KORSILB module (22): initialisation, detection and release.
#include "board_init.h"
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {
namespace {

bool detect(BoardInfo *board) {
  return probe(board, echo(2, 0xA5));
}

} // namespace

constexpr auto kKorsilCommands = command_table(kEngineCommands, dio::kCommands, dio::kRelayCommands,
                                               kUserIntCommands<kKorsilUserInt>);

constexpr BoardModule kKorsil{.base_low = 0x001,
                              .base_high = 0x7E0,
                              .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                              .base_text = "INVALID BASE ADDRESS SPECIFIED (VALID 0x1C0-0x7FC)",
                              .clock_hz = 10000000,
                              .detect = detect,
                              .release = full_release,
                              .commands = kKorsilCommands};

} // namespace brd
