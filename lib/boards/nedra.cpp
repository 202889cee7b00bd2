// nedra.cpp - the NEDRA module (3): initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kNedra{.base_low = 0x240,
                             .base_high = 0x3C0,
                             .irq = {kAnyLevel},
                             .base_text = kBaseTextBrief,
                             .release = simple_release,
                             .commands = dio::kCommands};

} // namespace brd
