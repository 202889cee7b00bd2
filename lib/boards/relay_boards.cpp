// relay_boards.cpp - the NEDRA (3), LUVEN (9) and TORNEL (17) modules: the same
// initialisation limits, the shared digital I/O and the simple release, so one
// module serves all three types.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"

namespace brd {

// One set of limits and one release routine sit behind three board types, and what sets the types
// apart is data: a port layout, a command table and a descriptor that ties them together. Each
// descriptor points to this same module, so a change to the base range 0x240 to 0x3C0, the
// interrupt rule or the release reaches all three boards at once.
constexpr BoardModule kRelayBoard{.base_low = 0x240,
                                  .base_high = 0x3C0,
                                  .irq = {kAnyLevel},
                                  .base_text = kBaseTextBrief,
                                  .release = simple_release};

// Three output ports but six input ports, so a port number such as 4 can be good for input and out
// of range for output. This is the one layout here that sets port_error.
constexpr dio::Layout kTornelPorts = {.out = dio::ports(3, 0),
                                      .in = dio::ports(6, 0, true),
                                      .port_error = 14,
                                      .port_text = dio::kPort};
// The layout has no config entry, so the command that sets port directions is left out of the
// table.
constexpr auto kTornelTable =
    command_table(kIsaLifecycle, without<BRDCMD_DIOSETCONFIG>(dio::kCommands));
// Tables are joined from separate lists; a command code present twice stops the build here.
static_assert(codes_unique(kTornelTable));
// The relays are handled as Points here, while the other two descriptors use DioBits.
constexpr BoardDescriptor kTornelBoard{.type = BRD_TORNEL,
                                       .macros = {"BRD_TORNEL"},
                                       .router = RouterKind::Routed,
                                       .module = &kRelayBoard,
                                       .commands = kTornelTable,
                                       .io = {.isa = BoardResources::Isa::Io, .family = 17},
                                       .dio = &kTornelPorts,
                                       .relays = RelayStyle::Points};

constexpr dio::Layout kLuvenPorts = {
    .out = dio::ports(2, 0), .in = dio::ports(2, 0), .port_text = dio::kPort};
// Byte and bit input are left out as well, although the layout describes two input ports.
constexpr auto kLuvenTable = command_table(
    kIsaLifecycle,
    without<BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOINPUTBIT>(dio::kCommands));
static_assert(codes_unique(kLuvenTable));
constexpr BoardDescriptor kLuvenBoard{.type = BRD_LUVEN,
                                      .macros = {"BRD_LUVEN"},
                                      .router = RouterKind::Routed,
                                      .module = &kRelayBoard,
                                      .commands = kLuvenTable,
                                      .io = {.isa = BoardResources::Isa::Io, .family = 9},
                                      .dio = &kLuvenPorts,
                                      .relays = RelayStyle::DioBits};

// Both counts are zero, so there is no port to address, yet the table below keeps the shared
// digital I/O commands.
constexpr dio::Layout kNedraPorts = {.out = {.count = 0}, .in = {.count = 0}};
constexpr auto kNedraTable =
    command_table(kIsaLifecycle, without<BRDCMD_DIOSETCONFIG>(dio::kCommands));
static_assert(codes_unique(kNedraTable));
constexpr BoardDescriptor kNedraBoard{.type = BRD_NEDRA,
                                      .macros = {"BRD_NEDRA"},
                                      .router = RouterKind::Routed,
                                      .module = &kRelayBoard,
                                      .commands = kNedraTable,
                                      .io = {.isa = BoardResources::Isa::Io, .family = 3},
                                      .dio = &kNedraPorts,
                                      .relays = RelayStyle::DioBits};

} // namespace brd
