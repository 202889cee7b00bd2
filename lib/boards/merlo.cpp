// merlo.cpp - the MERLO module (7), two AM9513A counter chips: initialisation with the
// chips' reset, the interrupt hooks, and release.
#include "board_list.h"
#include "board_regs.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr unsigned kChip1Command = 1;
constexpr unsigned kChip2Command = 5;
constexpr unsigned kIntEnable = 6; // selected by command 0x1F on chip 2
constexpr uint8_t kSelectIntEnable = 0x1F;

void reset_chips(BoardInfo *board) {
  for (unsigned port : {kChip1Command, kChip2Command})
    for (uint8_t command : {0xFF, 0x5F, 0x15})
      write_reg(board, port, command);
}

BRDERROR reset_command(BoardInfo *board, void *) {
  reset_chips(board);
  return 0;
}

BRDERROR set_int_enable(const BoardInfo *board, uint8_t on) {
  write_reg(board, kChip2Command, kSelectIntEnable);
  write_reg(board, kIntEnable, on);
  return 0;
}
BRDERROR enable_hook(BoardInfo *board, uint32_t) {
  return set_int_enable(board, 1);
}
BRDERROR disable_hook(BoardInfo *board, uint32_t) {
  return set_int_enable(board, 0);
}

constexpr auto kCommands =
    command_table(kEngineCommands, std::array{Command{BRDCMD_MERLORESET, reset_command}},
                  kUserIntCommands<kAm9513UserInt, kAm9513SetFunction>);
static_assert(codes_unique(kCommands));

} // namespace

constexpr BoardModule kMerlo{.base_low = 0x240,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .irq_text = kIntLevelText,
                             .hooks = {.enable = enable_hook, .disable = disable_hook},
                             .defaults = reset_chips,
                             .release = full_release};

constexpr auto kMerloTable = command_table(
    kIsaLifecycle, kCommands,
    kNotBuilt<BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT,
              BRDCMD_MERLOSETMMR, BRDCMD_MERLOSETCMR, BRDCMD_MERLOCOUNTERCONTROL,
              BRDCMD_MERLOSETLOADREGISTER, BRDCMD_MERLOSETHOLDREGISTER,
              BRDCMD_MERLOREADHOLDREGISTER, BRDCMD_MERLOSPECIALCOUNTERFUNCTION,
              BRDCMD_MERLOMEASUREFREQUENCY, BRDCMD_MERLOMEASUREPERIOD,
              BRDCMD_MERLOPULSEWIDTHMODULATION, BRDCMD_PWMFUNCTION>);
static_assert(codes_unique(kMerloTable));
constexpr BoardDescriptor kMerloBoard{
    .type = BRD_MERLO,
    .macros = {"BRD_MERLO"},
    .router = RouterKind::Routed,
    .module = &kMerlo,
    .commands = kMerloTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 7}};

} // namespace brd
