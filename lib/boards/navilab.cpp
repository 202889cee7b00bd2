// navilab.cpp - the NAVILAB module (29): two interrupt levels; initialisation and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kCommands =
    command_table(kEngineCommands, kUserIntCommands<kAm9513UserInt, kAm9513SetFunction>);

constexpr BoardModule kNavilab{.base_low = 0x40,
                               .base_high = 0x3C0,
                               .irq = {level(0) | levels(3, 15), 2},
                               .release = full_release};

constexpr auto kNavilabTable = command_table(
    kIsaLifecycle, kCommands,
    kNotBuilt<BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT,
              BRDCMD_MERLOSETMMR, BRDCMD_MERLOSETCMR, BRDCMD_MERLOCOUNTERCONTROL,
              BRDCMD_MERLOSETLOADREGISTER, BRDCMD_MERLOSETHOLDREGISTER,
              BRDCMD_MERLOREADHOLDREGISTER, BRDCMD_MERLOSPECIALCOUNTERFUNCTION,
              BRDCMD_MERLOMEASUREFREQUENCY, BRDCMD_MERLOMEASUREPERIOD, BRDCMD_MERLORESET,
              BRDCMD_MERLOPULSEWIDTHMODULATION, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM,
              BRDCMD_PWMFUNCTION, BRDCMD_INTERRUPTCONTROL>);
static_assert(codes_unique(kNavilabTable));
constexpr BoardDescriptor kNavilabBoard{
    .type = BRD_NAVILAB,
    .macros = {"BRD_NAVILAB"},
    .router = RouterKind::Routed,
    .module = &kNavilab,
    .commands = kNavilabTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 29}};

} // namespace brd
