// selwin.cpp - the SELWIN / WISPOPTO / DIO82C55 module (24): initialisation and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kSelwin{.base_low = 0x200,
                              .base_high = 0x3C0,
                              .irq = {kAnyLevel},
                              .release = simple_release,
                              .commands = dio::kCommands};

} // namespace brd
