// jantor.cpp - the JANTOR module (20): initialisation, detection, release and the
// watchdog.
#include "board_init.h"
#include "board_list.h"
#include "board_regs.h"
#include "board_release.h"
#include "descriptor.h"
#include "dio_ports.h"
#include "user_int_table.h"

namespace brd {
namespace {

// Registers of the watchdog, on page 0.
constexpr unsigned kPageSelect = 0;       // write: the page of the paged registers
constexpr unsigned kWatchdogTimeLow = 28; // Timer16 bits 7-0; 29: bits 15-8
constexpr unsigned kWatchdogTime8 = 30;   // Timer8
constexpr unsigned kWatchdogControl = 31; // options; bit 5 runs it; kWatchdogRestart
// Enable ORs this bit into the caller's options and disable masks it out again, so both must use
// the same constant.
constexpr uint8_t kWatchdogRun = 0x20;
constexpr uint8_t kWatchdogRestart = 0x80;

bool detect(BoardInfo *board) {
  return probe_nibble(board, 8);
}

// The values are written as given: the watchdog itself checks nothing.
BRDERROR watchdog_enable(BoardInfo *board, void *record) {
  // The record is cast without a check, so the caller must pass a valid BRDWDPARAMS; a null
  // pointer would be dereferenced just below.
  const auto *p = static_cast<const BRDWDPARAMS *>(record);
  // The page has to be selected before the other writes: an earlier command may have left another
  // page active, and offsets 28 to 31 would then reach that page's registers.
  write_reg(board, kPageSelect, 0);
  // The 16-bit time is split low byte first: a Timer16 of 0x1234 puts 0x34 at offset 28 and 0x12
  // at offset 29.
  write_reg(board, kWatchdogTimeLow, static_cast<uint8_t>(p->Timer16));
  write_reg(board, kWatchdogTimeLow + 1, static_cast<uint8_t>(p->Timer16 >> 8));
  write_reg(board, kWatchdogTime8, p->Timer8);
  // The control register comes last, so both times are in place when bit 5 starts the watchdog.
  // The bit is set whatever the caller passes: options of 0x10 are written as 0x30.
  write_reg(board, kWatchdogControl, static_cast<uint8_t>(p->Options | kWatchdogRun));
  return 0;
}

BRDERROR watchdog_disable(BoardInfo *board, void *) {
  write_reg(board, kPageSelect, 0);
  // Reads the register first so that just bit 5 changes and the options stay as they were: 0x30
  // becomes 0x10. The cast narrows the result, which the bit operators promote to int.
  write_reg(board, kWatchdogControl,
            static_cast<uint8_t>(read_reg(board, kWatchdogControl) & ~kWatchdogRun));
  return 0;
}

// Needs no record and reads nothing back. The control register gets exactly 0x80, so the option
// bits and bit 5 are written as 0 along with the restart bit.
BRDERROR watchdog_trigger(BoardInfo *board, void *) {
  write_reg(board, kPageSelect, 0);
  write_reg(board, kWatchdogControl, kWatchdogRestart);
  return 0;
}

constexpr std::array<Command, 3> kWatchdog{{
    {BRDCMD_WATCHDOGENABLE, watchdog_enable},
    {BRDCMD_WATCHDOGDISABLE, watchdog_disable},
    {BRDCMD_WATCHDOGTRIGGER, watchdog_trigger},
}};

} // namespace

// Sources other than 0 and 1 keep the caller's IntType.
constexpr UserIntFamily kJantorUserInt{
    .checks = {user_int::rate_above(10000000, user_int::kHertz),
               user_int::running(user_int::kDaOrUserTypes, user_int::kDaOrUser,
                                 UserIntCheck::When::Source0)},
    .by_source = {{{0, 16}, {1, 4}}},
    .other_sources = 0,
    .service_code = 15,
    .set = &kCommonSetFunction,
    .steps = user_int::kArmed};

// The watchdog handlers join the general ones here. A command left out of this list cannot reach
// the board's table below, even if its function exists.
constexpr auto kJantorCommands =
    command_table(kEngineCommands, dio::kCommands, kUserIntCommands<kJantorUserInt>, kWatchdog);

// The clock of 10000000 is the same number as the limit in the user interrupt rate check above; a
// change to one calls for a look at the other.
constexpr BoardModule kJantor{.base_low = 0x10,
                              .base_high = 0x900,
                              .irq = {levels(4, 7)},
                              .clock_hz = 10000000,
                              .detect = detect,
                              .release = full_release};

// Output and input use the same port description, so a port is written and read at one offset. The
// configuration is a single byte at offset 22.
constexpr dio::Layout kJantorPorts = {.out = dio::ports(5, 16),
                                      .in = dio::ports(5, 16),
                                      .port_text = dio::kPortSpecified,
                                      .bit_output = dio::BitOutput::CommandByte,
                                      .config = {.offset = 22, .count = 1}};
constexpr auto kJantorTable = command_table(
    kIsaLifecycle, kJantorCommands,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_DACONVERT, BRDCMD_DACONVERTSCAN,
              BRDCMD_DACONVERTSCANINT, BRDCMD_DASETSETTINGS, BRDCMD_COUNTERSETRATE,
              BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD, BRDCMD_COUNTERSETRATESINGLE,
              BRDCMD_ADAUTOCAL, BRDCMD_ADCALVERIFY, BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY,
              BRDCMD_SETCALMUX, BRDCMD_GETREFERENCEVOLTAGES, BRDCMD_SETREFERENCEVOLTAGES,
              BRDCMD_DAGETOFFSETS, BRDCMD_DASETOFFSETS, BRDCMD_GETEEPROM, BRDCMD_SETEEPROM,
              BRDCMD_PWMLOAD, BRDCMD_PWMCONFIG, BRDCMD_PWMCLEAR, BRDCMD_PWMFUNCTION,
              BRDCMD_SETTRIMDAC>);
// Guards the long kNotBuilt list: a code that is also among the board's own commands would be
// found here at build time.
static_assert(codes_unique(kJantorTable));
// A length of 32 covers offsets 0 to 31, and 31 is the watchdog's control register. A register
// beyond it would need a larger io_length.
constexpr BoardDescriptor kJantorBoard{
    .type = BRD_JANTOR,
    .macros = {"BRD_JANTOR"},
    .router = RouterKind::Routed,
    .module = &kJantor,
    .commands = kJantorTable,
    .io = {.isa = BoardResources::Isa::IoAndInterrupt,
           .io_length = 32,
           .family = 20,
           .queue_types = 3,
           .queue_samples = 1024},
    .dio = &kJantorPorts,
    .conversions = conversions_both({.cls = AdClass::Bits16, .fixed_10v = true})};

} // namespace brd
