// vorin.cpp - the VORIN module (1): initialisation and release.
#include "board_release.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kCommands = command_table(kEngineCommands, kUserIntCommands<kVorinUserInt>);

constexpr BoardModule kVorin{.base_low = 0x200,
                             .base_high = 0x3C0,
                             .irq = {levels(2, 7)},
                             .base_text = kBaseTextBrief,
                             .release = full_release,
                             .commands = kCommands};

} // namespace brd
