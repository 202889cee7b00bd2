// hasko.cpp - the HASKO module (8): initialisation, detection and release.
#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "counter_8254.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {
namespace {

// The low three bits of offset 4 read back.
bool detect(BoardInfo *board) {
  // Writes 7 to offset 4 and reads the same offset under mask 0x07, so the upper five bits have no
  // say: a read of 0xFF gives 7 and passes, a read of 0x06 gives 6 and fails.
  return probe(board, {4, 7, 4, 0x07, 7});
}

} // namespace

// The callback is always kept in type 1's record.
constexpr SetFunctionRule kHaskoSetFunction = common_set_function(1);

// The function rule is a template argument, so it is bound to the command at build time and needs
// no lookup when the command runs.
constexpr auto kHaskoCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                              kSetFunctionCommand<kHaskoSetFunction>);

constexpr BoardModule kHasko{.base_low = 0x240,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .clock_hz = 4000000,
                             .detect = detect,
                             .release = full_release};

constexpr dio::Layout kHaskoPorts = dio::block_82c55(8);
// An 82C55 takes four addresses, so the port block from offset 8 fills 8 to 11 and the timer's
// data registers follow directly at 12.
constexpr i8254::Timer kHaskoTimer = {.data = 12, .paged = false, .clock0 = i8254::Clock0::Board};
constexpr auto kHaskoTable =
    command_table(kIsaLifecycle, kHaskoCommands,
                  kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN,
                            BRDCMD_ADSAMPLEINT, BRDCMD_ADSETCHANNEL, BRDCMD_DACONVERT>);
static_assert(codes_unique(kHaskoTable));
// The module, ports and timer are held by address. They are constants at namespace scope, which
// gives them static storage and lets this descriptor be a constant itself. With 256 D/A steps the
// codes run from 0 to 255.
constexpr BoardDescriptor kHaskoBoard{.type = BRD_HASKO,
                                      .macros = {"BRD_HASKO"},
                                      .router = RouterKind::Routed,
                                      .module = &kHasko,
                                      .commands = kHaskoTable,
                                      .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                             .family = 8,
                                             .queue_types = 3,
                                             .queue_samples = 256},
                                      .dio = &kHaskoPorts,
                                      .timer = &kHaskoTimer,
                                      .conversions = {.da_steps = 256}};

} // namespace brd
