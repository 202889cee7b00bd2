// relay_boards.cpp - the NEDRA (3), LUVEN (9) and TORNEL (17) modules: the same
// initialisation limits, the shared digital I/O and the simple release, so one
// module serves all three types.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kRelayBoard{.base_low = 0x240,
                                  .base_high = 0x3C0,
                                  .irq = {kAnyLevel},
                                  .base_text = kBaseTextBrief,
                                  .release = simple_release,
                                  .commands = dio::kCommands};

} // namespace brd
