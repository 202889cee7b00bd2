// navila.cpp - the NAVILA module (30): two interrupt levels; initialisation and release.
#include "board_release.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kNavila{.base_low = 0x40,
                              .base_high = 0x3C0,
                              .irq = {level(0) | levels(3, 15), 2},
                              .release = full_release_int_inactive,
                              .commands = kEngineCommands};

} // namespace brd
