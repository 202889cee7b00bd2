// fenda.cpp - the FENDA module (10): three interrupt levels; initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "counter_8254.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {

// Sources 0 to 8 select counters or inputs; all of them raise type 8.
constexpr UserIntFamily kFendaUserInt{
    .checks = {user_int::rate_above(4000000, user_int::kHertz),
               user_int::source_above(8, 2, "INVALID CLK or INT SOURCE"),
               user_int::running(8, user_int::kUserBusy)},
    .by_source = {},
    .other_sources = 8,
    .service_code = 0,
    .set = &kCommonSetFunction,
    .steps = user_int::kArmed};

// The shared digital I/O handlers come in through dio::kCommands and find this board's ports
// through kFendaPorts, so table and layout belong together.
constexpr auto kFendaCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                              kUserIntCommands<kFendaUserInt>);

// The level mask leaves out level 1: it admits 0 and 2 to 7.
constexpr BoardModule kFenda{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {level(0) | levels(2, 7), 3},
                             .clock_hz = 4000000,
                             .release = full_release};

// Two groups of three ports, each followed by its control register: ports 0-2 are at offsets 0-2
// and ports 3-5 at 4-6. The controls at 3 and 7 are where the two configuration bytes go, hence
// the stride of 4.
constexpr dio::Layout kFendaPorts = {.out = dio::ports(6, 0, true),
                                     .in = dio::ports(6, 0, true),
                                     .port_text = dio::kPortNumber,
                                     .bit_text = dio::kPort,
                                     .config = {.offset = 3, .count = 2, .stride = 4}};
// The timer's data offset 8 comes directly after the second port group, which ends at offset 7.
constexpr i8254::Timer kFendaTimer = {
    .data = 8, .paged = false, .clock0 = i8254::Clock0::Board, .single_counters = true};
// BRDCMD_GETSTATUS is taken out of the module's commands before the lifecycle commands are joined
// to them.
constexpr auto kFendaTable =
    command_table(kIsaLifecycle, without<BRDCMD_GETSTATUS>(kFendaCommands));
static_assert(codes_unique(kFendaTable));
// Without the dio pointer the digital commands in the table would have no layout to work from and
// would answer as unsupported.
constexpr BoardDescriptor kFendaBoard{
    .type = BRD_FENDA,
    .macros = {"BRD_FENDA"},
    .router = RouterKind::Routed,
    .module = &kFenda,
    .commands = kFendaTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 10},
    .dio = &kFendaPorts,
    .timer = &kFendaTimer};

} // namespace brd
