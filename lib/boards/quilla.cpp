// quilla.cpp - the QUILLA single-board computer (35): initialisation and release.
#include "board_regs.h"
#include "dio_ports.h"
#include "core/registry.h"
#include "modules.h"
#include "sbc.h"
#include "sbc_int.h"
#include "two_timer_watchdog.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr sbc::Variant kQuillaInit{.pause_after_strobe = true,
                                   .threshold_test = false,
                                   .enhanced_on = false,
                                   .page = sbc::PageAtInit::PageRegisterFirst};

// The watchdog is stopped when the board is let go.
BRDERROR release(uint16_t handle) {
  if (BRDERROR error = sbc::release_with_offset1_off(handle)) return error;
  two_timer_watchdog_disable();
  return 0;
}

} // namespace

constexpr auto kQuillaCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kSbcUserInt>);

constexpr BoardModule kQuilla{.base_low = 0x80,
                              .base_high = 0x400,
                              .irq = {levels(3, 11)},
                              .base_text = kBaseTextBrief,
                              .irq_text = kIntLevelTextBrief,
                              .detect = sbc::detect<kQuillaInit>,
                              .hooks = sbc::kHooks,
                              .defaults = sbc::defaults<kQuillaInit>,
                              .release = release,
                              .commands = kQuillaCommands};

} // namespace brd
