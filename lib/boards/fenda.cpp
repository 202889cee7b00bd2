// fenda.cpp - the FENDA module (10): three interrupt levels; initialisation and release.
#include "board_release.h"
#include "counter_8254.h"
#include "dio_ports.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd {

constexpr auto kFendaCommands = command_table(kEngineCommands, dio::kCommands, i8254::kCommands,
                                              kUserIntCommands<kFendaUserInt>);

constexpr BoardModule kFenda{.base_low = 0x220,
                             .base_high = 0x3E0,
                             .irq = {level(0) | levels(2, 7), 3},
                             .clock_hz = 4000000,
                             .release = full_release,
                             .commands = kFendaCommands};

} // namespace brd
