// merlo.cpp - the MERLO module (7), two AM9513A counter chips and a digital I/O byte:
// initialisation with the chips' reset, the interrupt hooks, and release.
#include "am9513.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {
namespace {

// The second argument is ignored: the chips' interrupt enable is switched for the board as a
// whole, and the hook reports success in every case.
BRDERROR enable_hook(BoardInfo *board, uint32_t) {
  am9513::set_int_enable(board, true);
  return 0;
}
BRDERROR disable_hook(BoardInfo *board, uint32_t) {
  am9513::set_int_enable(board, false);
  return 0;
}

constexpr auto kCommands = command_table(kEngineCommands, am9513::kCommands, am9513::kDioCommands,
                                         kUserIntCommands<kAm9513UserInt, kAm9513SetFunction>);
// Checks the operation lists by themselves. The second check below repeats this with the lifecycle
// commands added, so a clash found there but not here involves one of those.
static_assert(codes_unique(kCommands));

} // namespace

// No detect function is named, so that member keeps its default. Designated initialisers must
// follow the order of declaration, which fixes where a new member can go.
constexpr BoardModule kMerlo{.base_low = 0x240,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .irq_text = kIntLevelText,
                             .hooks = {.enable = enable_hook, .disable = disable_hook},
                             .defaults = am9513::reset_chips,
                             .release = full_release};

constexpr auto kMerloTable = command_table(kIsaLifecycle, kCommands);
static_assert(codes_unique(kMerloTable));
constexpr BoardDescriptor kMerloBoard{
    .type = BRD_MERLO,
    .macros = {"BRD_MERLO"},
    .router = RouterKind::Routed,
    .module = &kMerlo,
    .commands = kMerloTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 7}};

} // namespace brd
