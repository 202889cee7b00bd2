// wispa.cpp - the WISPA module (18): initialisation, detection and release.
#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

namespace brd {
namespace {

// Offset 1 answers 0x24 once offset 0 is cleared.
bool detect(BoardInfo *board) {
  // The values follow that order: write 0 at offset 0, read offset 1, keep all eight bits with
  // mask 0xFF, and expect 0x24. A reading of 0x25 would not match.
  return probe(board, {0, 0, 1, 0xFF, 0x24});
}

} // namespace

// The detect function is local to this file, so other code reaches it through this record.
constexpr BoardModule kWispa{.base_low = 0x100,
                             .base_high = 0x3D0,
                             .irq = {kAnyLevel},
                             .detect = detect,
                             .release = simple_release};

constexpr auto kWispaTable = command_table(
    kIsaLifecycle,
    kNotBuilt<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT,
              BRDCMD_DIOOUTPUTBIT, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM>);
static_assert(codes_unique(kWispaTable));
// No port layout is given here, in step with the table, which names the digital codes only under
// kNotBuilt.
constexpr BoardDescriptor kWispaBoard{.type = BRD_WISPA,
                                      .macros = {"BRD_WISPA"},
                                      .router = RouterKind::Routed,
                                      .module = &kWispa,
                                      .commands = kWispaTable,
                                      .io = {.isa = BoardResources::Isa::Io, .family = 18},
                                      .fpga_revision = true};

} // namespace brd
