// vorinta.cpp - the VORINTA module (11): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"

namespace brd {

// Builds a board description as constants: a module record, a digital port layout and a merged
// command table, all reached through the descriptor at the end.
constexpr BoardModule kVorinta{
    .base_low = 0x100, .base_high = 0x3C0, .irq = {kAnyLevel}, .release = simple_release};

constexpr dio::Layout kVorintaPorts = dio::block_82c55(12);
constexpr auto kVorintaTable =
    command_table(kIsaLifecycle, dio::kCommands, kNotBuilt<BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN>);
static_assert(codes_unique(kVorintaTable));
// The 65536 steps span a 16-bit code, 0 to 65535, and the offset 32768 is half of them.
constexpr BoardDescriptor kVorintaBoard{
    .type = BRD_VORINTA,
    .macros = {"BRD_VORINTA"},
    .router = RouterKind::Routed,
    .module = &kVorinta,
    .commands = kVorintaTable,
    .io = {.isa = BoardResources::Isa::Io, .io_length = 16, .family = 11},
    .dio = &kVorintaPorts,
    .conversions = {.da_steps = 65536, .da_offset = 32768}};

} // namespace brd
