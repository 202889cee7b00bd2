// vantis_zeld.cpp - the VANTIS (28) and ZELD (19) single-board computers: their
// initialisation limits, presence test and release.
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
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
                            .release = full_release};

constexpr dio::Layout kZeldPorts = dio::block_82c55(8);
constexpr auto kZeldTable = command_table(
    kIsaLifecycle, kSbcCommands,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETSCAN, BRDCMD_DACONVERT,
              BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT, BRDCMD_COUNTERSETRATE,
              BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE,
              BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE, BRDCMD_WATCHDOGTRIGGER>);
static_assert(codes_unique(kZeldTable));
constexpr BoardDescriptor kZeldBoard{
    .type = BRD_ZELD,
    .macros = {"BRD_ZELD"},
    .router = RouterKind::Routed,
    .module = &kZeld,
    .commands = kZeldTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .fixed_base = 0x218,
           .fixed_length = 2,
           .family = 19,
           .queue_types = 3,
           .queue_samples = 48},
    .dio = &kZeldPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

constexpr BoardModule kVantis{.base_low = 0x10,
                              .base_high = 0x400,
                              .irq = {levels(3, 11)},
                              .base_text = kBaseTextBrief,
                              .irq_text = kIntLevelTextBrief,
                              .detect = sbc::detect<kVantisInit>,
                              .hooks = sbc::kHooks,
                              .defaults = sbc::defaults<kVantisInit>,
                              .release = sbc::release_with_offset1_off};

constexpr dio::Layout kVantisPorts = dio::block_82c55(8);
constexpr auto kVantisTable = command_table(
    kIsaLifecycle, kSbcCommands,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETSCAN, BRDCMD_DACONVERT,
              BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT, BRDCMD_COUNTERSETRATE,
              BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE,
              BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY, BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY,
              BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES, BRDCMD_SETREFERENCEVOLTAGES,
              BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE,
              BRDCMD_WATCHDOGTRIGGER, BRDCMD_SETTRIMDAC>);
static_assert(codes_unique(kVantisTable));
constexpr BoardDescriptor kVantisBoard{
    .type = BRD_VANTIS,
    .macros = {"BRD_VANTIS"},
    .router = RouterKind::Routed,
    .module = &kVantis,
    .commands = kVantisTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 19,
           .queue_types = 3,
           .queue_samples = 48},
    .dio = &kVantisPorts,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

} // namespace brd
