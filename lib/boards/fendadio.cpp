// fendadio.cpp - the FENDADIO module (23): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

namespace brd {

constexpr BoardModule kFendadio{
    .base_low = 0x220, .base_high = 0x3E0, .irq = {kAnyLevel}, .release = simple_release};

// The five digital I/O codes are listed through kNotBuilt instead of dio::kCommands, so this table
// does not lead to the shared port handlers.
constexpr auto kFendadioTable = command_table(
    kIsaLifecycle, kNotBuilt<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE,
                             BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT>);
static_assert(codes_unique(kFendadioTable));
// Gives no dio layout or timer, in keeping with a table that takes in neither the shared digital
// handlers nor the counter commands.
constexpr BoardDescriptor kFendadioBoard{.type = BRD_FENDADIO,
                                         .macros = {"BRD_FENDADIO"},
                                         .router = RouterKind::Routed,
                                         .module = &kFendadio,
                                         .commands = kFendadioTable,
                                         .io = {.isa = BoardResources::Isa::Io, .family = 23}};

} // namespace brd
