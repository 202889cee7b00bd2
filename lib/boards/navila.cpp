// navila.cpp - the NAVILA module (30): two interrupt levels; initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {

// Ties the board's limits, release and sorted command table into one descriptor, through which
// route finds a command's operation and init_board gets the module.
constexpr auto kCommands = command_table(kEngineCommands, kUserIntCommands<kRothaUserInt>);

// The mask is 0xFFF9, bits 3 to 15 and bit 0, so levels 1 and 2 are refused.
constexpr BoardModule kNavila{.base_low = 0x40,
                              .base_high = 0x3C0,
                              .irq = {level(0) | levels(3, 15), 2},
                              .release = full_release_int_inactive};

// With BRDCMD_GETSTATUS left out, find_command returns null for it and route answers 4 before it
// looks for a board.
constexpr auto kNavilaTable =
    command_table(kIsaLifecycle, without<BRDCMD_GETSTATUS>(kCommands),
                  kNotBuilt<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE,
                            BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT>);
static_assert(codes_unique(kNavilaTable));
constexpr BoardDescriptor kNavilaBoard{
    .type = BRD_NAVILA,
    .macros = {"BRD_NAVILA"},
    .router = RouterKind::Routed,
    .module = &kNavila,
    .commands = kNavilaTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 30}};

} // namespace brd
