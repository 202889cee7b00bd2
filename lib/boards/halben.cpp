// halben.cpp - the HALBEN module (21): initialisation, detection and release.
#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

namespace brd {
namespace {

// The pattern goes out at offset 0 and is looked for at offset 1, with mask 0xFF so that all eight
// bits count: 0xA5 written to 0 has to come back as 0xA5 from 1.
bool detect(BoardInfo *board) {
  return probe(board, {0, 0xA5, 1, 0xFF, 0xA5});
}

} // namespace

constexpr BoardModule kHalben{.base_low = 0x100,
                              .base_high = 0x3C0,
                              .irq = {kAnyLevel},
                              .detect = detect,
                              .release = simple_release};

constexpr auto kHalbenTable = command_table(
    kIsaLifecycle,
    kNotBuilt<BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT,
              BRDCMD_OPTOINPUTBYTE, BRDCMD_OPTOINPUTBIT, BRDCMD_OPTOGETPOLARITY>);
// The build stops if a code is listed twice, so a command that gets a handler here must leave the
// kNotBuilt list in the same change.
static_assert(codes_unique(kHalbenTable));
constexpr BoardDescriptor kHalbenBoard{
    .type = BRD_HALBEN,
    .macros = {"BRD_HALBEN"},
    .router = RouterKind::Routed,
    .module = &kHalben,
    .commands = kHalbenTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 21},
    .relays = RelayStyle::DioBits};

} // namespace brd
