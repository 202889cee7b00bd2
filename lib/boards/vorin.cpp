// vorin.cpp - the VORIN module (1): initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kVorinCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kVorinUserInt>);

constexpr BoardModule kVorin{.base_low = 0x200,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .base_text = kBaseTextBrief,
                             .release = full_release,
                             .commands = kVorinCommands};

} // namespace brd
