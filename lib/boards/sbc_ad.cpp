// sbc_ad.cpp - polled A/D operations of the single-board computers: the 16-input
// multiplexer, the analog configuration of each member, one conversion and a scan.
#include "sbc_ad.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/errors.h"
#include "sbc.h"
#include "sbc_cal.h"

#include <utility>

namespace brd::sbc {
namespace {

constexpr const char *kStsTimedOut = "STS BIT TIMED OUT";
constexpr uint32_t kConfigPauseMs = 5;
constexpr uint32_t kSettlePauseMs = 5;
constexpr uint32_t kLongSettlePauseMs = 500; // MIRADAII's narrow unipolar spans
constexpr unsigned kCalBlocks = 16;          // EEPROM: block 16 + setting, four trims each
constexpr int kAdTrims = 4;

bool settled(const BoardInfo *board) {
  return wait_reg_bit(board, kControl, kWaitBit, 0, kAdTimeoutMs);
}

BRDERROR check_settings(const BRDADSETTINGS *s) {
  if (s->Gain > 3) return set_error(5, "INVALID GAIN SPECIFIED");
  if (s->CurrentChannel >= kChannelCount) return set_error(5, "INVALID NUM OF CHANNELS SPECIFIED");
  return 0;
}

// The settings go on whether or not the input settled in time, and say nothing of it.
void channel_unchecked(BoardInfo *board, uint8_t channel) {
  LastErrorKept kept;
  (void)set_channel_range(board, channel, channel);
}

uint8_t scan_interval(const BRDADSETTINGS *s) {
  return s->ScanInterval == kLongScanInterval ? 1 : 0;
}

// The analog configuration byte that MIRADAII and VANTIS write whole.
uint8_t legacy_config(const BRDADSETTINGS *s, bool unipolar) {
  return static_cast<uint8_t>(kAnalogLegacy | (unipolar ? kAdUnipolar : 0) |
                              (s->AdDiff == 0 ? kSingleEnded : 0));
}

// The start, the wait for the conversion and nothing else: each caller reads its words.
BRDERROR convert(const BoardInfo *board, uint8_t scan_bit) {
  write_reg(board, kControl,
            static_cast<uint8_t>((read_reg(board, kControl) & kGainMask) | scan_bit));
  if (!settled(board)) return set_error(20, kWaitTimedOut);
  write_reg(board, kCommand, kStartAd);
  if (!wait_reg_bit(board, kControl, kStsBit, 0, kAdTimeoutMs)) return set_error(20, kStsTimedOut);
  return 0;
}

BRDERROR scan(BoardInfo *board, BRDADSCAN *s, bool rewrite_first) {
  if (!s->SampleValues) return set_error(5, "INVALID SAMPLE VALUES ARRAY");
  if (s->LowChannel >= kChannelCount) return set_error(5, "INVALID LOW CHANNEL SPECIFIED");
  if (s->HighChannel >= kChannelCount) return set_error(5, " INVALID HIGH CHANNEL SPECIFIED");
  if (rewrite_first)
    write_reg(board, kControl,
              static_cast<uint8_t>((read_reg(board, kControl) & kGainMask) | kScanEnable));
  if (s->LowChannel > s->HighChannel) std::swap(s->LowChannel, s->HighChannel);
  // Each range write costs a settle wait, so an unchanged range is not rewritten.
  if (s->LowChannel != board->LowChannel || s->HighChannel != board->HighChannel)
    if (BRDERROR error = set_channel_range(board, s->LowChannel, s->HighChannel)) return error;
  if (BRDERROR error = convert(board, kScanEnable)) return error;
  const auto n = static_cast<uint16_t>(s->HighChannel - s->LowChannel + 1);
  PortReadWords(reg_port(board, kAdData), reinterpret_cast<uint16_t *>(s->SampleValues), n);
  return 0;
}

} // namespace

BRDERROR set_channel_range(BoardInfo *board, uint8_t low, uint8_t high) {
  if (low >= kChannelCount) return set_error(5, "INVALID LOW CHANNEL SPECIFIED");
  if (high >= kChannelCount) return set_error(5, "INVALID HIGH CHANNEL SPECIFIED");
  write_reg(board, kChannels, static_cast<uint8_t>(high * kChannelCount + low));
  if (!settled(board)) return set_error(20, kWaitTimedOut);
  board->LowChannel = low;
  board->HighChannel = high;
  return 0;
}

// The EEPROM's block of a setting is the calibration mode's: 64 + 4 x (4 x polarity + gain).
BRDERROR load_ad_calibration(BoardInfo *board, uint8_t polarity, uint8_t gain) {
  const auto block = static_cast<uint8_t>((polarity * 4 + gain + kCalBlocks) * kAdTrims);
  for (int i = 0; i < kAdTrims; ++i) {
    uint8_t value = 0; // a read that times out loads what it left here
    {
      LastErrorKept kept;
      (void)eeprom_read(board, static_cast<uint8_t>(block + i), &value);
    }
    // A trim DAC that stays busy ends the loading as a software failure.
    if (trim_dac_write(board, static_cast<uint8_t>(i), value)) return set_error(2, kCalTimedOut);
  }
  return 0;
}

BRDERROR ad_settings_miradaiii(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSETTINGS *>(record);
  if (BRDERROR error = check_settings(s)) return error;
  write_reg(board, kControl, s->Gain); // scan off, page 0
  channel_unchecked(board, s->CurrentChannel);
  if (s->LoadCal)
    if (BRDERROR error = load_ad_calibration(board, s->Polarity, s->Gain)) return error;
  select_page(board, kPageAnalog);
  uint8_t config = (read_reg(board, kAnalogConfig) & kAdSettingsKeep) | kAnalogFixed;
  if (s->Polarity == 1) config |= kAdUnipolar;
  if (s->AdDiff == 0) config |= kSingleEnded;
  write_reg(board, kAnalogConfig, config);
  write_reg(board, kScanInterval, scan_interval(s));
  select_page(board, kPageCounters);
  write_reg(board, kCommand, kFifoReset);
  return 0;
}

BRDERROR ad_settings_miradaii(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSETTINGS *>(record);
  if (BRDERROR error = check_settings(s)) return error;
  write_reg(board, kControl, s->Gain);
  channel_unchecked(board, s->CurrentChannel);
  enhanced_features(board, true);
  if (s->LoadCal)
    if (BRDERROR error = load_ad_calibration(board, s->Polarity, s->Gain)) return error;
  select_page(board, kPageAnalog);
  write_reg(board, kAnalogConfig, legacy_config(s, s->Polarity == 1));
  SleepMs(kConfigPauseMs);
  write_reg(board, kScanInterval, scan_interval(s));
  select_page(board, kPageCounters);
  write_reg(board, kCommand, kFifoReset);
  // The narrow unipolar spans take longer to settle.
  SleepMs(s->Polarity * 4 + s->Gain > 5 ? kLongSettlePauseMs : kSettlePauseMs);
  return 0;
}

// Only the gain and the channel: the other fields have no register on these boards.
BRDERROR ad_settings_mirada(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSETTINGS *>(record);
  if (BRDERROR error = check_settings(s)) return error;
  write_reg(board, kControl, s->Gain);
  channel_unchecked(board, s->CurrentChannel);
  write_reg(board, kCommand, kFifoReset);
  return 0;
}

BRDERROR ad_settings_vantis(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSETTINGS *>(record);
  if (BRDERROR error = check_settings(s)) return error;
  write_reg(board, kControl, s->Gain);
  select_page(board, kPageAnalog);
  write_reg(board, kAnalogConfig, legacy_config(s, s->Polarity != 0));
  select_page(board, kPageCounters);
  channel_unchecked(board, s->CurrentChannel);
  if (s->LoadCal)
    if (BRDERROR error = load_ad_calibration(board, s->Polarity, s->Gain)) return error;
  write_reg(board, kCommand, kFifoReset);
  return 0;
}

// Converts whatever channel the multiplexer is set to.
BRDERROR ad_sample(BoardInfo *board, void *record) {
  if (BRDERROR error = convert(board, 0)) return error;
  *static_cast<int16_t *>(record) = static_cast<int16_t>(PortRead16(reg_port(board, kAdData)));
  return 0;
}

BRDERROR ad_scan(BoardInfo *board, void *record) {
  return scan(board, static_cast<BRDADSCAN *>(record), false);
}

BRDERROR ad_scan_rewrite(BoardInfo *board, void *record) {
  return scan(board, static_cast<BRDADSCAN *>(record), true);
}

BRDERROR ad_set_channel(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSCAN *>(record);
  return set_channel_range(board, s->LowChannel, s->HighChannel);
}

} // namespace brd::sbc
