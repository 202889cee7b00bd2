// navila.cpp - the NAVILA module (30): two interrupt levels; initialisation and release.
#include "board_release.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kCommands = command_table(kEngineCommands, kUserIntCommands<kRothaUserInt>);

constexpr BoardModule kNavila{.base_low = 0x40,
                              .base_high = 0x3C0,
                              .irq = {level(0) | levels(3, 15), 2},
                              .release = full_release_int_inactive,
                              .commands = kCommands};

} // namespace brd
