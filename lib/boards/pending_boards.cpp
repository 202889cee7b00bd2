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


constexpr BoardDescriptor kType48Board{
    .type = 48, .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 48}};

} // namespace brd
