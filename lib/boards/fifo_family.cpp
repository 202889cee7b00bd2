// fifo_family.cpp - the modules of the 32-channel FIFO A/D family: KORMAN (12),
// KORMANE (27), RUFEL (32), KORMANI (34), ARGOLA (36). Their initialisation and release,
// the enhanced features, and the command tables that the family's operations plug into.
#include "fifo_family.h"

#include "descriptor.h"
#include "hw/board_state.h"

#include "board_init.h"
#include "board_list.h"
#include "board_regs.h"
#include "board_release.h"
#include "counter_8254.h"
#include "dio_ports.h"
#include "fifo_ad.h"
#include "fifo_cal.h"
#include "fifo_da.h"
#include "fifo_dio.h"
#include "fifo_int.h"
#include "fifo_regs.h"
#include "fifo_service.h"
#include "fifo_waveform.h"
#include "user_int_table.h"

namespace brd::fifo {

// The register written here also takes kAcknowledge in int_enable_hook, so page changes and
// interrupt acknowledges share one offset.
void select_page(const BoardInfo *board, uint8_t page) {
  write_reg(board, kPageSelect, page);
}

// The revision has to be stored before anything chooses by it: uses_older_eeprom and large_fifo in
// the interrupt set-up both read FpgaRevision. A KORMAN that reads 0x2F here gets the older EEPROM
// sequence, one that reads 0x30 the current one.
void read_fpga_revision(BoardInfo *board) {
  select_page(board, kPageCalibration);
  board->Config.FpgaRevision = read_reg(board, kFpgaRevision);
  select_page(board, kPageDio);
}

void reset_ad_fifo(const BoardInfo *board) {
  uint8_t control = read_reg(board, kFifoControl);
  // The mask keeps the transfer mode through the reset; every other bit read back is written as 0,
  // so a setting added to this register must join the mask to survive.
  write_reg(board, kFifoControl, (control & (kScanEnable | kFifoEnable)) | kFifoReset);
}

BRDERROR enhanced_features(const BoardInfo *board, bool on) {
  select_page(board, kPageCalibration);
  // The same key register takes kEepromAccessKey before an EEPROM access, and it is reached
  // through page 3. That page stays selected on return, so a caller that goes on to a paged
  // register must select its page first.
  write_reg(board, kEeKey, on ? kEnhancedOn : kEnhancedOff);
  return 0;
}

namespace {

bool detect(BoardInfo *board) {
  return probe_nibble(board, kAnalogConfig);
}

void korman_defaults(BoardInfo *board) {
  // The hook is stored without its type. Whoever calls it must cast it back to the exact signature
  // of set_channel_range, and a change to that signature has to be carried to the caller by hand,
  // as the compiler cannot notice a mismatch.
  board->ChannelHook = reinterpret_cast<void *>(&set_channel_range);
  read_fpga_revision(board);
  reset_ad_fifo(board);
}

// KORMANE, KORMANI, RUFEL and ARGOLA come up with their enhanced features on.
void enhanced_defaults(BoardInfo *board) {
  // The common part runs first and ends on page 1; the enhanced steps then move to page 3 and on
  // to the calibration controller's page, which is the one left selected.
  korman_defaults(board);
  enhanced_features(board, true);
  // enhanced_features leaves page 3 selected, so without this line the controller's command would
  // be written with the wrong page in place.
  select_page(board, kPageCalController);
  write_reg(board, kCalCommand, kCalControllerInit);
}

// The record is a bare 32-bit value, not a parameter structure; any value but 0 counts as on.
BRDERROR enhanced_features_command(BoardInfo *board, void *record) {
  return enhanced_features(board, *static_cast<const uint32_t *>(record) != 0);
}

// RUFEL's watchdog: the low byte of Timer16 times 16, kept to 8 bits, as its period;
// Timer8 and Options have no register. Nothing is checked.
BRDERROR rufel_watchdog_enable(BoardInfo *board, void *record) {
  const auto *p = static_cast<const BRDWDPARAMS *>(record);
  // Only the low four bits of Timer16 survive: 5 gives 80, 0x12 gives 0x120 and is cut to 0x20,
  // and 16 gives 0. The period is written before the control register, so the watchdog is switched
  // on with the new period already in place.
  write_reg(board, kRufelWatchdogPeriod, static_cast<uint8_t>(p->Timer16 << kRufelWatchdogShift));
  write_reg(board, kRufelWatchdogControl, kRufelWatchdogOn);
  return 0;
}
// The period register keeps its value, but enabling again always writes a new one.
BRDERROR rufel_watchdog_disable(BoardInfo *board, void *) {
  write_reg(board, kRufelWatchdogControl, 0);
  return 0;
}
// The restart is written whether or not the watchdog was enabled, and neither the period nor the
// control register is touched.
BRDERROR rufel_watchdog_trigger(BoardInfo *board, void *) {
  write_reg(board, kRufelWatchdogTrigger, kRufelWatchdogRestart);
  return 0;
}

// A member's operations: the shared pieces below plus its own (one more command_table
// piece); hooks go into member().
// Operations every member shares.
constexpr auto kFamily = command_table(kEngineCommands, kAdCommands, dio::kCommands,
                                       i8254::kCommands, kUserIntCommands<kFifoUserInt>);
// Operations of the members with enhanced features.
constexpr std::array<Command, 1> kEnhanced{
    {{BRDCMD_ENHANCEDFEATURESENABLE, enhanced_features_command}}};

// A finished table can itself be a piece of a larger one, so an operation added to kFamily reaches
// the enhanced members through here as well as the KORMAN.
constexpr auto kEnhancedFamily = command_table(kFamily, kEnhanced, kWaveformCommands);
// The settings and convert of KORMANE, RUFEL and ARGOLA.
constexpr std::array<Command, 2> kEnhancedAnalog{{
    {BRDCMD_ADSETSETTINGS, ad_settings},
    {BRDCMD_DACONVERT, da_convert},
}};
// Wraps one handler as a table piece, because the D/A scan code is common to the members while the
// routine behind it differs.
constexpr std::array<Command, 1> scan_by(Operation op) {
  return {{{BRDCMD_DACONVERTSCAN, op}}};
}

// One table per member: the shared pieces and the member's own operations.
constexpr auto kKormanCommands =
    command_table(kFamily, kAuxDioCommands, scan_by(da_scan_each), kKormanInt,
                  std::array<Command, 2>{{
                      {BRDCMD_ADSETSETTINGS, ad_settings_korman},
                      {BRDCMD_DACONVERT, da_convert},
                  }});
constexpr auto kKormaneCommands = command_table(kEnhancedFamily, kAuxDioCommands, kEnhancedAnalog,
                                                scan_by(da_scan_together), kKormaneInt);
constexpr std::array<Command, 3> kRufelWatchdog{{
    {BRDCMD_WATCHDOGENABLE, rufel_watchdog_enable},
    {BRDCMD_WATCHDOGDISABLE, rufel_watchdog_disable},
    {BRDCMD_WATCHDOGTRIGGER, rufel_watchdog_trigger},
}};
// kAuxDioCommands is left out here, unlike in the other four members' tables.
constexpr auto kRufelCommands = command_table(kEnhancedFamily, kEnhancedAnalog,
                                              scan_by(da_scan_together), kRufelInt, kRufelWatchdog);
constexpr auto kArgolaCommands = command_table(kEnhancedFamily, kAuxDioCommands, kEnhancedAnalog,
                                               scan_by(da_scan_together_argola), kArgolaInt);
// kEnhancedAnalog cannot be used here: it carries the same settings and convert codes as the
// entries below, and the duplicates would fail the uniqueness check.
constexpr auto kKormaniCommands =
    command_table(kEnhancedFamily, kAuxDioCommands, scan_by(da_scan_together_kormani), kKormaniInt,
                  std::array<Command, 3>{{
                      {BRDCMD_ADSETSETTINGS, ad_settings_kormani},
                      {BRDCMD_DACONVERT, da_convert_kormani},
                      {BRDCMD_DASETSETTINGS, da_settings_kormani},
                  }});
// A code given twice stops the build. These checks cover the family's own pieces; each final table
// is checked again below, once the lifecycle and calibration commands have been joined to it.
static_assert(codes_unique(kKormanCommands) && codes_unique(kKormaneCommands) &&
              codes_unique(kRufelCommands) && codes_unique(kKormaniCommands) &&
              codes_unique(kArgolaCommands));

// Both masks leave out levels 8 and 9; they differ in where the upper range ends.
constexpr uint32_t kKormanLevels = levels(3, 7) | levels(10, 12);
constexpr uint32_t kEnhancedLevels = levels(3, 7) | levels(10, 15);

// The members differ here in their lowest base address, their interrupt levels and their power-up
// routine; the rest is common, so a change to it reaches all five.
constexpr BoardModule member(uint16_t base_low, uint32_t irq_levels,
                             void (*defaults)(BoardInfo *)) {
  return {.base_low = base_low,
          .base_high = 0x380,
          .irq = {irq_levels},
          .clock_hz = 10000000,
          .detect = detect,
          .hooks = kIntHooks,
          .defaults = defaults,
          .release = full_release};
}

// What every member's descriptor shares: its registration, the 82C54 on page 0, the
// service routine, the overflow note as its state, the 16-bit conversions.
constexpr i8254::Timer kTimer = i8254::fifo_timer();
// Shared by KORMAN, KORMANE and KORMANI. RUFEL and ARGOLA define their own layouts because their
// configuration routine or port count differs.
constexpr dio::Layout kThreePorts = dio::fifo_ports(3, dio_set_config);

// The module, commands and ports arrive as pointers or a span, so they must refer to objects with
// static storage, as the namespace-scope constants below do. A member with fewer than three macro
// names leaves the remaining entries null.
constexpr BoardDescriptor member_board(uint8_t type, std::array<const char *, 3> macros,
                                       const BoardModule *module, std::span<const Command> commands,
                                       uint8_t family, uint32_t queue_samples,
                                       const dio::Layout *ports) {
  // The state entry is what board_state<IntState> finds in the interrupt code, where the overflow
  // note passes from the disable hook to the overflow check.
  return {.type = type,
          .macros = macros,
          .router = RouterKind::Routed,
          .module = module,
          .commands = commands,
          .io = {.isa = BoardResources::Isa::IoAndInterrupt,
                 .family = family,
                 .routine = service_routine,
                 .queue_types = 3,
                 .queue_samples = queue_samples,
                 .state = &kBoardState<IntState>},
          .dio = ports,
          .timer = &kTimer,
          .conversions = conversions_both({.cls = AdClass::Bits16}),
          .fpga_revision = true};
}

} // namespace
} // namespace brd::fifo

namespace brd {

// With korman_defaults the enhanced features are not switched on at start, and the KORMAN's table
// has no kEnhanced piece to switch them by command.
constexpr BoardModule kKorman = fifo::member(0x100, fifo::kKormanLevels, fifo::korman_defaults);

constexpr auto kKormanTable =
    command_table(kIsaLifecycle, fifo::kKormanCommands, fifo::kCalCommands);
static_assert(codes_unique(kKormanTable));
// Family 12 is also what KORMANE, KORMANI and ARGOLA pass; RUFEL passes 32.
constexpr BoardDescriptor kKormanBoard = fifo::member_board(
    BRD_KORMAN, {"BRD_KORMAN", "BRD_KORMANB"}, &kKorman, kKormanTable, 12, 256, &fifo::kThreePorts);
constexpr BoardModule kKormane =
    fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults);

constexpr auto kKormaneTable = command_table(kIsaLifecycle, fifo::kKormaneCommands,
                                             fifo::kCalCommands, fifo::kControllerCommands);
static_assert(codes_unique(kKormaneTable));
constexpr BoardDescriptor kKormaneBoard =
    fifo::member_board(BRD_KORMANE, {"BRD_KORMANE", "BRD_KORMANEB"}, &kKormane, kKormaneTable, 12,
                       256, &fifo::kThreePorts);
constexpr BoardModule kRufel = fifo::member(0x140, level(5) | level(6), fifo::enhanced_defaults);

// dio_set_config_rufel leaves page 1 selected where dio_set_config ends on the counters' page, so
// code that follows a RUFEL configuration write must select the counters' page itself.
constexpr dio::Layout kRufelPorts = dio::fifo_ports(3, fifo::dio_set_config_rufel);
constexpr auto kRufelTable = command_table(kIsaLifecycle, fifo::kRufelCommands, fifo::kCalCommands,
                                           fifo::kControllerCommands);
static_assert(codes_unique(kRufelTable));
constexpr BoardDescriptor kRufelBoard =
    fifo::member_board(BRD_RUFEL, {"BRD_RUFEL"}, &kRufel, kRufelTable, 32, 2048, &kRufelPorts);
constexpr BoardModule kKormani =
    fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults);

constexpr auto kKormaniTable = command_table(kIsaLifecycle, fifo::kKormaniCommands,
                                             fifo::kCalCommands, fifo::kControllerCommands);
static_assert(codes_unique(kKormaniTable));
constexpr BoardDescriptor kKormaniBoard =
    fifo::member_board(BRD_KORMANI, {"BRD_KORMANI", "BRD_KORMANIB"}, &kKormani, kKormaniTable, 12,
                       256, &fifo::kThreePorts);
constexpr BoardModule kArgola = fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults);

// ARGOLA keeps the common configuration routine but needs its own layout for its fourth port and
// its ReadBack bit output.
constexpr dio::Layout kArgolaPorts =
    dio::fifo_ports(4, fifo::dio_set_config, dio::BitOutput::ReadBack);
constexpr auto kArgolaTable =
    command_table(kIsaLifecycle, fifo::kArgolaCommands, fifo::kCalCommands);
static_assert(codes_unique(kArgolaTable));
constexpr BoardDescriptor kArgolaBoard =
    fifo::member_board(BRD_ARGOLA, {"BRD_ARGOLA"}, &kArgola, kArgolaTable, 12, 2048, &kArgolaPorts);

} // namespace brd
