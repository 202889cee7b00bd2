// vorin.cpp - the VORIN module (1): initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {

// One ISA board with digital ports and a user interrupt is described: the start row feeds a
// command list, which is filtered into the final table that the descriptor carries. With by_source
// empty, every IntSource takes type 8, and without a program_source the start programs no source
// register.
constexpr UserIntFamily kVorinUserInt{.checks = {},
                                      .by_source = {},
                                      .other_sources = 8,
                                      .service_code = 9,
                                      .set = &kCommonSetFunction,
                                      .steps = user_int::kArmed};

constexpr auto kVorinCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kVorinUserInt>);

constexpr BoardModule kVorin{.base_low = 0x200,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .base_text = kBaseTextBrief,
                             .release = full_release};

constexpr dio::Layout kVorinPorts = dio::block_82c55(12);
// BRDCMD_GETSTATUS is taken out of the joined list before the merge, and the two D/A codes get
// entries that answer without an operation.
constexpr auto kVorinTable = command_table(kIsaLifecycle, without<BRDCMD_GETSTATUS>(kVorinCommands),
                                           kNotBuilt<BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN>);
static_assert(codes_unique(kVorinTable));
constexpr BoardDescriptor kVorinBoard{
    .type = BRD_VORIN,
    .macros = {"BRD_VORIN"},
    .router = RouterKind::Routed,
    .module = &kVorin,
    .commands = kVorinTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 1},
    .dio = &kVorinPorts};

} // namespace brd
