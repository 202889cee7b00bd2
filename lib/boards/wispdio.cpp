// wispdio.cpp - the WISPDIO module (13): initialisation and release. Its interrupt hooks
// do nothing.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kWispdioCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kWispdioUserInt>);

constexpr BoardModule kWispdio{.base_low = 0x100,
                               .base_high = 0x3C0,
                               .irq = {levels(2, 15) & ~level(8) & ~level(9)},
                               .irq_text = kIntLevelText,
                               .release = full_release_int_inactive,
                               .commands = kWispdioCommands};

} // namespace brd
