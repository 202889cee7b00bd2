// rotha.cpp - the ROTHA module (6): two interrupt levels; initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {

// Builds one board type's description at compile time: the command lists are joined in two steps,
// then tied to the module record and port layout in one descriptor. The descriptor holds pointers
// to those two, so they must keep static lifetime.
constexpr auto kRothaCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kRothaUserInt>);

constexpr BoardModule kRotha{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {level(0) | levels(2, 7), 2},
                             .release = full_release_int_inactive};

// With offset 3 and stride 4 the six config registers fall at 3, 7, 11, 15, 19 and 23.
constexpr dio::Layout kRothaPorts = {.out = dio::ports(18, 0, true),
                                     .in = dio::ports(18, 0, true),
                                     .port_text = dio::kPortNumber,
                                     .config = {.offset = 3, .count = 6, .stride = 4}};
constexpr auto kRothaTable =
    command_table(kIsaLifecycle, without<BRDCMD_GETSTATUS>(kRothaCommands));
// A command code entered twice stops the build.
static_assert(codes_unique(kRothaTable));
constexpr BoardDescriptor kRothaBoard{
    .type = BRD_ROTHA,
    .macros = {"BRD_ROTHA"},
    .router = RouterKind::Routed,
    .module = &kRotha,
    .commands = kRothaTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 6},
    .dio = &kRothaPorts};

} // namespace brd
