// quilla_analog.cpp - QUILLA's A/D settings and sample, and its D/A settings, convert
// and convert scan with 12- or 16-bit codes and the update of all outputs together.
#include "quilla_analog.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_cal.h"
#include "sbc_da.h"
#include "sbc_regs.h"

namespace brd::quilla {
namespace {

using namespace brd::sbc;

constexpr uint32_t kConfigPauseMs = 5;
constexpr uint8_t kScanInterval5 = 5;
constexpr uint8_t kDaBlock = 128; // EEPROM 128 + 4 x D/A mode + trim
constexpr uint8_t kFirstDaTrim = 4;
constexpr int kDaTrims = 4;

// The code width the board is set to: offset 11 bit 6, or else page-2 offset 14 bit 4.
bool wide_codes(const BoardInfo *board, uint8_t control) {
  if (control & kWideCodes) return true;
  select_page(board, kPageAnalog);
  const bool wide = read_reg(board, kDaConfig) & kDaConfigWide;
  select_page(board, kPageCounters);
  return wide;
}

// The low byte, then (16-bit codes) the high byte on page 2 and the channel, whose
// write converts; 12-bit codes carry bits 11-8 with the channel.
void write_code(const BoardInfo *board, uint8_t channel, uint32_t code, bool wide) {
  write_reg(board, kDaLow, static_cast<uint8_t>(code));
  if (wide) {
    select_page(board, kPageAnalog);
    write_reg(board, kDaWide, static_cast<uint8_t>(code >> 8));
    write_reg(board, kDaHigh, static_cast<uint8_t>(channel << kDaChannelShift));
    return;
  }
  write_reg(board, kDaHigh,
            static_cast<uint8_t>((code >> 8 & kDaDataHigh) | channel << kDaChannelShift));
}

void update_together(const BoardInfo *board) {
  select_page(board, kPageAnalog);
  (void)read_reg(board, kDaWide);
}

} // namespace

BRDERROR load_da_calibration(BoardInfo *board, uint8_t polarity, uint8_t range) {
  const auto block = static_cast<uint8_t>(kDaBlock + kDaTrims * (4 * polarity + range));
  for (int j = 0; j < kDaTrims; ++j) {
    uint8_t value = 0;
    {
      LastErrorKept kept;
      (void)eeprom_read(board, static_cast<uint8_t>(block + j), &value);
    }
    if (trim_dac_write(board, static_cast<uint8_t>(kFirstDaTrim + j), value))
      return set_error(2, kCalTimedOut);
  }
  return 0;
}

BRDERROR ad_settings(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDADSETTINGS *>(record);
  if (s->Gain > 3) return set_error(5, "INVALID GAIN SPECIFIED");
  if (s->CurrentChannel >= kChannelCount) return set_error(5, "INVALID NUM OF CHANNELS SPECIFIED");
  write_reg(board, kControl, s->Gain);
  {
    LastErrorKept kept; // the settings go on whether or not the input settled in time
    (void)set_channel_range(board, s->CurrentChannel, s->CurrentChannel);
  }
  if (s->LoadCal)
    if (BRDERROR error = load_ad_calibration(board, s->Polarity, s->Gain)) return error;
  select_page(board, kPageAnalog);
  uint8_t config = s->Polarity == 1 ? kInputUnipolar : 0;
  if (s->AdDiff == 1) config |= kInputDifferential;
  write_reg(board, kInputConfig, config);
  SleepMs(kConfigPauseMs);
  if (s->ScanInterval == kScanInterval5) config |= kInputScan5;
  write_reg(board, kInputConfig, config);
  SleepMs(kConfigPauseMs);
  select_page(board, kPageCounters);
  write_reg(board, kCommand, kFifoReset);
  return 0;
}

// Offset 3 is not rewritten first: the conversion takes the gain and scan bits as they are.
BRDERROR ad_sample(BoardInfo *board, void *record) {
  if (!wait_reg_bit(board, kControl, kWaitBit, 0, kAdTimeoutMs))
    return set_error(20, kWaitTimedOut);
  write_reg(board, kCommand, kStartAd);
  if (!wait_reg_bit(board, kControl, kStsBit, 0, kAdTimeoutMs))
    return set_error(20, "STS BIT TIMED OUT");
  *static_cast<int16_t *>(record) = static_cast<int16_t>(PortRead16(reg_port(board, kAdData)));
  return 0;
}

BRDERROR da_settings(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDDASETTINGS *>(record);
  if (s->Range > 3 || s->Polarity > 1) return set_error(5, "INVALID GAIN SPECIFIED");
  if (s->LoadCal)
    if (BRDERROR error = load_da_calibration(board, s->Polarity, s->Range)) return error;
  select_page(board, kPageAnalog);
  uint8_t config = s->Range;
  if (s->Polarity == 1) config |= kDaPolarity1;
  if (s->Setting6 == 1) config |= static_cast<uint8_t>(kDaOption | (s->Setting7 & 7) << 4);
  write_reg(board, kDaConfig, config);
  SleepMs(kConfigPauseMs);
  select_page(board, kPageCounters);
  uint8_t control = read_reg(board, kDaControl);
  control = static_cast<uint8_t>(s->Setting4 == 1 ? control | kUpdateTogether
                                                  : control & ~kUpdateTogether);
  control = static_cast<uint8_t>(board->Config.Setting51 == 1 ? control | kWideCodes
                                                              : control & ~kWideCodes);
  write_reg(board, kDaControl, control);
  return 0;
}

BRDERROR da_convert(BoardInfo *board, void *record) {
  const auto *r = static_cast<const DaConvertRecord *>(record);
  if (r->Channel >= kDaChannels) return set_error(5, "INVALID NUM CHANNELS SPECIFIED");
  const uint8_t control = read_reg(board, kDaControl);
  const bool wide = wide_codes(board, control);
  // A 16-bit output takes 16 bits: a wider code would be cut without a word.
  if (r->Code > (wide ? 0xFFFFu : kDaMaxCode)) return set_error(5, "INVALID OUTPUT CODE SPECIFIED");
  write_code(board, r->Channel, r->Code, wide);
  if (control & kUpdateTogether) update_together(board);
  select_page(board, kPageCounters);
  return WaitForBit(reg_port(board, kControl), kDaBusyBit, 0, kDaTimeoutMs);
}

// The codes of the enabled channels; with the outputs updated together, one update
// after all of them.
BRDERROR da_convert_scan(BoardInfo *board, void *record) {
  const auto *s = static_cast<const BRDDASCAN *>(record);
  if (!s->OutputCodes) return set_error(5, "INVALID OUTPUT CODE SPECIFIED");
  const uint8_t control = read_reg(board, kDaControl);
  const bool wide = wide_codes(board, control);
  const bool together = control & kUpdateTogether;
  const uint32_t max = wide ? 0xFFFFu : kDaMaxCode;
  bool skipped = false;
  for (uint8_t channel = 0; channel < kDaChannels; ++channel) {
    if (!s->ChannelEnable[channel]) continue;
    const uint32_t code = s->OutputCodes[channel];
    if (code > max) {
      skipped = true;
      continue;
    }
    write_code(board, channel, code, wide);
    if (together) continue;
    if (!wait_reg_bit(board, kControl, kDaBusyBit, 0, kDaTimeoutMs))
      return set_error(20, "DACBUSY STUCK HIGH");
  }
  if (together) update_together(board);
  select_page(board, kPageCounters);
  if (skipped) return set_error(5, "INVALID DA CODE");
  return 0;
}

} // namespace brd::quilla
