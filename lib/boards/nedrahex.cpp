// nedrahex.cpp - the NEDRAHEX module (39): initialisation and release.
#include "board_release.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kCommands = kUserIntCommands<kNedrahexUserInt, kNedrahexSetFunction>;

constexpr BoardModule kNedrahex{.base_low = 0x240,
                                .base_high = 0x3C0,
                                .irq = {kAnyLevel},
                                .base_text = kBaseTextBrief,
                                .release = simple_release,
                                .commands = kCommands};

} // namespace brd
