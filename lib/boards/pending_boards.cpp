// pending_boards.cpp - the board types whose modules are still to be written: what is
// known of them already (codes, names, accepted commands, registration, conversions).
// A routed type here answers every command, its initialisation too, with 4; each
// descriptor moves to its module's own file when the module comes.
#include "pending_boards.h"

#include "board_list.h"
#include "descriptor.h"
#include "pwm_circuit.h"
#include "user_int_table.h"

namespace brd {

constexpr BoardDescriptor kKorvelBoard{.type = BRD_KORVEL,
                                       .macros = {"BRD_KORVEL"},
                                       .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                                              .family = 0,
                                              .queue_types = 3,
                                              .queue_samples = 256},
                                       .conversions = conversions_both({.cls = AdClass::Bits16})};

constexpr BoardDescriptor kPalixBoard{
    .type = BRD_PALIX, .macros = {"BRD_PALIX"}, .io = {.family = 2}};

constexpr BoardDescriptor kTibelBoard{
    .type = BRD_TIBEL, .macros = {"BRD_TIBEL"}, .io = {.family = 5}};

constexpr auto kOstralTable = command_table(
    kNotBuilt<BRDCMD_PCIINITBOARD, BRDCMD_FREEBOARD, BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE,
              BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTWORD, BRDCMD_DIOOUTPUTWORD, BRDCMD_DIOINPUTBIT,
              BRDCMD_DIOINPUTINT, BRDCMD_DIOOUTPUTINT, BRDCMD_DIOOUTPUTBIT, BRDCMD_COUNTERSETRATE,
              BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE,
              BRDCMD_USERINT, BRDCMD_GETSTATUS, BRDCMD_CANCELOPTYPE, BRDCMD_PAUSEOP,
              BRDCMD_RESUMEOP>);
static_assert(codes_unique(kOstralTable));
constexpr BoardDescriptor kOstralBoard{
    .type = BRD_OSTRAL,
    .macros = {"BRD_OSTRAL"},
    .router = RouterKind::Routed,
    .commands = kOstralTable,
    .io = {.family = 26, .queue_types = 160, .queue_samples = 2048}};

constexpr auto kTessinTable = command_table(
    kNotBuilt<
        BRDCMD_PCIINITBOARD, BRDCMD_FREEBOARD, BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN,
        BRDCMD_ADSAMPLEINT, BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETGAINTABLE,
        BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN, BRDCMD_DASETSETTINGS, BRDCMD_WGCOMMAND,
        BRDCMD_WGCONFIGSET, BRDCMD_WGCONFIGGET, BRDCMD_WGBUFFERSET, BRDCMD_DAFUNCTION,
        BRDCMD_DAUPDATE, BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE,
        BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT, BRDCMD_DIOSETPORTCONFIG, BRDCMD_DIOGETCONFIG,
        BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD,
        BRDCMD_COUNTERSETRATESINGLE, BRDCMD_COUNTERFUNCTION, BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY,
        BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES,
        BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_DAMONITORSELECT, BRDCMD_USERINT, BRDCMD_GETSTATUS,
        BRDCMD_CANCELOPTYPE, BRDCMD_PAUSEOP, BRDCMD_RESUMEOP, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM,
        BRDCMD_SETUSERINTERRUPTFUNCTION, BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE,
        BRDCMD_WATCHDOGTRIGGER, BRDCMD_PWMLOAD, BRDCMD_PWMCONFIG, BRDCMD_PWMCLEAR,
        BRDCMD_PWMFUNCTION, BRDCMD_SETTRIMDAC, BRDCMD_CAPABILITIESREAD, BRDCMD_FPCOMMAND,
        BRDCMD_BOARDRESET, BRDCMD_GETBOARDCONFIG, BRDCMD_RESTORECALIBRATION>);
static_assert(codes_unique(kTessinTable));
constexpr BoardDescriptor kTessinBoard{
    .type = BRD_TESSIN,
    .macros = {"BRD_TESSIN"},
    .router = RouterKind::Routed,
    .commands = kTessinTable,
    .io = {.family = 37, .queue_types = 1, .queue_samples = 16384},
    .conversions = {.to_volts = {.cls = AdClass::Bits12},
                    .to_code = {.cls = AdClass::Bits12},
                    .codes_12bit = true},
    .fpga_revision = true,
    .pwm = pwm_circuit::program};

constexpr auto kNuvikTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOSETPORTCONFIG,
              BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_WATCHDOGENABLE, BRDCMD_PWMCONFIG>);
static_assert(codes_unique(kNuvikTable));
constexpr BoardDescriptor kNuvikBoard{
    .type = BRD_NUVIK,
    .macros = {"BRD_NUVIK"},
    .router = RouterKind::Routed,
    .commands = kNuvikTable,
    .io = {.family = 43},
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

constexpr BoardDescriptor kType47Board{
    .type = 47, .io = {.family = 47, .queue_types = 1, .queue_samples = 2048}};

constexpr BoardDescriptor kType48Board{
    .type = 48, .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 48}};

constexpr BoardDescriptor kType49Board{
    .type = 49, .io = {.isa = BoardResources::Isa::IoAndInterrupt, .family = 49}};

// The busy test looks at type 16 although the start always takes type 8.
constexpr UserIntFamily kTessinUserInt{
    .checks = {user_int::rate_above(50000000, "INVALID FREQUENCY SPECIFIED..MAX = 50MHZ"),
               user_int::source_above(
                   0xFF, 2,
                   "Invalid Clock Source specified. Valid values are 0=50Mhz,1=5Mhz or "
                   "2 = EXTERNAL"),
               user_int::running(16, user_int::kUserBusy)},
    .by_source = {},
    .other_sources = 8,
    .service_code = 0x71,
    .set = &kCommonSetFunction,
    .steps = user_int::kUnarmed};

// OSTRAL has no set-function command of its own; its start registers the callback
// through the common routine.
constexpr UserIntFamily kOstralUserInt{.checks = {},
                                       .by_source = {},
                                       .other_sources = 8,
                                       .service_code = 6,
                                       .set = &kCommonSetFunction,
                                       .steps = user_int::kUnarmed};

} // namespace brd
