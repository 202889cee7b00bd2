// vantis_zeld.cpp - the VANTIS (28) and ZELD (19) single-board computers: their
// initialisation limits, presence test and release, and the command tables that the
// family's operations plug into. ZELD is MIRADA with a watchdog of its own.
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

// Two board types are assembled from one family's parts. Each has a variant that is handed to its
// presence test and defaults, a module record, a port layout, a command table and a descriptor
// that joins them. Both tables start from the same shared commands and add their own A/D,
// interrupt and watchdog entries; both descriptors name the same service routine.
constexpr sbc::Variant kZeldInit{.pause_after_strobe = true,
                                 .threshold_test = true,
                                 .enhanced_on = false,
                                 .page = sbc::PageAtInit::First};
// Three fields differ from ZELD's variant: no threshold test, enhanced_on set, and the last page
// instead of the first. Pass the same variant to detect and defaults, or the test and the setup
// would work from different settings.
constexpr sbc::Variant kVantisInit{.pause_after_strobe = true,
                                   .threshold_test = false,
                                   .enhanced_on = true,
                                   .page = sbc::PageAtInit::Last};

// An entry added here lands in both boards' tables; if its code is also in one of a board's own
// groups, that board's codes_unique assertion stops the build.
constexpr auto kShared =
    command_table(kIsaLifecycle, kEngineCommands, sbc::kDaCommands, dio::kCommands,
                  sbc::kCounterCommands, kUserIntCommands<kSbcUserInt>);

} // namespace

constexpr BoardModule kZeld{.base_low = 0x10,
                            .base_high = 0x400,
                            .irq = {levels(3, 11)},
                            .base_text = kBaseTextBrief,
                            .irq_text = kIntLevelTextBrief,
                            .detect = sbc::detect<kZeldInit>,
                            .hooks = sbc::kHooks,
                            .defaults = sbc::defaults<kZeldInit>,
                            .release = full_release};

constexpr dio::Layout kZeldPorts = dio::block_82c55(sbc::kDioPort0);
// The ZELD watchdog set carries the same three command codes as kWatchdogCommands, so a table can
// hold only one of the two.
constexpr auto kZeldTable =
    command_table(kShared, sbc::ad_commands(sbc::ad_settings_mirada, sbc::ad_scan_rewrite),
                  sbc::kMiradaInt, sbc::kZeldWatchdogCommands);
static_assert(codes_unique(kZeldTable));
// The two ports from kZeldIndex are listed apart from the 16 at the base, because the watchdog's
// index and data ports do not move with the board's base address.
constexpr BoardDescriptor kZeldBoard{
    .type = BRD_ZELD,
    .macros = {"BRD_ZELD"},
    .router = RouterKind::Routed,
    .module = &kZeld,
    .commands = kZeldTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .io_span = 16, // the 16-byte register set
           .fixed = {{{sbc::kZeldIndex, 2}}},
           .family = 19,
           .routine = sbc::service_routine,
           .queue_types = 3,
           .queue_samples = 48},
    .dio = &kZeldPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

// The address and level limits equal ZELD's, but release goes through release_with_offset1_off
// instead of full_release.
constexpr BoardModule kVantis{.base_low = 0x10,
                              .base_high = 0x400,
                              .irq = {levels(3, 11)},
                              .base_text = kBaseTextBrief,
                              .irq_text = kIntLevelTextBrief,
                              .detect = sbc::detect<kVantisInit>,
                              .hooks = sbc::kHooks,
                              .defaults = sbc::defaults<kVantisInit>,
                              .release = sbc::release_with_offset1_off};

constexpr dio::Layout kVantisPorts = dio::block_82c55(sbc::kDioPort0);
// The A/D scan routine is the one ZELD uses and only the settings routine differs. The calibration
// and reference groups are added for this board alone.
constexpr auto kVantisTable =
    command_table(kShared, sbc::ad_commands(sbc::ad_settings_vantis, sbc::ad_scan_rewrite),
                  sbc::kVantisInt, sbc::kWatchdogCommands, sbc::kCalAccessCommands,
                  sbc::kReferenceCommands, sbc::kAdCalCommands, sbc::kDaCalCommands);
static_assert(codes_unique(kVantisTable));
// The family is 19 as for ZELD, although the board type is 28: the two share the service routine
// and the same queue sizes.
constexpr BoardDescriptor kVantisBoard{
    .type = BRD_VANTIS,
    .macros = {"BRD_VANTIS"},
    .router = RouterKind::Routed,
    .module = &kVantis,
    .commands = kVantisTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .io_span = 16, // the 16-byte register set
           .family = 19,
           .routine = sbc::service_routine,
           .queue_types = 3,
           .queue_samples = 48},
    .dio = &kVantisPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

} // namespace brd
