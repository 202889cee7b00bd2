// pending_boards.cpp - the board types whose modules are still to be written: what is
// known of them already (codes, names, accepted commands, registration, conversions).
// A routed type here answers every command, its initialisation too, with 4; each
// descriptor moves to its module's own file when the module comes.
#include "board_list.h"
#include "descriptor.h"

namespace brd {

constexpr BoardDescriptor kKorvelBoard{.type = BRD_KORVEL,
                                       .macros = {"BRD_KORVEL"},
                                       .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                              .family = 0,
                                              .queue_types = 3,
                                              .queue_samples = 256},
                                       .conversions = conversions_both({.cls = AdClass::Bits16})};

constexpr BoardDescriptor kPalixBoard{
    .type = BRD_PALIX, .macros = {"BRD_PALIX"}, .io = {.family = 2}};

constexpr BoardDescriptor kTibelBoard{
    .type = BRD_TIBEL, .macros = {"BRD_TIBEL"}, .io = {.family = 5}};


constexpr auto kNuvikTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOSETPORTCONFIG,
              BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_WATCHDOGENABLE, BRDCMD_PWMCONFIG>);
static_assert(codes_unique(kNuvikTable));
constexpr BoardDescriptor kNuvikBoard{
    .type = BRD_NUVIK,
    .macros = {"BRD_NUVIK"},
    .router = RouterKind::Routed,
    .commands = kNuvikTable,
    .io = {.family = 43},
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

constexpr BoardDescriptor kType47Board{
    .type = 47, .io = {.family = 47, .queue_types = 1, .queue_samples = 2048}};

constexpr BoardDescriptor kType48Board{
    .type = 48, .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 48}};

constexpr BoardDescriptor kType49Board{
    .type = 49, .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 49}};

} // namespace brd
