// vantis_zeld.cpp - the VANTIS (28) and ZELD (19) single-board computers: their
// initialisation limits, presence test and release.
#include "board_release.h"
#include "dio_ports.h"
#include "modules.h"
#include "sbc.h"
#include "sbc_int.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr sbc::Variant kZeldInit{.pause_after_strobe = true,
                                 .threshold_test = true,
                                 .enhanced_on = false,
                                 .page = sbc::PageAtInit::ControlFirst};
constexpr sbc::Variant kVantisInit{.pause_after_strobe = true,
                                   .threshold_test = false,
                                   .enhanced_on = true,
                                   .page = sbc::PageAtInit::ControlLast};

} // namespace

constexpr auto kSbcCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kSbcUserInt>);

constexpr BoardModule kZeld{.base_low = 0x10,
                            .base_high = 0x400,
                            .irq = {levels(3, 11)},
                            .base_text = kBaseTextBrief,
                            .irq_text = kIntLevelTextBrief,
                            .detect = sbc::detect<kZeldInit>,
                            .hooks = sbc::kHooks,
                            .defaults = sbc::defaults<kZeldInit>,
                            .release = full_release,
                            .commands = kSbcCommands};

constexpr BoardModule kVantis{.base_low = 0x10,
                              .base_high = 0x400,
                              .irq = {levels(3, 11)},
                              .base_text = kBaseTextBrief,
                              .irq_text = kIntLevelTextBrief,
                              .detect = sbc::detect<kVantisInit>,
                              .hooks = sbc::kHooks,
                              .defaults = sbc::defaults<kVantisInit>,
                              .release = sbc::release_with_offset1_off,
                              .commands = kSbcCommands};

} // namespace brd
