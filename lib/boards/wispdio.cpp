// wispdio.cpp - the WISPDIO module (13): initialisation and release. Its interrupt hooks
// do nothing.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {

// Describes a digital board with interrupt support as compile-time constants. The user-interrupt
// family below is a template argument that generates commands, which are merged with the engine
// and digital ones. That list is then filtered and joined to the lifecycle commands, and the
// descriptor ties the result to the module and the ports.
constexpr UserIntFamily kWispdioUserInt{.checks = {},
                                        .by_source = {},
                                        .other_sources = 8,
                                        .service_code = 0,
                                        .set = &kCommonSetFunction,
                                        .steps = user_int::kUnarmed};

constexpr auto kWispdioCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kWispdioUserInt>);

// Levels 2 to 15 with 8 and 9 masked out leave 2 to 7 and 10 to 15.
constexpr BoardModule kWispdio{.base_low = 0x100,
                               .base_high = 0x3C0,
                               .irq = {levels(2, 15) & ~level(8) & ~level(9)},
                               .irq_text = kIntLevelText,
                               .release = full_release_int_inactive};

constexpr dio::Layout kWispdioPorts = {
    .out = dio::ports(6, 0), .in = dio::ports(6, 0), .port_text = dio::kPortNumber};
// The four codes are removed from the board's own list before merging, so the filter does not
// touch kIsaLifecycle.
constexpr auto kWispdioTable = command_table(
    kIsaLifecycle,
    without<BRDCMD_DIOSETCONFIG, BRDCMD_GETSTATUS, BRDCMD_PAUSEOP, BRDCMD_RESUMEOP>(
        kWispdioCommands),
    kNotBuilt<BRDCMD_WISPDIOSETSTATE, BRDCMD_WISPDIOGETSTATE, BRDCMD_WISPDIORESETINT>);
static_assert(codes_unique(kWispdioTable));
constexpr BoardDescriptor kWispdioBoard{
    .type = BRD_WISPDIO,
    .macros = {"BRD_WISPDIO"},
    .router = RouterKind::Routed,
    .module = &kWispdio,
    .commands = kWispdioTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 13},
    .dio = &kWispdioPorts};

} // namespace brd
