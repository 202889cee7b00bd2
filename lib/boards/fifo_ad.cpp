// fifo_ad.cpp - polled A/D operations of the FIFO A/D family: the 32-input multiplexer
// with its input configuration, the analog configuration, one conversion and a scan.
#include "fifo_ad.h"

#include "board_regs.h"
#include "core/errors.h"
#include "fifo_eeprom.h"
#include "fifo_family.h"
#include "fifo_regs.h"

#include <cstring>

namespace brd::fifo {
namespace {

constexpr uint8_t kMaxChannel = 31;

constexpr const char *kWaitTimedOut = "WAIT BIT TIMED OUT";
constexpr const char *kStsTimedOut = "STS BIT TIMED OUT";

// Channels each input configuration (status bits 6-5) admits, as bit masks over 0-31.
struct ChannelRule {
  uint32_t low;
  uint32_t high;
};
constexpr uint32_t channels(unsigned first, unsigned last) {
  uint32_t mask = 0;
  for (unsigned c = first; c <= last; ++c)
    mask |= 1u << c;
  return mask;
}
constexpr ChannelRule kChannelRules[4] = {
    {channels(0, 15), channels(0, 16)},                                       // 0, 0
    {channels(0, 23), channels(0, 23)},                                       // 0, 1
    {channels(0, 15) | channels(24, 31), channels(0, 15) | channels(24, 31)}, // 1, 0
    {channels(0, 31), channels(0, 31)},                                       // 1, 1
};

bool admitted(uint32_t mask, uint8_t channel) {
  return channel <= kMaxChannel && (mask >> channel) & 1u;
}

bool settled(const BoardInfo *board) {
  return wait_reg_bit(board, kAnalogConfig, kWaitBit, 0, kAdTimeoutMs);
}

// How the members' settings differ.
struct SettingsVariant {
  bool interval5;    // scan interval 5 means 3
  bool older_eeprom; // KORMAN: the older sequences below revision 0x30
  bool eeprom_copy;  // KORMANI: the loaded values also become the power-up values
};
constexpr SettingsVariant kKormanSettings{false, true, false};
constexpr SettingsVariant kKormaniSettings{true, false, true};
constexpr SettingsVariant kEnhancedSettings{true, false, false};

constexpr unsigned kCalBlock = 64; // EEPROM: four trim values per configuration code
constexpr int kAdTrims = 4;

// A trim DAC or EEPROM write that timed out ends the loading as a software failure, with
// the time-out's text.
BRDERROR load_failed() {
  return set_error(2, kEepromTimedOut);
}

BRDERROR load_calibration(const BoardInfo *board, uint8_t code, const SettingsVariant &v) {
  const unsigned block = kCalBlock + 4u * (code & 15u);
  const bool older = v.older_eeprom && uses_older_eeprom(board);
  for (int i = 0; i < kAdTrims; ++i) {
    const auto address = static_cast<uint8_t>(block + i);
    const auto trim = static_cast<uint8_t>(i);
    if (older) {
      trim_dac_write_older(board, trim, eeprom_read_older(board, address));
      continue;
    }
    uint8_t value = 0; // an EEPROM read that fails loads what it left here
    eeprom_read(board, address, &value);
    if (!trim_dac_write(board, trim, value)) return load_failed();
    if (v.eeprom_copy && !eeprom_write(board, trim, value)) return load_failed();
  }
  return 0;
}

uint8_t scan_interval_bits(uint8_t interval, const SettingsVariant &v) {
  if (interval >= 1 && interval <= 3) return static_cast<uint8_t>(interval << kScanIntervalShift);
  if (interval == 5 && v.interval5) return 3 << kScanIntervalShift;
  return 0;
}

BRDERROR settings(BoardInfo *board, const BRDADSETTINGS *s, const SettingsVariant &v) {
  if (s->Range > 1) return set_error(5, "INVALID RANGE SPECIFIED");
  if (s->Polarity > 1) return set_error(5, "INVALID POLARITY SPECIFIED");
  if (s->Gain > 3) return set_error(5, "INVALID GAIN SPECIFIED");
  auto code = static_cast<uint8_t>(s->Range * 8 + s->Polarity * 4 + s->Gain);
  // Unipolar exists only on the 10 V range.
  if (s->Range == 0 && s->Polarity == 1) return set_error(5, "INVALID INPUT RANGE AND RESOLUTION");
  code |= scan_interval_bits(s->ScanInterval, v);
  write_reg(board, kAnalogConfig, code);
  if (BRDERROR error = set_channel_range(board, s->CurrentChannel, s->CurrentChannel)) return error;
  SleepMs(5);
  if (!settled(board)) return set_error(20, kWaitTimedOut);
  write_reg(board, kIntEnable, 0);
  write_reg(board, kFifoControl, kFifoReset);
  if (s->LoadCal) return load_calibration(board, code, v);
  return 0;
}

} // namespace

BRDERROR set_channel_range(BoardInfo *board, uint8_t low, uint8_t high) {
  const ChannelRule &rule = kChannelRules[(read_reg(board, kStatus) >> kInputConfigShift) & 3];
  if (!admitted(rule.low, low) || !admitted(rule.high, high))
    return set_error(5, "INVALID CHANNEL SPECIFIED");
  write_reg(board, kLowChannel, low);
  bool low_settled = settled(board);
  write_reg(board, kHighChannel, high);
  bool high_settled = settled(board);
  if (!low_settled || !high_settled) return set_error(20, kWaitTimedOut);
  board->LowChannel = low;
  board->HighChannel = high;
  return 0;
}

void reset_fifo(BoardInfo *board) {
  if (board->ActiveInts & 1u) {
    const IntOperation &ad = board->IntOperation[0];
    set_channel_range(board, ad.LowChannel, ad.HighChannel);
  }
  reset_ad_fifo(board);
}

BRDERROR ad_settings_korman(BoardInfo *board, void *record) {
  return settings(board, static_cast<const BRDADSETTINGS *>(record), kKormanSettings);
}
BRDERROR ad_settings_kormani(BoardInfo *board, void *record) {
  return settings(board, static_cast<const BRDADSETTINGS *>(record), kKormaniSettings);
}
BRDERROR ad_settings(BoardInfo *board, void *record) {
  return settings(board, static_cast<const BRDADSETTINGS *>(record), kEnhancedSettings);
}

// Converts whatever channel the multiplexer is set to.
BRDERROR ad_sample(BoardInfo *board, void *record) {
  write_reg(board, kFifoControl, 0);
  write_reg(board, kAdData, kStartConversion);
  if (!wait_reg_bit(board, kStatus, kStsBit, 0, kAdTimeoutMs)) return set_error(20, kStsTimedOut);
  uint16_t word = PortRead16(reg_port(board, kAdData));
  std::memcpy(record, &word, sizeof word);
  return 0;
}

BRDERROR ad_scan(BoardInfo *board, void *record) {
  auto *scan = static_cast<BRDADSCAN *>(record);
  const uint8_t low = scan->LowChannel, high = scan->HighChannel;
  if (low > kMaxChannel || high > kMaxChannel)
    return set_error(5, "CHANNEL OUT OF RANGE (MUST BE 0-31)");
  if (!scan->SampleValues) return set_error(5, "INVALID SAMPLE BUFFER POINTER");
  // A range whose high end is below its low end wraps from channel 31 to channel 0.
  const auto n = static_cast<uint16_t>(high >= low ? high - low + 1 : high - low + 33);
  write_reg(board, kFifoControl, kScanEnable | kFifoReset);
  // Each channel write costs a settle wait, so an unchanged range is not rewritten.
  if (board->LowChannel != low || board->HighChannel != high)
    if (BRDERROR error = set_channel_range(board, low, high)) return error;
  write_reg(board, kAdData, kStartConversion);
  if (!wait_reg_bit(board, kStatus, kStsBit, 0, kAdTimeoutMs)) return set_error(20, kStsTimedOut);
  PortReadWords(reg_port(board, kAdData), reinterpret_cast<uint16_t *>(scan->SampleValues), n);
  return 0;
}

BRDERROR ad_set_channel(BoardInfo *board, void *record) {
  const auto *scan = static_cast<const BRDADSCAN *>(record);
  return set_channel_range(board, scan->LowChannel, scan->HighChannel);
}

} // namespace brd::fifo
