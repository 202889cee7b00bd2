// vorinse.cpp - the VORINSE module (14): initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kVorinse{.base_low = 0x220,
                               .base_high = 0x3E0,
                               .irq = {kAnyLevel},
                               .release = simple_release,
                               .commands = dio::kCommands};

} // namespace brd
