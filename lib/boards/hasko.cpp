// hasko.cpp - the HASKO module (8): initialisation, detection and release.
#include "board_init.h"
#include "board_release.h"
#include "counter_8254.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {
namespace {

// The low three bits of offset 4 read back.
bool detect(BoardInfo *board) {
  return probe(board, {4, 7, 4, 0x07, 7});
}

} // namespace

constexpr auto kHaskoCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                              kSetFunctionCommand<kHaskoSetFunction>);

constexpr BoardModule kHasko{.base_low = 0x240,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .clock_hz = 4000000,
                             .detect = detect,
                             .release = full_release,
                             .commands = kHaskoCommands};

} // namespace brd
