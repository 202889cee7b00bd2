// korvelb.cpp - the KORVELB module (16): initialisation with its range table chosen by
// FPGA revision, detection and release.
#include "korvelb.h"
#include "counter_8254.h"
#include "dio_ports.h"

#include "board_init.h"
#include "board_release.h"
#include "fifo_family.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd::korvelb {

constexpr AdRangeTable kNewerRanges{0xFF0F}; // codes 0-3 and 8-15
constexpr AdRangeTable kOlderRanges{0x7F07}; // codes 0-2 and 8-14

namespace {

bool detect(BoardInfo *board) {
  return probe_nibble(board, fifo::kAnalogConfig);
}

void defaults(BoardInfo *board) {
  fifo::read_fpga_revision(board);
  bool newer = board->Config.FpgaRevision >= kNewerRangesRevision;
  board->BoardFlags[kNewerRangesFlag] = newer;
  board->RangeTable = newer ? &kNewerRanges : &kOlderRanges;
}

} // namespace
} // namespace brd::korvelb

namespace brd {

constexpr auto kKorvelbCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                                kUserIntCommands<kKorvelbUserInt>);

constexpr BoardModule kKorvelb{.base_low = 0x220,
                               .base_high = 0x400,
                               .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                               .clock_hz = 10000000,
                               .detect = korvelb::detect,
                               .defaults = korvelb::defaults,
                               .release = full_release,
                               .commands = kKorvelbCommands};

} // namespace brd
