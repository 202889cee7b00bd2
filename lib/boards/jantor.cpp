// jantor.cpp - the JANTOR module (20): initialisation, detection and release.
#include "board_init.h"
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {
namespace {

bool detect(BoardInfo *board) {
  return probe_nibble(board, 8);
}

} // namespace

constexpr auto kJantorCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kJantorUserInt>);

constexpr BoardModule kJantor{.base_low = 0x10,
                              .base_high = 0x900,
                              .irq = {levels(4, 7)},
                              .clock_hz = 10000000,
                              .detect = detect,
                              .release = full_release,
                              .commands = kJantorCommands};

} // namespace brd
