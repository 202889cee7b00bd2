// fifo_family.cpp - the modules of the 32-channel FIFO A/D family: KORMAN (12),
// KORMANE (27), RUFEL (32), KORMANI (34), ARGOLA (36). Their initialisation and release,
// the enhanced features, and the command tables that the family's operations plug into.
#include "fifo_family.h"

#include "board_init.h"
#include "board_regs.h"
#include "board_release.h"
#include "counter_8254.h"
#include "dio_ports.h"
#include "fifo_ad.h"
#include "fifo_da.h"
#include "fifo_dio.h"
#include "fifo_int.h"
#include "fifo_regs.h"
#include "fifo_waveform.h"
#include "modules.h"
#include "user_int_table.h"

namespace brd::fifo {

void select_page(const BoardInfo *board, uint8_t page) {
  write_reg(board, kPageSelect, page);
}

void read_fpga_revision(BoardInfo *board) {
  select_page(board, kPageCalibration);
  board->Config.FpgaRevision = read_reg(board, kFpgaRevision);
  select_page(board, kPageDio);
}

void reset_ad_fifo(const BoardInfo *board) {
  uint8_t control = read_reg(board, kFifoControl);
  write_reg(board, kFifoControl, (control & (kScanEnable | kFifoEnable)) | kFifoReset);
}

BRDERROR enhanced_features(const BoardInfo *board, bool on) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeKey, on ? kEnhancedOn : kEnhancedOff);
  return 0;
}

namespace {

bool detect(BoardInfo *board) {
  return probe_nibble(board, kAnalogConfig);
}

void korman_defaults(BoardInfo *board) {
  board->ChannelHook = reinterpret_cast<void *>(&set_channel_range);
  read_fpga_revision(board);
  reset_ad_fifo(board);
}

// KORMANE, KORMANI, RUFEL and ARGOLA come up with their enhanced features on.
void enhanced_defaults(BoardInfo *board) {
  korman_defaults(board);
  enhanced_features(board, true);
  select_page(board, kPageCalController);
  write_reg(board, kCalCommand, kCalControllerInit);
}

BRDERROR enhanced_features_command(BoardInfo *board, void *record) {
  return enhanced_features(board, *static_cast<const uint32_t *>(record) != 0);
}

// A member's operations: the shared pieces below plus its own (one more command_table
// piece); hooks go into member().
// Operations every member shares.
constexpr auto kFamily = command_table(kEngineCommands, kAdCommands, dio::kCommands,
                                       i8254::kCommands, kUserIntCommands<kFifoUserInt>);
// Operations of the members with enhanced features.
constexpr std::array<Command, 1> kEnhanced{
    {{BRDCMD_ENHANCEDFEATURESENABLE, enhanced_features_command}}};

constexpr auto kEnhancedFamily = command_table(kFamily, kEnhanced, kWaveformCommands);
// The settings and convert of KORMANE, RUFEL and ARGOLA.
constexpr std::array<Command, 2> kEnhancedAnalog{{
    {BRDCMD_ADSETSETTINGS, ad_settings},
    {BRDCMD_DACONVERT, da_convert},
}};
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
constexpr auto kRufelCommands =
    command_table(kEnhancedFamily, kEnhancedAnalog, scan_by(da_scan_together), kRufelInt);
constexpr auto kArgolaCommands = command_table(kEnhancedFamily, kAuxDioCommands, kEnhancedAnalog,
                                               scan_by(da_scan_together_argola), kArgolaInt);
constexpr auto kKormaniCommands =
    command_table(kEnhancedFamily, kAuxDioCommands, scan_by(da_scan_together_kormani), kKormaniInt,
                  std::array<Command, 3>{{
                      {BRDCMD_ADSETSETTINGS, ad_settings_kormani},
                      {BRDCMD_DACONVERT, da_convert_kormani},
                      {BRDCMD_DASETSETTINGS, da_settings_kormani},
                  }});
static_assert(codes_unique(kKormanCommands) && codes_unique(kKormaneCommands) &&
              codes_unique(kRufelCommands) && codes_unique(kKormaniCommands) &&
              codes_unique(kArgolaCommands));

constexpr uint32_t kKormanLevels = levels(3, 7) | levels(10, 12);
constexpr uint32_t kEnhancedLevels = levels(3, 7) | levels(10, 15);

constexpr BoardModule member(uint16_t base_low, uint32_t irq_levels, void (*defaults)(BoardInfo *),
                             std::span<const Command> commands) {
  return {.base_low = base_low,
          .base_high = 0x380,
          .irq = {irq_levels},
          .clock_hz = 10000000,
          .detect = detect,
          .hooks = kIntHooks,
          .defaults = defaults,
          .release = full_release,
          .commands = commands};
}

} // namespace
} // namespace brd::fifo

namespace brd {

constexpr BoardModule kKorman =
    fifo::member(0x100, fifo::kKormanLevels, fifo::korman_defaults, fifo::kKormanCommands);
constexpr BoardModule kKormane =
    fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults, fifo::kKormaneCommands);
constexpr BoardModule kRufel =
    fifo::member(0x140, level(5) | level(6), fifo::enhanced_defaults, fifo::kRufelCommands);
constexpr BoardModule kKormani =
    fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults, fifo::kKormaniCommands);
constexpr BoardModule kArgola =
    fifo::member(0x100, fifo::kEnhancedLevels, fifo::enhanced_defaults, fifo::kArgolaCommands);

} // namespace brd
