// pending_boards.cpp - the board types whose modules are still to be written: what is
// known of them already (codes, names, accepted commands, registration, conversions).
// A routed type here answers every command, its initialisation too, with 4; each
// descriptor moves to its module's own file when the module comes.
#include "board_list.h"
#include "descriptor.h"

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

constexpr auto kMiradaTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_FREEBOARD, BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE,
              BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT, BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL,
              BRDCMD_ADSETSCAN, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT,
              BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT,
              BRDCMD_DIOOUTPUTBIT, BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET,
              BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE, BRDCMD_USERINT, BRDCMD_GETSTATUS,
              BRDCMD_CANCELOPTYPE, BRDCMD_PAUSEOP, BRDCMD_RESUMEOP, BRDCMD_SETUSERINTERRUPTFUNCTION,
              BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE, BRDCMD_WATCHDOGTRIGGER>);
static_assert(codes_unique(kMiradaTable));
constexpr BoardDescriptor kMiradaBoard{
    .type = BRD_MIRADA,
    .macros = {"BRD_MIRADA"},
    .router = RouterKind::Routed,
    .commands = kMiradaTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 19,
           .queue_types = 3,
           .queue_samples = 48},
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true})};

constexpr auto kMiradaiiTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_FREEBOARD, BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE,
              BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT, BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL,
              BRDCMD_ADSETSCAN, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT,
              BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT,
              BRDCMD_DIOOUTPUTBIT, BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET,
              BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE, BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY,
              BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES,
              BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_USERINT, BRDCMD_GETSTATUS, BRDCMD_CANCELOPTYPE,
              BRDCMD_PAUSEOP, BRDCMD_RESUMEOP, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM,
              BRDCMD_SETUSERINTERRUPTFUNCTION, BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE,
              BRDCMD_WATCHDOGTRIGGER, BRDCMD_SETTRIMDAC, BRDCMD_ENHANCEDFEATURESENABLE>);
static_assert(codes_unique(kMiradaiiTable));
constexpr BoardDescriptor kMiradaiiBoard{
    .type = BRD_MIRADAII,
    .macros = {"BRD_MIRADAII"},
    .router = RouterKind::Routed,
    .commands = kMiradaiiTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 19,
           .queue_types = 3,
           .queue_samples = 48},
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

constexpr auto kQuillazTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_FREEBOARD, BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE,
              BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT, BRDCMD_WATCHDOGENABLE,
              BRDCMD_WATCHDOGDISABLE, BRDCMD_WATCHDOGTRIGGER>);
static_assert(codes_unique(kQuillazTable));
constexpr BoardDescriptor kQuillazBoard{
    .type = 40, .router = RouterKind::Routed, .commands = kQuillazTable, .io = {.family = 40}};

constexpr auto kMiradaiiiTable = command_table(
    kNotBuilt<BRDCMD_INITBOARD, BRDCMD_FREEBOARD, BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE,
              BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT, BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL,
              BRDCMD_ADSETSCAN, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN, BRDCMD_DACONVERTSCANINT,
              BRDCMD_DASETSETTINGS, BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE,
              BRDCMD_DIOINPUTBIT, BRDCMD_DIOOUTPUTBIT, BRDCMD_COUNTERSETRATE,
              BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE,
              BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY, BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY,
              BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES, BRDCMD_SETREFERENCEVOLTAGES,
              BRDCMD_USERINT, BRDCMD_GETSTATUS, BRDCMD_CANCELOPTYPE, BRDCMD_PAUSEOP,
              BRDCMD_RESUMEOP, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_SETUSERINTERRUPTFUNCTION,
              BRDCMD_WATCHDOGENABLE, BRDCMD_WATCHDOGDISABLE, BRDCMD_WATCHDOGTRIGGER,
              BRDCMD_SETTRIMDAC, BRDCMD_ENHANCEDFEATURESENABLE, BRDCMD_SETPAGE>);
static_assert(codes_unique(kMiradaiiiTable));
constexpr BoardDescriptor kMiradaiiiBoard{
    .type = BRD_MIRADAIII,
    .macros = {"BRD_MIRADAIII"},
    .router = RouterKind::Routed,
    .commands = kMiradaiiiTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .family = 19,
           .queue_types = 3,
           .queue_samples = 48},
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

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

} // namespace brd
