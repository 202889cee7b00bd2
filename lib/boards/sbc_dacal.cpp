// sbc_dacal.cpp - the D/A calibration of MIRADAIII, MIRADAII and VANTIS: the end-point
// targets in A/D codes of the +-10 V setting, the trim DAC search of one end, the
// auto-calibration rounds and the verify of both ends and the middle.
#include "sbc_dacal.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "core/progress.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_cal.h"
#include "sbc_da.h"
#include "sbc_measure.h"
#include "sbc_regs.h"

#include <cmath>

namespace brd::sbc {
namespace {

constexpr float kDaCodeOfAdCode = 0.0625f;
constexpr uint8_t kMid = 128;
constexpr int kCalRounds = 3;
constexpr unsigned kSamples = 40;
constexpr uint32_t kPauseMs = 10;
constexpr uint16_t kHighCode = 4055;
constexpr int16_t kUnipolarFrom = -20000; // code 0 reads above this on a unipolar output
constexpr uint8_t kLegacyDaConfig = 5;    // page-2 offset 13 of the members without D/A settings
constexpr float kMaxRange = 10.0f;
constexpr uint8_t kCalScanInterval = 2;
constexpr uint8_t kVerifyScanInterval = 4;

// How the members differ.
struct DaCalVariant {
  Operation settings;
  uint8_t cal_diff;          // AdDiff of the auto-calibration's measuring settings
  uint8_t verify_diff;       // and of the verify's
  bool da_settings;          // the D/A polarity by the D/A settings, else offset 13 := 5
  bool verify_settings_last; // the verify makes its A/D settings again at its end
};
constexpr DaCalVariant kMiradaiii{ad_settings_miradaiii, 1, 1, true, false};
// MIRADAII and VANTIS measure single-ended settings made differential by the 5 they
// write to offset 13: that is what puts D/A output 0 on channel 0 with the multiplexer
// on. VANTIS's verify writes it too, or it would measure reference 0 instead.
constexpr DaCalVariant kMiradaii{ad_settings_miradaii, 0, 0, false, false};
constexpr DaCalVariant kVantis{ad_settings_vantis, 0, 0, false, true};

const DaCalVariant &variant_of(uint8_t type) {
  switch (type) {
  case BRD_MIRADAII:
    return kMiradaii;
  case BRD_VANTIS:
    return kVantis;
  default:
    return kMiradaiii;
  }
}

void settings_unchecked(BoardInfo *board, const DaCalVariant &v, BRDADSETTINGS s) {
  LastErrorKept kept;
  (void)v.settings(board, &s);
}
void convert(BoardInfo *board, uint16_t code) {
  convert_unchecked(board, da_convert, code);
}

// The D/A polarity of the procedure: the D/A settings, or the fixed configuration.
void program_polarity(BoardInfo *board, const DaCalVariant &v, uint8_t polarity) {
  if (v.da_settings) {
    LastErrorKept kept;
    BRDDASETTINGS s{};
    s.Polarity = polarity;
    (void)da_settings(board, &s);
    return;
  }
  select_page(board, kPageAnalog);
  write_reg(board, kAnalogConfig, kLegacyDaConfig);
}

// R x codes / 4096 x 3276.8, as R x codes x 8 / 10: the same value, without the
// rounding of 3276.8 that puts 10 x 4076 / 4096 x 3276.8 a hair below 32608.
int32_t target(double range, double codes) {
  return target_code(range * codes * 8.0 / 10.0);
}

// Trims 4 and 5 lower the low end as they rise, trims 6 and 7 raise the high end.
uint8_t search(BoardInfo *board, Meter &meter, uint8_t trim, uint16_t code, int32_t t) {
  return da_search(board, meter, da_convert, trim, code, t, kSamples,
                   trim < 6 ? TrimSense::Lowers : TrimSense::Raises);
}

BRDERROR finish(BoardInfo *board, const DaCalVariant &v, uint8_t kept_config, BRDERROR result) {
  LastErrorKept kept;
  select_page(board, kPageAnalog);
  write_reg(board, kAnalogConfig, kept_config);
  cal_mux(board, 0);
  settings_unchecked(board, v, ad_settings_record(0, 0, 1, kCalScanInterval, 0));
  select_page(board, kPageCounters);
  return result;
}

} // namespace

BRDERROR da_autocal_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDAUTOCAL *>(record);
  const DaCalVariant &v = variant_of(board->Config.BoardType);
  // A range beyond the measuring span has targets the A/D cannot read.
  const auto given = static_cast<float>(cal->DaRange);
  if (!cal->DaRangeMeasured && !(std::fabs(given) <= kMaxRange)) return set_error(5, kDaRangeText);
  enhanced_first(board);
  settings_unchecked(board, v, ad_settings_record(0, 0, 1, kCalScanInterval, v.cal_diff));
  select_page(board, kPageAnalog);
  const uint8_t kept_config = read_reg(board, kAnalogConfig);
  program_polarity(board, v, static_cast<uint8_t>(cal->DaUnipolar));
  cal_mux(board, 1);
  SleepMs(kPauseMs);
  for (uint8_t t = 4; t < 8; ++t)
    trim_unchecked(board, t, kMid);
  Meter meter(board);
  convert(board, 0);
  const bool unipolar = meter.sample() >= kUnipolarFrom;
  const double range = cal->DaRangeMeasured ? 10.0 : given;
  const uint16_t low_code = unipolar ? 20 : 2048;
  const int32_t t_low = unipolar ? target(range, 20) : 0;
  const int32_t t_high = target(range, unipolar ? 4055 : 4014);
  report_progress(ProgressOperation::DaAutoCal, 0, kCalRounds);
  for (int round = 0; round < kCalRounds; ++round) {
    eeprom_write_unchecked(board, 4, search(board, meter, 4, low_code, t_low));
    eeprom_write_unchecked(board, 5, search(board, meter, 5, low_code, t_low));
    eeprom_write_unchecked(board, 6, search(board, meter, 6, kHighCode, t_high));
    eeprom_write_unchecked(board, 7, search(board, meter, 7, kHighCode, t_high));
    convert(board, low_code);
    const float m_low = meter.average(kSamples);
    convert(board, kHighCode);
    const float m_high = meter.average(kSamples);
    if (meter.error()) return finish(board, v, kept_config, meter.error());
    report_progress(ProgressOperation::DaAutoCal, round + 1, kCalRounds);
    if (std::fabs(m_low - t_low) < 1.0f && std::fabs(m_high - t_high) < 1.0f) break;
  }
  report_progress(ProgressOperation::DaAutoCal, kCalRounds, kCalRounds);
  return finish(board, v, kept_config, 0);
}

BRDERROR da_verify_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDDACALPARAMS *>(record);
  const DaCalVariant &v = variant_of(board->Config.BoardType);
  settings_unchecked(board, v, ad_settings_record(0, 0, 1, kVerifyScanInterval, v.verify_diff));
  cal->DaRangeMeasured = 1;
  const auto polarity = static_cast<uint8_t>(cal->DaUnipolar);
  program_polarity(board, v, polarity);
  cal_mux(board, 1);
  const double range = 10.0;
  int32_t t_low, t_high, mid;
  if (polarity == 1) {
    t_low = target(range, 10);
    t_high = target(range, 4086);
    mid = (t_high + t_low) / 2;
  } else {
    t_low = target(-range, 4076);
    t_high = target(range, 4076);
    mid = 0;
  }
  Meter meter(board);
  report_progress(ProgressOperation::DaCalVerify, 0, 3);
  SleepMs(kPauseMs);
  const struct {
    uint16_t code;
    int32_t target;
  } points[3] = {{4086, t_high}, {10, t_low}, {2048, mid}};
  float error[3] = {};
  for (int k = 0; k < 3; ++k) {
    convert(board, points[k].code);
    SleepMs(kPauseMs);
    error[k] = (meter.average(kSamples) - static_cast<float>(points[k].target)) * kDaCodeOfAdCode;
    report_progress(ProgressOperation::DaCalVerify, k + 1, 3);
  }
  // A measurement that failed leaves the errors as they were: no made-up figure.
  if (!meter.error()) {
    cal->GainError = (error[1] + error[0]) / 2;
    cal->OffsetError = error[2];
  }
  {
    LastErrorKept kept;
    cal_mux(board, 0);
  }
  if (v.verify_settings_last)
    settings_unchecked(board, v, ad_settings_record(0, 0, 1, kVerifyScanInterval, v.verify_diff));
  return meter.error();
}

} // namespace brd::sbc
