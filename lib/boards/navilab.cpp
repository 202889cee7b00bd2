// navilab.cpp - the NAVILAB module (29): two interrupt levels and the AM9513 counter
// commands; initialisation and release.
#include "am9513.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {

// Builds the descriptor of a board whose engine, AM9513 and user interrupt commands work, while
// its digital I/O and EEPROM codes are only accepted.
constexpr auto kCommands = command_table(kEngineCommands, am9513::kCommands,
                                         kUserIntCommands<kAm9513UserInt, kAm9513SetFunction>);

// Levels 5 and 0 pass, as bits 5 and 0 are set; 5 and 2 fail.
constexpr BoardModule kNavilab{.base_low = 0x40,
                               .base_high = 0x3C0,
                               .irq = {level(0) | levels(3, 15), 2},
                               .release = full_release};

// For a not_built code route finds the board first, so a handle without one gets 14, not 4.
constexpr auto kNavilabTable = command_table(
    kIsaLifecycle, kCommands,
    kNotBuilt<BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT,
              BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_INTERRUPTCONTROL>);
// Binary search would reach just one of two equal codes.
static_assert(codes_unique(kNavilabTable));
constexpr BoardDescriptor kNavilabBoard{
    .type = BRD_NAVILAB,
    .macros = {"BRD_NAVILAB"},
    .router = RouterKind::Routed,
    .module = &kNavilab,
    .commands = kNavilabTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 29}};

} // namespace brd
