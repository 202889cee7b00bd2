// vorinse.cpp - the VORINSE module (14): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"

namespace brd {

// Everything here is constant data built at compile time. The module record gives the address
// limits, interrupt levels and release routine, the port layout serves the digital commands, and
// the closing descriptor points to both and to the command table.
constexpr BoardModule kVorinse{
    .base_low = 0x220, .base_high = 0x3E0, .irq = {kAnyLevel}, .release = simple_release};

constexpr dio::Layout kVorinsePorts = dio::block_82c55(4);
constexpr auto kVorinseTable =
    command_table(kIsaLifecycle, dio::kCommands, kNotBuilt<BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN>);
// A code present in two of the merged lists stops the build here.
static_assert(codes_unique(kVorinseTable));
constexpr BoardDescriptor kVorinseBoard{.type = BRD_VORINSE,
                                        .macros = {"BRD_VORINSE"},
                                        .router = RouterKind::Routed,
                                        .module = &kVorinse,
                                        .commands = kVorinseTable,
                                        .io = {.isa = BoardResources::Isa::Io, .family = 14},
                                        .dio = &kVorinsePorts};

} // namespace brd
