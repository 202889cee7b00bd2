// rotha.cpp - the ROTHA module (6): two interrupt levels; initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kRothaCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kRothaUserInt>);

constexpr BoardModule kRotha{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {level(0) | levels(2, 7), 2},
                             .release = full_release_int_inactive,
                             .commands = kRothaCommands};

} // namespace brd
