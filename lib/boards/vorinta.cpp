// vorinta.cpp - the VORINTA module (11): initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kVorinta{.base_low = 0x100,
                               .base_high = 0x3C0,
                               .irq = {kAnyLevel},
                               .release = simple_release,
                               .commands = dio::kCommands};

} // namespace brd
