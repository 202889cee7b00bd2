// test_board.cpp - the TEST module (126): a board type that registers nothing, for
// trying programs; initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

namespace brd {

// A board type that claims no ISA resource is set up here from module limits, a command table and
// a descriptor. The limits span the whole 16-bit port range, and levels 3 to 15 without 8 and 13
// leave 3-7, 9-12, 14 and 15.
constexpr BoardModule kTest{.base_low = 0,
                            .base_high = 0xFFFF,
                            .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                            .release = simple_release};

// The listed analog and digital commands are accepted but have no operation behind them, so
// calling one touches no register.
constexpr auto kTestTable = command_table(
    kIsaLifecycle,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSETCHANNEL,
              BRDCMD_ADSETSCAN, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN, BRDCMD_DIOINPUTBYTE,
              BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT>);
static_assert(codes_unique(kTestTable));
constexpr BoardDescriptor kTestBoard{.type = BRD_TEST,
                                     .macros = {"BRD_TEST"},
                                     .router = RouterKind::Routed,
                                     .module = &kTest,
                                     .commands = kTestTable,
                                     .io = {.isa = BoardResources::Isa::Nothing, .family = 126}};

} // namespace brd
