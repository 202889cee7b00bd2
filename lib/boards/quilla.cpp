// quilla.cpp - the QUILLA single-board computer (35): initialisation, release, the
// command table of its analog circuit, counters and calibration, and the two-timer
// watchdog.
#include "board_list.h"
#include "board_regs.h"
#include "core/errors.h"
#include "core/registry.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "quilla_analog.h"
#include "quilla_chipset.h"
#include "quilla_dacal.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_adcal.h"
#include "sbc_cal.h"
#include "sbc_counter.h"
#include "sbc_int.h"
#include "sbc_measure.h"
#include "sbc_service.h"
#include "two_timer_watchdog.h"
#include "user_int_table.h"

namespace brd {
namespace {

constexpr sbc::Variant kQuillaInit{.pause_after_strobe = true,
                                   .threshold_test = false,
                                   .enhanced_on = false,
                                   .page = sbc::PageAtInit::First};

// The watchdog is stopped when the board is let go.
BRDERROR release(uint16_t handle) {
  if (BRDERROR error = sbc::release_with_offset1_off(handle)) return error;
  two_timer_watchdog_disable();
  return 0;
}

} // namespace

// Type 42's operations where the board has them, through its own page register.
constexpr auto kQuillaCommands = command_table(
    kEngineCommands, dio::kCommands, kUserIntCommands<kSbcUserInt>, kTwoTimerWatchdogCommands,
    sbc::ad_commands(quilla::ad_settings, sbc::ad_scan), sbc::kQuillaInt, quilla::kDaCommands,
    sbc::kCounterCommands, sbc::kCalAccessCommands, sbc::kReferenceCommands, sbc::kAdCalCommands,
    quilla::kDaCalCommands);

constexpr BoardModule kQuilla{.base_low = 0x80,
                              .base_high = 0x400,
                              .irq = {levels(3, 11)},
                              .base_text = kBaseTextBrief,
                              .irq_text = kIntLevelTextBrief,
                              .detect = sbc::detect<kQuillaInit>,
                              .hooks = sbc::kHooks,
                              .defaults = sbc::defaults<kQuillaInit>,
                              .release = release};

namespace {

// QUILLA: selector 0 writes the second byte to the board's own control register; 1 and 2
// set the direction of one of the two on-board ports through the chipset's fixed ports.
constexpr unsigned kQuillaControl = 11;

BRDERROR quilla_config(BoardInfo *board, const uint8_t *bytes) {
  if (!bytes) return set_error(5, "Configuration Array can not be NULL!!");
  const uint8_t id = bytes[0];
  if (id > 2) return set_error(5, "Invalid Port ID. For Quilla only ID 0,1 or 2 can be used");
  if (id == 0) {
    write_reg(board, kQuillaControl, bytes[1]);
    return 0;
  }
  quilla::chipset_direction(id, bytes[1] != 0);
  return 0;
}

} // namespace

constexpr dio::Layout kQuillaPorts = {
    .out = {.count = 5, .first = 8, .local = 3, .fixed = quilla::kChipsetPort0},
    .in = {.count = 5, .first = 8, .local = 3, .fixed = quilla::kChipsetPort0},
    .port_text = "INVALID DIO PORT..",
    .config = {.custom = quilla_config}};
constexpr auto kQuillaTable = command_table(kIsaLifecycle, kQuillaCommands);
static_assert(codes_unique(kQuillaTable));
constexpr BoardDescriptor kQuillaBoard{
    .type = BRD_QUILLA,
    .macros = {"BRD_QUILLA"},
    .router = RouterKind::Routed,
    .module = &kQuilla,
    .commands = kQuillaTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .io_span = 16, // the 16-byte register set
           .family = 35,
           .routine = sbc::service_routine,
           .queue_types = 3,
           .queue_samples = 48},
    .dio = &kQuillaPorts,
    .conversions = {.to_volts = {.cls = AdClass::Bits16, .fixed_10v = true},
                    .to_code = {.cls = AdClass::Bits16, .gain_shift = true},
                    .da_polarity_swapped = true},
    .fpga_revision = true};

} // namespace brd
