// quilla_dacal.cpp - QUILLA's D/A auto-calibration of one D/A mode or every valid one,
// the power-up trims of the boot mode, and the verify of a mode.
#include "quilla_dacal.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "core/progress.h"
#include "quilla_analog.h"
#include "sbc.h"
#include "sbc_cal.h"
#include "sbc_measure.h"
#include "sbc_regs.h"

#include <cmath>
#include <vector>

namespace brd::quilla {

const std::array<DaCalMode, 8> kDaCalModes{{
    {true, 0, 0, 10, 40, 4055, 16220},    // 0 to 5 V
    {true, 0, 1, 10, 80, 4055, 32440},    // 0 to 10 V
    {false, 0, 2, 0, 0, 0, 0},            //
    {false, 0, 3, 0, 0, 0, 0},            //
    {true, 1, 0, 2058, 40, 4086, 8152},   // -2.5 to 2.5 V
    {true, 1, 1, 2058, 80, 4086, 16304},  // -5 to 5 V
    {true, 1, 2, 2058, 160, 4086, 32608}, // -10 to 10 V
    {false, 1, 3, 0, 0, 0, 0},            //
}};

namespace {

using namespace brd::sbc;

constexpr const char *kModeText = "INVALID DA MODE SPECIFIED";
constexpr const char *kBootModeText = "INVALID DA BOOT MODE SPECIFIED";
constexpr uint8_t kAllModes = 255;
constexpr uint8_t kModeCount = 8;
constexpr uint8_t kMid = 128;
constexpr int kCalRounds = 5;
constexpr unsigned kSamples = 100;
constexpr uint32_t kPauseMs = 10;
constexpr uint8_t kDaBlock = 128;
constexpr uint8_t kPowerUpBlock = 4; // EEPROM 4-7: the power-up values of trim DACs 4-7
constexpr int kDaTrims = 4;
constexpr uint8_t kCalScanInterval = 2;

bool valid_mode(uint8_t mode) {
  return mode < kModeCount && kDaCalModes[mode].valid;
}

void settings_unchecked(BoardInfo *board, uint8_t ad_diff) {
  LastErrorKept kept;
  BRDADSETTINGS s = ad_settings_record(0, 0, 1, kCalScanInterval, ad_diff);
  (void)ad_settings(board, &s);
}
void da_settings_unchecked(BoardInfo *board, const DaCalMode &m, uint8_t load_cal) {
  LastErrorKept kept;
  BRDDASETTINGS s{};
  s.Polarity = m.polarity;
  s.Range = m.range;
  s.LoadCal = load_cal;
  (void)da_settings(board, &s);
}
// The modes' codes are 12-bit codes: a board set to 16-bit codes (the init block's byte
// 51, which the D/A settings copy) takes them 16 times larger for the same output.
BRDERROR convert_mode_code(BoardInfo *board, void *record) {
  DaConvertRecord r = *static_cast<const DaConvertRecord *>(record);
  if (board->Config.Setting51 == 1) r.Code <<= 4;
  return da_convert(board, &r);
}
void convert(BoardInfo *board, uint16_t code) {
  convert_unchecked(board, convert_mode_code, code);
}

// Direction 0, every mode's: each trim lowers its end as it rises.
uint8_t search(BoardInfo *board, Meter &meter, uint8_t trim, uint16_t code, int16_t t) {
  return da_search(board, meter, convert_mode_code, trim, code, t, kSamples, TrimSense::Lowers);
}

using TrimSet = std::array<uint8_t, kDaTrims>; // trim DACs 4-7

// Up to five rounds; returns the round it converged in, or -1.
int calibrate_mode(BoardInfo *board, Meter &meter, const DaCalMode &m, TrimSet &values) {
  da_settings_unchecked(board, m, 0);
  for (uint8_t t = 4; t < 8; ++t)
    trim_unchecked(board, t, kMid);
  for (int round = 0; round < kCalRounds; ++round) {
    values[2] = search(board, meter, 6, m.low_code, m.low_target);
    values[3] = search(board, meter, 7, m.low_code, m.low_target);
    values[0] = search(board, meter, 4, m.high_code, m.high_target);
    values[1] = search(board, meter, 5, m.high_code, m.high_target);
    convert(board, m.low_code);
    const float m_low = meter.average(kSamples);
    convert(board, m.high_code);
    const float m_high = meter.average(kSamples);
    if (meter.error()) return -1;
    if (std::fabs(m_low - m.low_target) < 1.0f && std::fabs(m_high - m.high_target) < 1.0f)
      return round;
  }
  return -1;
}

void store(BoardInfo *board, uint8_t block, const TrimSet &values) {
  for (int j = 0; j < kDaTrims; ++j)
    eeprom_write_unchecked(board, static_cast<uint8_t>(block + j), values[j]);
}

BRDERROR finish(BoardInfo *board, uint8_t config13, uint8_t config14, BRDERROR result) {
  LastErrorKept kept;
  settings_unchecked(board, 0);
  select_page(board, kPageAnalog);
  write_reg(board, kInputConfig, config13);
  write_reg(board, kDaConfig, config14);
  cal_mux(board, 0);
  select_page(board, kPageCounters);
  return result;
}

} // namespace

BRDERROR da_autocal_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDAUTOCAL *>(record);
  const uint8_t mode = cal->DaMode, boot = cal->DaBootMode;
  if (mode != kAllModes && !valid_mode(mode)) return set_error(5, kModeText);
  // The power-up values are a mode's: a boot mode that names none has no values to give.
  if (!valid_mode(boot)) return set_error(5, kBootModeText);
  select_page(board, kPageAnalog);
  const uint8_t config13 = read_reg(board, kInputConfig);
  const uint8_t config14 = read_reg(board, kDaConfig);
  std::array<TrimSet, kModeCount> values;
  values.fill({kMid, kMid, kMid, kMid});
  settings_unchecked(board, 1);
  cal_mux(board, 1);
  SleepMs(kPauseMs);
  std::vector<uint8_t> modes;
  for (uint8_t m = 0; m < kModeCount; ++m)
    if (valid_mode(m) && (mode == kAllModes || mode == m)) modes.push_back(m);
  const int steps = static_cast<int>(modes.size());
  report_progress(ProgressOperation::DaAutoCal, 0, steps);
  Meter meter(board);
  size_t rounds = 0;
  for (int k = 0; k < steps; ++k) {
    const int round = calibrate_mode(board, meter, kDaCalModes[modes[k]], values[modes[k]]);
    if (meter.error()) return finish(board, config13, config14, meter.error());
    if (round >= 0 && rounds < sizeof cal->DaRounds)
      cal->DaRounds[rounds++] = static_cast<uint8_t>(round);
    report_progress(ProgressOperation::DaAutoCal, k + 1, steps);
  }
  for (uint8_t m : modes)
    store(board, static_cast<uint8_t>(kDaBlock + kDaTrims * m), values[m]);
  // A single mode other than the boot mode keeps the power-up values the EEPROM holds.
  if (mode != kAllModes && mode != boot)
    for (int j = 0; j < kDaTrims; ++j) {
      LastErrorKept kept;
      (void)eeprom_read(board, static_cast<uint8_t>(kPowerUpBlock + j), &values[boot][j]);
    }
  store(board, kPowerUpBlock, values[boot]);
  return finish(board, config13, config14, 0);
}

BRDERROR da_verify_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDDACALPARAMS *>(record);
  if (!valid_mode(cal->DaMode)) return set_error(5, kModeText);
  const DaCalMode &m = kDaCalModes[cal->DaMode];
  BRDADSETTINGS s = ad_settings_record(0, 0, 1, kCalScanInterval, 1);
  if (ad_settings(board, &s)) return recode_error(2);
  cal_mux(board, 1);
  da_settings_unchecked(board, m, 1);
  SleepMs(kPauseMs);
  Meter meter(board);
  report_progress(ProgressOperation::DaCalVerify, 0, 2);
  convert(board, cal->DaMode < 4 ? 0 : 2048);
  SleepMs(kPauseMs);
  const float offset = meter.average(kSamples);
  report_progress(ProgressOperation::DaCalVerify, 1, 2);
  convert(board, m.high_code);
  SleepMs(kPauseMs);
  const float high = meter.average(kSamples);
  report_progress(ProgressOperation::DaCalVerify, 2, 2);
  if (!meter.error()) {
    cal->OffsetError = offset;
    cal->GainError = high - m.high_target;
  }
  LastErrorKept kept;
  cal_mux(board, 0);
  return meter.error();
}

} // namespace brd::quilla
