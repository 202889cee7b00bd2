// sbc_adcal.cpp - the single-board computers' A/D calibration: the trim DAC search of
// one reference, the auto-calibration of one mode or all, and the verify, with each
// member's modes, pauses and settings.
#include "sbc_adcal.h"

#include "board_release.h"
#include "core/errors.h"
#include "core/progress.h"
#include "hw/ports.h"
#include "quilla_analog.h"
#include "ref_voltage.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_cal.h"
#include "sbc_measure.h"

#include <cmath>
#include <vector>

namespace brd::sbc {
namespace {

constexpr const char *kModeText = "INVALID AD MODE SPECIFIED";
constexpr uint8_t kAllModes = 255;
constexpr uint8_t kModeCount = 8;
constexpr uint8_t kMid = 128;
constexpr uint8_t kFirstStep = 64;
constexpr int kSearchRounds = 8;
constexpr int kCalRounds = 5;
constexpr unsigned kSearchSamples = 100;
constexpr unsigned kCheckSamples = 150;
constexpr unsigned kVerifySamples = 1000;
constexpr float kCheckTolerance = 1.0f;
constexpr uint8_t kModeBlock = 64; // EEPROM 64 + 4 x mode + trim
constexpr int kAdTrims = 4;
constexpr uint32_t kStartPauseMs = 10;
constexpr uint32_t kNarrowPauseMs = 500;
constexpr uint8_t kCalScanInterval = 2;
constexpr uint8_t kVerifyScanInterval = 4;
constexpr double kCodesPerSpan = 65536; // 65536, not 65535, on these boards

constexpr AdCalModes kMiradaiiiModes{{{true, -10, 10, 0, 3},
                                      {true, -5, 5, 0, 3},
                                      {true, -2.5f, 2.5f, 0, 2},
                                      {true, -1.25f, 1.25f, 0, 1},
                                      {true, 0, 10, 0, 3},
                                      {true, 0, 5, 0, 3},
                                      {true, 0, 2.5f, 0, 2},
                                      {true, 0, 1.25f, 0, 1}}};
// Unipolar gain codes 1-3 span 0-10, 0-5 and 0-2.5 V; code 0 has no unipolar span.
constexpr AdCalModes kMiradaiiModes{{kMiradaiiiModes[0],
                                     kMiradaiiiModes[1],
                                     kMiradaiiiModes[2],
                                     kMiradaiiiModes[3],
                                     {false, 0, 10, 0, 0},
                                     {true, 0, 10, 0, 3},
                                     {true, 0, 5, 0, 3},
                                     {true, 0, 2.5f, 0, 2}}};
constexpr AdCalModes kVantisModes{{kMiradaiiiModes[0],
                                   kMiradaiiiModes[1],
                                   kMiradaiiiModes[2],
                                   kMiradaiiiModes[3],
                                   {false, 0, 10, 0, 0},
                                   {true, 0, 10, 1, 3},
                                   {true, 0, 5, 1, 3},
                                   {true, 0, 2.5f, 1, 2}}};

// How the members' procedures differ.
struct AdCalVariant {
  const AdCalModes *modes;
  Operation settings;
  uint32_t search_pause_ms; // after each trim DAC write of a search
  bool search_mux;          // the search switches the multiplexer on itself
  uint32_t check_pause_ms;  // before each check average of the auto-calibration
  uint32_t verify_pause_ms; // before each average of the verify
  bool narrow_pause;        // modes 6 and 7 settle kNarrowPauseMs there instead
};
constexpr AdCalVariant kMiradaiii{&kMiradaiiiModes, ad_settings_miradaiii, 5, true, 0, 0, false};
constexpr AdCalVariant kMiradaii{&kMiradaiiModes, ad_settings_miradaii, 50, true, 10, 10, true};
constexpr AdCalVariant kVantis{&kVantisModes, ad_settings_vantis, 50, false, 0, 5, false};
constexpr AdCalVariant kQuilla{&kMiradaiiiModes, quilla::ad_settings, 10, true, 0, 0, false};

const AdCalVariant &variant_of(uint8_t type) {
  switch (type) {
  case BRD_MIRADAII:
    return kMiradaii;
  case BRD_VANTIS:
    return kVantis;
  case BRD_QUILLA:
    return kQuilla;
  default:
    return kMiradaiii;
  }
}

bool valid_mode(const AdCalVariant &v, uint8_t mode) {
  return mode < kModeCount && (*v.modes)[mode].valid;
}

void pause(uint32_t ms) {
  if (ms) SleepMs(ms);
}

uint32_t settle_ms(const AdCalVariant &v, uint32_t ms, uint8_t mode) {
  return v.narrow_pause && mode >= 6 ? kNarrowPauseMs : ms;
}

// A step whose result the procedure does not use leaves the last error as it was.
void settings_unchecked(BoardInfo *board, const AdCalVariant &v, BRDADSETTINGS s) {
  LastErrorKept kept;
  (void)v.settings(board, &s);
}
void channel_unchecked(BoardInfo *board, uint8_t channel) {
  LastErrorKept kept;
  (void)set_channel_range(board, channel, channel);
}

struct Targets {
  int32_t offset, gain;
};
// The ideal codes of the mode's references. A reference outside the span (a dead or
// misstored one) has no code to aim for: 5, before anything is trimmed.
BRDERROR targets_of(const AdCalMode &m, uint8_t mode, const double *refs, Targets *t) {
  if (cal::ideal_code(refs[m.offset_ref], m.low, m.high, kCodesPerSpan, &t->offset) &&
      cal::ideal_code(refs[m.gain_ref], m.low, m.high, kCodesPerSpan, &t->gain))
    return 0;
  return set_error_fmt(5, "REFERENCE VOLTAGES DO NOT FIT AD MODE %u", unsigned{mode});
}

enum class Adjust { Offset, Gain };

// A binary search of one trim DAC toward the reference's ideal code: the offset trims
// raise the reading as they rise (direction 1), the gain trims lower it (direction 0).
uint8_t search(BoardInfo *board, Meter &meter, const AdCalVariant &v, uint8_t trim, uint8_t channel,
               int32_t target, Adjust adjust) {
  if (v.search_mux) cal_mux(board, 1);
  channel_unchecked(board, channel);
  int value = kMid, step = kFirstStep;
  uint8_t best = kMid;
  float best_error = INFINITY;
  for (int round = 0; round < kSearchRounds; ++round) {
    trim_unchecked(board, trim, static_cast<uint8_t>(value));
    pause(v.search_pause_ms);
    const float m = meter.average(kSearchSamples);
    const float error = std::fabs(m - static_cast<float>(target));
    if (error < best_error) {
      best_error = error;
      best = static_cast<uint8_t>(value);
    }
    const auto t = static_cast<float>(target);
    const bool high = adjust == Adjust::Offset ? m >= t : m > t;
    value += (high == (adjust == Adjust::Offset)) ? -step : step;
    step /= 2;
  }
  trim_unchecked(board, trim, best);
  return best;
}

// One mode: up to five rounds of the four searches until both references read within
// a code; the values of the last round go to the mode's EEPROM block.
BRDERROR calibrate_mode(BoardInfo *board, Meter &meter, const AdCalVariant &v, uint8_t mode,
                        const Targets &t) {
  const AdCalMode &m = (*v.modes)[mode];
  settings_unchecked(board, v, ad_settings_record(mode & 3, mode >> 2 & 1, 0, kCalScanInterval, 0));
  for (uint8_t i = 0; i < kAdTrims; ++i)
    trim_unchecked(board, i, kMid);
  SleepMs(kStartPauseMs);
  uint8_t values[kAdTrims] = {kMid, kMid, kMid, kMid};
  for (int round = 0; round < kCalRounds; ++round) {
    values[0] = search(board, meter, v, 0, m.offset_ref, t.offset, Adjust::Offset);
    values[1] = search(board, meter, v, 1, m.offset_ref, t.offset, Adjust::Offset);
    values[2] = search(board, meter, v, 2, m.gain_ref, t.gain, Adjust::Gain);
    values[3] = search(board, meter, v, 3, m.gain_ref, t.gain, Adjust::Gain);
    channel_unchecked(board, m.offset_ref);
    pause(settle_ms(v, v.check_pause_ms, mode));
    const bool offset_ok =
        std::fabs(meter.average(kCheckSamples) - static_cast<float>(t.offset)) <= kCheckTolerance;
    channel_unchecked(board, m.gain_ref);
    pause(settle_ms(v, v.check_pause_ms, mode));
    const bool gain_ok =
        std::fabs(meter.average(kCheckSamples) - static_cast<float>(t.gain)) <= kCheckTolerance;
    if (meter.error()) return meter.error();
    if (offset_ok && gain_ok) break;
  }
  for (uint8_t i = 0; i < kAdTrims; ++i)
    eeprom_write_unchecked(board, static_cast<uint8_t>(kModeBlock + kAdTrims * mode + i),
                           values[i]);
  return 0;
}

BRDERROR copy_boot_values(BoardInfo *board, uint8_t boot_mode) {
  for (uint8_t i = 0; i < kAdTrims; ++i) {
    uint8_t value = 0;
    if (BRDERROR error =
            eeprom_read(board, static_cast<uint8_t>(kModeBlock + kAdTrims * boot_mode + i), &value))
      return error;
    if (BRDERROR error = eeprom_write(board, i, value)) return error;
  }
  return 0;
}

// Every path out after the multiplexer went on switches it off again, the procedure's
// result kept.
BRDERROR mux_off(BoardInfo *board, BRDERROR result) {
  LastErrorKept kept;
  cal_mux(board, 0);
  return result;
}

} // namespace

const AdCalModes &ad_cal_modes(uint8_t board_type) {
  return *variant_of(board_type).modes;
}

BRDERROR ad_autocal_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDAUTOCAL *>(record);
  const AdCalVariant &v = variant_of(board->Config.BoardType);
  if (cal->AdMode != kAllModes && !valid_mode(v, cal->AdMode)) return set_error(5, kModeText);
  enhanced_first(board);
  double refs[kSbcReferences] = {};
  if (BRDERROR error = read_references(board, refs)) return error;
  store_references(cal->References, refs);
  std::vector<uint8_t> modes;
  std::array<Targets, kModeCount> targets{};
  for (uint8_t m = 0; m < kModeCount; ++m) {
    if (!valid_mode(v, m) || (cal->AdMode != kAllModes && cal->AdMode != m)) continue;
    if (BRDERROR error = targets_of((*v.modes)[m], m, refs, &targets[m])) return error;
    modes.push_back(m);
  }
  cal_mux(board, 1);
  SleepMs(kStartPauseMs);
  const int steps = static_cast<int>(modes.size());
  report_progress(ProgressOperation::AdAutoCal, 0, steps);
  Meter meter(board);
  for (int k = 0; k < steps; ++k) {
    if (BRDERROR error = calibrate_mode(board, meter, v, modes[k], targets[modes[k]]))
      return mux_off(board, error);
    report_progress(ProgressOperation::AdAutoCal, k + 1, steps);
  }
  // Only a mode calibrated now gives its values to the power-up trims.
  bool boot_calibrated = false;
  for (uint8_t m : modes)
    boot_calibrated |= m == cal->BootMode;
  if (boot_calibrated)
    if (BRDERROR error = copy_boot_values(board, cal->BootMode)) return mux_off(board, error);
  return mux_off(board, 0);
}

BRDERROR ad_verify_command(BoardInfo *board, void *record) {
  auto *cal = static_cast<BRDADCALPARAMS *>(record);
  const AdCalVariant &v = variant_of(board->Config.BoardType);
  const uint8_t mode = cal->AdMode;
  if (!valid_mode(v, mode)) return set_error(5, kModeText);
  BRDADSETTINGS s = ad_settings_record(mode & 3, mode >> 2 & 1, 1, kVerifyScanInterval, 0);
  if (v.settings(board, &s)) return recode_error(2);
  double refs[kSbcReferences] = {};
  if (BRDERROR error = read_references(board, refs)) return error;
  store_references(cal->References, refs);
  const AdCalMode &m = (*v.modes)[mode];
  Targets t{};
  if (BRDERROR error = targets_of(m, mode, refs, &t)) return error;
  cal_mux(board, 1);
  report_progress(ProgressOperation::AdCalVerify, 0, 2);
  Meter meter(board);
  if (set_channel_range(board, m.offset_ref, m.offset_ref)) return mux_off(board, recode_error(2));
  pause(settle_ms(v, v.verify_pause_ms, mode));
  const float offset = meter.average(kVerifySamples);
  if (meter.error()) return mux_off(board, meter.error());
  cal->OffsetError = offset - static_cast<float>(t.offset);
  report_progress(ProgressOperation::AdCalVerify, 1, 2);
  if (set_channel_range(board, m.gain_ref, m.gain_ref)) return mux_off(board, recode_error(2));
  pause(settle_ms(v, v.verify_pause_ms, mode));
  const float gain = meter.average(kVerifySamples);
  if (meter.error()) return mux_off(board, meter.error());
  cal->GainError = gain - static_cast<float>(t.gain);
  report_progress(ProgressOperation::AdCalVerify, 2, 2);
  return mux_off(board, 0);
}

} // namespace brd::sbc
