// tessin.cpp - the TESSIN module (37), a PCI board: initialisation from the PCI bus,
// release, the watchdog, the user interrupt, and the PWM command that the export does
// itself.
#include "board_list.h"
#include "board_regs.h"
#include "board_release.h"
#include "core/errors.h"
#include "core/typed_op.h"
#include "descriptor.h"
#include "pwm_circuit.h"
#include "user_int_table.h"

namespace brd {
namespace {

// Watchdog registers, offsets from the board's base.
constexpr unsigned kWatchdogTimer = 60;   // timer value, 8 bits
constexpr unsigned kWatchdogOptions = 61; // options byte
constexpr unsigned kWatchdogCommand = 62; // command
constexpr uint8_t kWatchdogTriggerCmd = 1;
constexpr uint8_t kWatchdogDisableCmd = 2;
constexpr uint8_t kWatchdogEnableCmd = 4;

constexpr uint16_t kTessinDeviceId = 0x0800;

BRDERROR watchdog_enable(BoardInfo *board, const BRDWDPARAMS *wd) {
  if (!wd) return set_error(5, "ARGUMENT CANNOT BE NULL!");
  const uint16_t timer = wd->Timer16;
  if (timer > 0xFF) return set_error(5, "WATCHDOG TIMER VALUE IS 8-BIT, CANNOT EXCEED 255!");
  if (wd->Timer8 != 0) return set_error(5, "SECOND WATCHDOG TIMER NOT SUPPORTED!");
  write_reg(board, kWatchdogTimer, static_cast<uint8_t>(timer));
  write_reg(board, kWatchdogOptions, wd->Options);
  write_reg(board, kWatchdogCommand, kWatchdogEnableCmd);
  return 0;
}

BRDERROR watchdog_disable(BoardInfo *board) {
  write_reg(board, kWatchdogOptions, 0);
  write_reg(board, kWatchdogCommand, kWatchdogDisableCmd);
  return 0;
}

BRDERROR watchdog_trigger(BoardInfo *board) {
  write_reg(board, kWatchdogCommand, kWatchdogTriggerCmd);
  return 0;
}

// The user interrupt is paced by one of the board's counters, whose registers this
// library does not know: a start that needs the counter set to a rate cannot be made,
// and is refused before anything is started rather than run unpaced. Rate 0 leaves
// the counter as it is.
BRDERROR user_int_counter(BoardInfo *, const BRDUSERINT &r, uint32_t) {
  if (r.Rate == 0) return 0;
  return set_error(5, "CounterSetRateSingle in Userint failed!!");
}

} // namespace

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
    .steps = user_int::kUnarmed,
    .program_source = user_int_counter};

// No detection: the card was found by its IDs.
constexpr BoardModule kTessin{.base_low = 0,
                              .base_high = 0,
                              .irq = {0},
                              .release = full_release,
                              .pci_device_id = kTessinDeviceId};

constexpr std::array<Command, 4> kTessinOwnCommands{{
    {BRDCMD_WATCHDOGENABLE, typed_op<BRDCMD_WATCHDOGENABLE, watchdog_enable>},
    {BRDCMD_WATCHDOGDISABLE, typed_op<BRDCMD_WATCHDOGDISABLE, watchdog_disable>},
    {BRDCMD_WATCHDOGTRIGGER, typed_op<BRDCMD_WATCHDOGTRIGGER, watchdog_trigger>},
    // brdPWMFunction programs the circuit itself; the command only answers.
    {BRDCMD_PWMFUNCTION, accept_only},
}};

// The analog, D/A, waveform, digital, counter, calibration, EEPROM, PWM-register and
// board-level commands have no register interface this library knows: accepted and
// answered as any command without an operation, with 4, touching no register.
constexpr auto kTessinTable = command_table(
    kPciLifecycle, kEngineCommands, kUserIntCommands<kTessinUserInt>, kTessinOwnCommands,
    kNotBuilt<BRDCMD_ADSETSETTINGS, BRDCMD_ADSAMPLE, BRDCMD_ADSCAN, BRDCMD_ADSAMPLEINT,
              BRDCMD_ADSCANINT, BRDCMD_ADSETCHANNEL, BRDCMD_ADSETGAINTABLE, BRDCMD_DACONVERT,
              BRDCMD_DACONVERTSCAN, BRDCMD_DASETSETTINGS, BRDCMD_WGCOMMAND, BRDCMD_WGCONFIGSET,
              BRDCMD_WGCONFIGGET, BRDCMD_WGBUFFERSET, BRDCMD_DAFUNCTION, BRDCMD_DAUPDATE,
              BRDCMD_DIOSETCONFIG, BRDCMD_DIOINPUTBYTE, BRDCMD_DIOOUTPUTBYTE, BRDCMD_DIOINPUTBIT,
              BRDCMD_DIOOUTPUTBIT, BRDCMD_DIOSETPORTCONFIG, BRDCMD_DIOGETCONFIG,
              BRDCMD_COUNTERSETRATE, BRDCMD_COUNTERDIRECTSET, BRDCMD_COUNTERREAD,
              BRDCMD_COUNTERSETRATESINGLE, BRDCMD_COUNTERFUNCTION, BRDCMD_ADAUTOCAL,
              BRDCMD_ADCALVERIFY, BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY, BRDCMD_SETCALMUX,
              BRDCMD_GETREFERENCEVOLTAGES, BRDCMD_SETREFERENCEVOLTAGES, BRDCMD_DAMONITORSELECT,
              BRDCMD_GETEEPROM, BRDCMD_SETEEPROM, BRDCMD_PWMLOAD, BRDCMD_PWMCONFIG, BRDCMD_PWMCLEAR,
              BRDCMD_SETTRIMDAC, BRDCMD_CAPABILITIESREAD, BRDCMD_FPCOMMAND, BRDCMD_BOARDRESET,
              BRDCMD_GETBOARDCONFIG, BRDCMD_RESTORECALIBRATION>);
static_assert(codes_unique(kTessinTable));

// The service cannot read or clear the board's interrupt source: it posts one event per
// interrupt to the types that run callback-only.
constexpr BoardDescriptor kTessinBoard{.type = BRD_TESSIN,
                                       .macros = {"BRD_TESSIN"},
                                       .router = RouterKind::Routed,
                                       .module = &kTessin,
                                       .commands = kTessinTable,
                                       .io = {.family = 37,
                                              .routine = service::user_interrupt_routine,
                                              .queue_types = 1,
                                              .queue_samples = 16384},
                                       .conversions = {.to_volts = {.cls = AdClass::Bits12},
                                                       .to_code = {.cls = AdClass::Bits12},
                                                       .codes_12bit = true},
                                       .fpga_revision = true,
                                       .pwm = pwm_circuit::program};

} // namespace brd
