// fifo_ad_cal.cpp - A/D auto-calibration and verify of the FIFO A/D family: for each
// configuration code, binary searches over the coarse and fine offset trims (0, 1) and
// gain trims (2, 3) against the references of the code, the values found kept in the
// code's EEPROM block; the verify measures the remaining errors with the stored values.
#include "fifo_cal.h"

#include "core/errors.h"
#include "core/progress.h"
#include "fifo_ad.h"
#include "hw/ports.h"
#include "ref_voltage.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace brd::fifo {
namespace {

using calib::average;
using calib::binary_search;
using calib::kMidScale;
using calib::set_ad;
using calib::trim;

// One row per configuration code (Range x 8 + Polarity x 4 + Gain): the input span, the
// references that the offset and the gain are measured on (also their input channels
// while the multiplexer is on) and the sense of the offset search. The gain search runs
// the same way for every code.
struct CalCode {
  double low, high;
  uint8_t offset_ref, gain_ref;
  uint8_t offset_dir;
};
constexpr CalCode kCodes[16] = {
    {-5, 5, 5, 0, 1},   {-2.5, 2.5, 5, 1, 1}, {-1.25, 1.25, 5, 2, 1}, {-0.625, 0.625, 5, 3, 1},
    {-5, 5, 0, 0, 1},   {-5, 5, 0, 0, 1},     {-5, 5, 0, 0, 1},       {-5, 5, 0, 0, 1},
    {-10, 10, 5, 0, 1}, {-5, 5, 5, 0, 1},     {-2.5, 2.5, 5, 1, 1},   {-1.25, 1.25, 5, 2, 1},
    {0, 10, 0, 4, 1},   {0, 5, 1, 0, 1},      {0, 2.5, 2, 1, 1},      {0, 1.25, 3, 2, 1},
};

constexpr double kSteps = 65535;
constexpr int kMaxRounds = 5;
constexpr uint8_t kCalBlock = 64;
constexpr float kTolerance = 1.0f;

bool valid_code(unsigned code) {
  return code <= 3 || (code >= 8 && code <= 15);
}

// The two targets of a code: the ideal codes of its references.
struct Targets {
  int32_t offset = 0, gain = 0;
};

BRDERROR targets_of(uint8_t code, const calib::References &refs, Targets *t) {
  const CalCode &c = kCodes[code];
  if (!brd::cal::ideal_code(refs[c.offset_ref], c.low, c.high, kSteps, &t->offset) ||
      !brd::cal::ideal_code(refs[c.gain_ref], c.low, c.high, kSteps, &t->gain) ||
      t->offset == t->gain)
    return set_error_fmt(5, "REFERENCE VOLTAGES DO NOT FIT AD MODE %u", code);
  return 0;
}

// Mean of `n` samples after `discard` more that let the input settle.
BRDERROR measure(BoardInfo *board, int discard, int n, float *mean) {
  if (BRDERROR error = average(board, discard, mean)) return error;
  return average(board, n, mean);
}

BRDERROR on_channel(BoardInfo *board, uint8_t channel, uint32_t settle_ms) {
  if (BRDERROR error = set_channel_range(board, channel, channel)) return error;
  SleepMs(settle_ms);
  return 0;
}

BRDERROR offset_search(BoardInfo *board, uint8_t code, int32_t target, uint8_t dac,
                       uint8_t *found) {
  const CalCode &c = kCodes[code];
  if (BRDERROR error = on_channel(board, c.offset_ref, 15)) return error;
  return binary_search(board, dac, found, [&](float *error, int *way) -> BRDERROR {
    SleepMs(15);
    float m = 0;
    if (BRDERROR e = measure(board, 50, 400, &m)) return e;
    *error = std::fabs(m - static_cast<float>(target));
    if (c.offset_dir == 1)
      *way = m < static_cast<float>(target) ? 1 : -1;
    else
      *way = m <= static_cast<float>(target) ? -1 : 1;
    return 0;
  });
}

// The span between the two references is compared in whole codes.
BRDERROR gain_search(BoardInfo *board, uint8_t code, const Targets &t, uint8_t dac,
                     uint8_t *found) {
  const CalCode &c = kCodes[code];
  const int32_t ideal = std::abs(t.gain - t.offset);
  return binary_search(board, dac, found, [&](float *error, int *way) -> BRDERROR {
    float m0 = 0, m1 = 0;
    if (BRDERROR e = on_channel(board, c.offset_ref, 10)) return e;
    if (BRDERROR e = measure(board, 50, 400, &m0)) return e;
    if (BRDERROR e = on_channel(board, c.gain_ref, 10)) return e;
    if (BRDERROR e = measure(board, 50, 500, &m1)) return e;
    const auto span = static_cast<int32_t>(std::fabs(m1 - m0));
    *error = static_cast<float>(std::abs(span - ideal));
    *way = span > ideal ? 1 : -1;
    return 0;
  });
}

// The check of one reference with the values found: within a code of its target.
bool checks(BoardInfo *board, uint8_t code, uint8_t channel, int32_t target) {
  (void)set_ad(board, code, channel, false);
  SleepMs(10);
  float m = 0;
  if (average(board, 300, &m)) return false;
  return std::fabs(m - static_cast<float>(target)) <= kTolerance;
}

uint8_t block_of(uint8_t code) {
  return static_cast<uint8_t>(kCalBlock + 4 * code);
}

// The values found are kept in the code's EEPROM block.
BRDERROR calibrate_code(BoardInfo *board, uint8_t code, const Targets &t) {
  const CalCode &c = kCodes[code];
  (void)set_ad(board, code, 0, false); // not checked: the searches set their channels
  SleepMs(5);
  uint8_t found[4] = {kMidScale, kMidScale, kMidScale, kMidScale};
  for (uint8_t dac = 0; dac < 4; ++dac)
    if (BRDERROR error = trim(board, dac, kMidScale)) return error;
  for (int round = 0; round < kMaxRounds; ++round) {
    for (uint8_t dac : {0, 1})
      if (BRDERROR error = offset_search(board, code, t.offset, dac, &found[dac])) return error;
    for (uint8_t dac : {2, 3})
      if (BRDERROR error = trim(board, dac, kMidScale)) return error;
    for (uint8_t dac : {2, 3})
      if (BRDERROR error = gain_search(board, code, t, dac, &found[dac])) return error;
    bool offset_ok = checks(board, code, c.offset_ref, t.offset);
    bool gain_ok = checks(board, code, c.gain_ref, t.gain);
    if (offset_ok && gain_ok) break; // running out of rounds is no failure
  }
  for (uint8_t i = 0; i < 4; ++i)
    if (BRDERROR error = write_eeprom(board, static_cast<uint8_t>(block_of(code) + i), found[i]))
      return error;
  return 0;
}

// Only a code that was calibrated now gives its values to the power-up setting: the
// unused codes 4-7 have no block of values to give.
BRDERROR copy_boot_values(BoardInfo *board, uint8_t boot, const std::vector<uint8_t> &codes) {
  bool calibrated = false;
  for (uint8_t c : codes)
    calibrated = calibrated || c == boot;
  if (!calibrated) return 0;
  for (uint8_t i = 0; i < 4; ++i) {
    uint8_t value = 0;
    if (BRDERROR error = read_eeprom(board, static_cast<uint8_t>(block_of(boot) + i), &value))
      return error;
    if (BRDERROR error = write_eeprom(board, i, value)) return error;
  }
  return 0;
}

BRDERROR run(BoardInfo *board, const calib::References &refs, uint8_t boot,
             const std::vector<uint8_t> &codes) {
  for (size_t k = 0; k < codes.size(); ++k) {
    const uint8_t code = codes[k];
    Targets t;
    targets_of(code, refs, &t); // checked before the multiplexer went on
    if (BRDERROR error = calibrate_code(board, code, t)) return error;
    report_progress(ProgressOperation::AdAutoCal, static_cast<int>(k) + 1,
                    static_cast<int>(codes.size()));
  }
  return copy_boot_values(board, boot, codes);
}

// The remaining errors with the code's stored values loaded.
BRDERROR verify(BoardInfo *board, uint8_t code, const Targets &t, BRDADCALPARAMS *cal) {
  const CalCode &c = kCodes[code];
  if (set_ad(board, code, c.offset_ref, true)) return calib::as_software_failure();
  SleepMs(20);
  float m = 0;
  if (BRDERROR error = measure(board, 100, 400, &m)) return error;
  cal->OffsetError = m - static_cast<float>(t.offset);
  report_progress(ProgressOperation::AdCalVerify, 1, 2);
  if (set_channel_range(board, c.gain_ref, c.gain_ref)) return calib::as_software_failure();
  SleepMs(20);
  if (BRDERROR error = measure(board, 100, 400, &m)) return error;
  cal->GainError = m - static_cast<float>(t.gain);
  report_progress(ProgressOperation::AdCalVerify, 2, 2);
  return 0;
}

} // namespace

BRDERROR ad_cal_verify(BoardInfo *board, BRDADCALPARAMS *cal) {
  const unsigned mode = cal->AdMode;
  if (!valid_code(mode)) return set_error(5, "INVALID AD MODE SPECIFIED");
  if (BRDERROR error = calib::refuse_older(board)) return error;
  calib::References refs{};
  if (BRDERROR error = calib::read_references(board, &refs)) return error;
  calib::store_references(refs, cal->References);
  Targets t;
  if (BRDERROR error = targets_of(static_cast<uint8_t>(mode), refs, &t)) return error;
  report_progress(ProgressOperation::AdCalVerify, 0, 2);
  cal_mux(board, true);
  BRDERROR error = verify(board, static_cast<uint8_t>(mode), t, cal);
  cal_mux(board, false);
  return error;
}

BRDERROR ad_auto_cal(BoardInfo *board, BRDAUTOCAL *cal) {
  const unsigned mode = cal->AdMode;
  if (mode != 255 && !valid_code(mode)) return set_error(5, "INVALID MODE SPECIFIED");
  if (BRDERROR error = calib::refuse_older(board)) return error;
  calib::References refs{};
  if (BRDERROR error = calib::read_references(board, &refs)) return error;
  calib::store_references(refs, cal->References);
  std::vector<uint8_t> codes;
  for (unsigned c = 0; c < 16; ++c)
    if (valid_code(c) && (mode == 255 || mode == c)) codes.push_back(static_cast<uint8_t>(c));
  for (uint8_t code : codes) { // a dead or misplaced reference gives no target to aim for
    Targets t;
    if (BRDERROR error = targets_of(code, refs, &t)) return error;
  }
  report_progress(ProgressOperation::AdAutoCal, 0, static_cast<int>(codes.size()));
  cal_mux(board, true);
  BRDERROR error = run(board, refs, cal->BootMode, codes);
  cal_mux(board, false);
  return error;
}

} // namespace brd::fifo
