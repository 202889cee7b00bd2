// mirada.cpp - the MIRADA single-board computers: MIRADA (25), MIRADAII (33) and
// MIRADAIII (42). Their initialisation limits and variants, and the command tables that
// the family's operations plug into.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_adcal.h"
#include "sbc_cal.h"
#include "sbc_counter.h"
#include "sbc_da.h"
#include "sbc_dacal.h"
#include "sbc_int.h"
#include "sbc_measure.h"
#include "sbc_service.h"
#include "sbc_watchdog.h"
#include "user_int_table.h"

namespace brd {
namespace {

// The three variants share the first page and enhanced_on false. They differ in two flags: MIRADA
// has the threshold test, MIRADAII the pause after the strobe, MIRADAIII neither.
constexpr sbc::Variant kMiradaInit{.pause_after_strobe = false,
                                   .threshold_test = true,
                                   .enhanced_on = false,
                                   .page = sbc::PageAtInit::First};
constexpr sbc::Variant kMiradaiiInit{.pause_after_strobe = true,
                                     .threshold_test = false,
                                     .enhanced_on = false,
                                     .page = sbc::PageAtInit::First};
constexpr sbc::Variant kMiradaiiiInit{.pause_after_strobe = false,
                                      .threshold_test = false,
                                      .enhanced_on = false,
                                      .page = sbc::PageAtInit::First};

// What every member does the same way.
constexpr auto kShared =
    command_table(kIsaLifecycle, kEngineCommands, sbc::kDaCommands, dio::kCommands,
                  sbc::kCounterCommands, kUserIntCommands<kSbcUserInt>, sbc::kWatchdogCommands);

// The calibration: its access (EEPROM, trim DACs, multiplexer), the reference voltages
// and the procedures, each member's by its type.
constexpr auto kCalibration = command_table(sbc::kCalAccessCommands, sbc::kReferenceCommands,
                                            sbc::kAdCalCommands, sbc::kDaCalCommands);

// Called by all three descriptors, so a change here reaches the whole family. The family number 19
// is deliberately separate from the board types 25, 33 and 42.
constexpr BoardResources resources() {
  return {.isa = BoardResources::Isa::IoAndInterrupt,
          .io_span = 16, // the 16-byte register set
          .family = 19,
          .routine = sbc::service_routine,
          .queue_types = 3,
          .queue_samples = 48};
}

// MIRADAII and MIRADAIII sit at 0x280 only, MIRADA anywhere from 16 to 1024.
constexpr BoardModule member(uint16_t base_low, uint16_t base_high, bool (*detect)(BoardInfo *),
                             void (*defaults)(BoardInfo *)) {
  // Fills in what the members have in common, so they differ just in the address limits and the
  // two functions passed in. Equal limits, as in 0x280 to 0x280, leave a single valid base.
  return {.base_low = base_low,
          .base_high = base_high,
          .irq = {levels(3, 11)},
          .base_text = kBaseTextBrief,
          .irq_text = kIntLevelTextBrief,
          .detect = detect,
          .hooks = sbc::kHooks,
          .defaults = defaults,
          .release = full_release};
}

} // namespace

// The variant is a template argument, which gives plain functions that fit the module's pointers.
// Nothing ties the two together, so detect and defaults must be given the same variant by hand.
constexpr BoardModule kMirada =
    member(0x10, 0x400, sbc::detect<kMiradaInit>, sbc::defaults<kMiradaInit>);
constexpr dio::Layout kMiradaPorts = dio::block_82c55(sbc::kDioPort0);
// Takes the rewriting form of the A/D scan and its own interrupt list, and leaves out
// kCalibration, so the calibration commands are not in this table.
constexpr auto kMiradaTable = command_table(
    kShared, sbc::ad_commands(sbc::ad_settings_mirada, sbc::ad_scan_rewrite), sbc::kMiradaInt);
static_assert(codes_unique(kMiradaTable));
constexpr BoardDescriptor kMiradaBoard{
    .type = BRD_MIRADA,
    .macros = {"BRD_MIRADA"},
    .router = RouterKind::Routed,
    .module = &kMirada,
    .commands = kMiradaTable,
    .io = resources(),
    .dio = &kMiradaPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

// Passing the MIRADAII variant to both templates keeps its strobe pause setting the same in
// detection and in the defaults.
constexpr BoardModule kMiradaii =
    member(0x280, 0x280, sbc::detect<kMiradaiiInit>, sbc::defaults<kMiradaiiInit>);
constexpr dio::Layout kMiradaiiPorts = dio::block_82c55(sbc::kDioPort0);
// The A/D settings are its own, but the interrupt commands are the MIRADAIII list. A change to
// that list therefore affects both boards.
constexpr auto kMiradaiiTable =
    command_table(kShared, sbc::ad_commands(sbc::ad_settings_miradaii, sbc::ad_scan),
                  sbc::kMiradaiiiInt, kCalibration, sbc::kEnhancedCommand);
// kCalibration joins four lists and is merged with five more entries here, so a code added to one
// of the sbc lists can clash far from where it was written; the build stops here if it does.
static_assert(codes_unique(kMiradaiiTable));
// Keeps the gain shift that MIRADA uses, although most of its command lists follow MIRADAIII.
// Conversions and commands are chosen separately.
constexpr BoardDescriptor kMiradaiiBoard{
    .type = BRD_MIRADAII,
    .macros = {"BRD_MIRADAII"},
    .router = RouterKind::Routed,
    .module = &kMiradaii,
    .commands = kMiradaiiTable,
    .io = resources(),
    .dio = &kMiradaiiPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

constexpr BoardModule kMiradaiii =
    member(0x280, 0x280, sbc::detect<kMiradaiiiInit>, sbc::defaults<kMiradaiiiInit>);
constexpr dio::Layout kMiradaiiiPorts = dio::block_82c55(sbc::kDioPort0);
// Adds the D/A settings and page commands to what the family shares, and does without the enhanced
// command that MIRADAII has.
constexpr auto kMiradaiiiTable =
    command_table(kShared, sbc::ad_commands(sbc::ad_settings_miradaiii, sbc::ad_scan),
                  sbc::kMiradaiiiInt, sbc::kDaSettingsCommand, kCalibration, sbc::kPageCommands);
static_assert(codes_unique(kMiradaiiiTable));
// Its unipolar gain codes are not shifted: gains 1-3 span 0-5, 0-2.5 and 0-1.25 V.
constexpr BoardDescriptor kMiradaiiiBoard{
    .type = BRD_MIRADAIII,
    .macros = {"BRD_MIRADAIII"},
    .router = RouterKind::Routed,
    .module = &kMiradaiii,
    .commands = kMiradaiiiTable,
    .io = resources(),
    .dio = &kMiradaiiiPorts,
    .conversions = conversions_both({.cls = AdClass::Bits16, .fixed_10v = true}),
    .fpga_revision = true};

} // namespace brd
