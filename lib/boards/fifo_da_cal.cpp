// fifo_da_cal.cpp - D/A auto-calibration and verify of the FIFO A/D family: D/A output 0
// measured on input 7 (the multiplexer loops it back) with the A/D on its calibrated
// -10..10 V setting; trim DACs 5 (upper end), 6 and 7 (lower end) searched toward the
// ideal end codes, and trim DAC 4 (the span) where the range is not the jumpers'.
#include "fifo_cal.h"

#include "board_regs.h"
#include "core/errors.h"
#include "core/progress.h"
#include "fifo_da.h"
#include "fifo_family.h"

#include <cmath>
#include <string>
#include <vector>

namespace brd::fifo {
namespace {

using calib::average;
using calib::trim;

constexpr double kCodesPerVolt = 3276.8; // A/D codes of the measuring setting
constexpr uint8_t kMeasuring = 8;        // -10..10 V: gain 0, range 1, polarity 0
constexpr uint8_t kLoopback = 7;         // D/A output 0 while the multiplexer is on
constexpr float kDaCodesPerAdCode = 0.0625f;
constexpr const char *kBadRange = "INVALID DARANGE SPECIFIED";

// Where the library has no procedure: the older KORMAN's, and the KORMANI's 16-bit D/A.
BRDERROR refuse_unsupported(const BoardInfo *board) {
  if (BRDERROR error = calib::refuse_older(board)) return error;
  if (!calib::member_of(board).da_width_check || board->Config.FpgaRevision < kDa16BitRevision)
    return 0;
  enhanced_features(board, true);
  select_page(board, kPageDa);
  if (!(read_reg(board, kDaConfig) & kDaConfig12Bit)) return calib::not_supported();
  return 0;
}

// Output 0 at `code`, 10 ms, the mean of 20 samples.
BRDERROR output(BoardInfo *board, uint32_t code, float *m) {
  *m = 0;
  if (BRDERROR error = calib::set_da0(board, code)) return error;
  SleepMs(10);
  return average(board, 20, m);
}

// The integer part of `fraction` of a span of `range` volts, in A/D codes.
int32_t codes(double range, double fraction) {
  return static_cast<int32_t>(std::trunc(range * fraction * kCodesPerVolt));
}

// The jumpered range: 5 or 10 V, told by output 0 at three quarters of its codes.
BRDERROR measured_range(BoardInfo *board, double *range) {
  float m = 0;
  BRDERROR error = output(board, 3072, &m);
  *range = m < 14000 ? 5.0 : 10.0;
  return error;
}

struct Search {
  uint8_t dac;
  uint32_t code;
  bool high; // toward the upper end's target, else the lower end's
  int dir;
};

// Output 0 at `code`, trimmed toward `target`; the value found is kept in EEPROM `dac`.
BRDERROR end_search(BoardInfo *board, const Search &s, int32_t target) {
  uint8_t found = calib::kMidScale;
  BRDERROR error =
      calib::binary_search(board, s.dac, &found, [&](float *err, int *way) -> BRDERROR {
        float m = 0;
        if (BRDERROR e = output(board, s.code, &m)) return e;
        *err = std::fabs(m - static_cast<float>(target));
        bool above = m >= static_cast<float>(target);
        *way = (above == (s.dir == 1)) ? -1 : 1;
        return 0;
      });
  if (error) return error;
  return write_eeprom(board, s.dac, found);
}

// The D/A trims as they were stored before, put back when the calibration cannot finish.
struct Kept {
  uint8_t eeprom[4];
};

BRDERROR keep(const BoardInfo *board, Kept *kept) {
  for (uint8_t i = 0; i < 4; ++i)
    if (BRDERROR error = read_eeprom(board, static_cast<uint8_t>(4 + i), &kept->eeprom[i]))
      return error;
  return 0;
}

void restore(BoardInfo *board, const Kept &kept) {
  for (uint8_t i = 0; i < 4; ++i) {
    (void)write_trim(board, static_cast<uint8_t>(4 + i), kept.eeprom[i]);
    (void)write_eeprom(board, static_cast<uint8_t>(4 + i), kept.eeprom[i]);
  }
}

BRDERROR calibrate(BoardInfo *board, BRDAUTOCAL *cal) {
  for (uint8_t d = 4; d < 8; ++d) {
    if (BRDERROR error = trim(board, d, calib::kMidScale)) return error;
    if (BRDERROR error = write_eeprom(board, d, calib::kMidScale)) return error;
  }
  float m = 0, a = 0, b = 0;
  if (BRDERROR error = output(board, 1024, &m)) return error;
  cal->DaUnipolar = m >= -32;
  // Trim DAC 4 moves the span only where the jumpers do not set it.
  if (BRDERROR error = trim(board, 4, 255)) return error;
  SleepMs(10);
  if (BRDERROR error = average(board, 20, &a)) return error;
  if (BRDERROR error = trim(board, 4, 0)) return error;
  SleepMs(10);
  if (BRDERROR error = average(board, 20, &b)) return error;
  cal->DaRangeMeasured = std::fabs(a - b) <= 100;
  double range = cal->DaRange;
  if (cal->DaRangeMeasured) {
    if (BRDERROR error = measured_range(board, &range)) return error;
  } else if (!(range > 0)) { // no span to aim for
    return set_error(5, kBadRange);
  }
  const bool unipolar = cal->DaUnipolar;
  const int32_t low = unipolar ? codes(range, 5.0 / 4096) : codes(-range, 4086.0 / 4096);
  const int32_t high = unipolar ? codes(range, 4091.0 / 4096) : codes(range, 4086.0 / 4096);
  std::vector<Search> searches;
  if (!cal->DaRangeMeasured) searches.push_back({4, 4091, true, 1});
  searches.insert(searches.end(),
                  {{5, 4091, true, 0}, {6, 5, false, 1}, {7, 5, false, 1}, {5, 4091, true, 0}});
  const int steps = static_cast<int>(searches.size());
  report_progress(ProgressOperation::DaAutoCal, 0, steps);
  for (int k = 0; k < steps; ++k) {
    const Search &s = searches[k];
    if (BRDERROR error = end_search(board, s, s.high ? high : low)) return error;
    report_progress(ProgressOperation::DaAutoCal, k + 1, steps);
  }
  return 0;
}

} // namespace

BRDERROR da_auto_cal(BoardInfo *board, BRDAUTOCAL *cal) {
  // Taken as float32; a NaN is no range either.
  if (!(static_cast<float>(cal->DaRange) <= 10.0f)) return set_error(5, kBadRange);
  if (BRDERROR error = refuse_unsupported(board)) return error;
  if (BRDERROR error = calib::set_ad(board, kMeasuring, kLoopback, true)) return error;
  Kept kept{};
  if (BRDERROR error = keep(board, &kept)) return error;
  cal_mux(board, true);
  BRDERROR error = calibrate(board, cal);
  if (error) { // a calibration that did not finish leaves the stored values as they were
    std::string text = last_error_text();
    restore(board, kept);
    set_error(error, text.c_str());
  }
  cal_mux(board, false);
  return error;
}

// Measurements that fail leave their part of the result at the mean of nothing (0) and
// the failure in the last error; the verify itself answers 0.
BRDERROR da_cal_verify(BoardInfo *board, BRDDACALPARAMS *cal) {
  if (!std::isfinite(cal->DaRange)) return set_error(5, kBadRange);
  if (BRDERROR error = refuse_unsupported(board)) return error;
  report_progress(ProgressOperation::DaCalVerify, 0, 2);
  cal_mux(board, true);
  SleepMs(10);
  (void)calib::set_ad(board, kMeasuring, kLoopback, true);
  cal->DaRangeMeasured = cal->DaRange == 0;
  float m = 0;
  (void)output(board, 1024, &m);
  cal->DaUnipolar = m >= -32;
  double range = cal->DaRange;
  if (cal->DaRangeMeasured) (void)measured_range(board, &range);
  const bool unipolar = cal->DaUnipolar;
  const int32_t low = unipolar ? codes(range, 10.0 / 4096) : codes(-range, 4076.0 / 4096);
  const int32_t high = unipolar ? codes(range, 4086.0 / 4096) : codes(range, 4076.0 / 4096);
  (void)output(board, 4086, &m);
  cal->GainError = (m - static_cast<float>(high)) * kDaCodesPerAdCode;
  report_progress(ProgressOperation::DaCalVerify, 1, 2);
  (void)output(board, 2048, &m);
  cal->OffsetError = (m - static_cast<float>((high + low) / 2)) * kDaCodesPerAdCode;
  report_progress(ProgressOperation::DaCalVerify, 2, 2);
  cal_mux(board, false);
  return 0;
}

} // namespace brd::fifo
