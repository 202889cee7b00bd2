// direct_cal_ad.cpp - the A/D auto-calibration and verify of TAVOR and PELLAR: each
// range's offset trims (0, 1) searched on its offset reference and its full-scale trims
// (2, 3) on its full-scale reference, routed through the calibration multiplexer; the
// values found stored in the EEPROM's protected block; the report "OutputLog.txt" (the
// verify's "outputLog.txt").
#include "direct_cal.h"

#include "boards/board_release.h"
#include "direct_eeprom.h"

#include <cmath>

namespace brd::direct::cal {
namespace {

constexpr const char *kRangeNames[8] = {"+/-10V", "+/-5V", "+/-2.5V", "+/-1.25V",
                                        "0-10V",  "0-5V",  "0-2.5V",  "0-1.25V"};
constexpr const char *kTrimNames[4] = {"A/D offset Coarse", "A/D offset fine",
                                       "A/D full scale coarse", "A/D full scale fine"};
constexpr uint32_t kCalBlock = 128; // range r, trim t at 128 + 4r + t

// Reference entries of each range's two points; the multiplexer channel is that of the
// full-scale reference.
constexpr int kOffsetRef[8] = {12, 11, 10, 9, 0, 0, 0, 0};
constexpr int kFullScaleRef[8] = {4, 3, 2, 1, 4, 3, 2, 1};

const char *const kRow = "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%lf\t%0.1lf\t %d  %d\n";
const char *const kRowPassed =
    "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%lf\t%0.1lf\t %d  %d     PASSED\n";

/// One calibration point: the multiplexer's polarity and channel, the target volts.
struct Point {
  int32_t polarity, channel;
  double target;
};

// Offset points use the inverted reference; a target of the zero reference (entry 0)
// takes channel 0 without inversion.
Point point_of(int range, bool offset, const float *v) {
  const int channel = kFullScaleRef[range];
  if (!offset) return {0, channel, v[kFullScaleRef[range]]};
  const int ref = kOffsetRef[range];
  if (ref == 0) return {0, 0, v[0]};
  return {1, channel, v[ref]};
}

// The multiplexer, the range on the point's channel, clock source 0 running, 20 ms.
// Without `stop_on_failure` every step is made whatever the one before gave.
BRDERROR select_point(const CalModel &m, BoardInfo *b, int range, const Point &p,
                      bool stop_on_failure) {
  const TAVORCALMUX mux{1, p.polarity, p.channel};
  TAVORADSETTINGS s{};
  s.Gain = range & 3;
  s.Polarity = range / 4;
  s.Lowch = s.Highch = p.channel;
  BRDERROR first = 0;
  auto step = [&](BRDERROR rc) {
    if (rc && !first) first = rc;
    return !(first && stop_on_failure);
  };
  if (step(set_cal_mux(m, b, &mux)) && step(ad_set_settings(*m.analog, b, &s)) &&
      step(ad_set_clock(*m.analog, b, 0)) && step(ad_start_clock(*m.analog, b)))
    SleepMs(kSettleMs);
  return first;
}

// Checks shared by the calibration and the verify, in their order.
BRDERROR check_common(const CalModel &m, const BoardInfo *b, const TAVORADCAL *c) {
  if (BRDERROR rc = require_ad(*m.analog->model, "A/D converter is not present in this board"))
    return rc;
  if (!b) return set_error(5, kNullArgument);
  if (!c) return set_error(5, m.record_null);
  if (c->Range < -1 || c->Range > 7)
    return set_error(5, "Invalid Range value specified!.The valid values are 0-7 for single "
                        "range or -1 for all ranges ");
  return 0;
}

struct Ranges {
  int first, last;
  int count() const { return last - first + 1; }
};
Ranges ranges_of(const TAVORADCAL *c) {
  return c->Range == -1 ? Ranges{0, 7} : Ranges{c->Range, c->Range};
}

void trim_header(Report &report, int range, int trim, int tol) {
  report.print("Range : %s - %s    Tolerance : %dLSB", kRangeNames[range], kTrimNames[trim], tol);
  table_head(report, "\tKB- Keep Bit   EE - Exit Early", 95,
             "Bit Ch TDACNo TDACValue ADSample    Target   Measured     Error(V)   Error(LSB)  "
             "KB EE   Status\n");
}

// The values found, written to the EEPROM and read back into the report.
void store(BoardInfo *b, Report &report, Ranges ranges, const uint8_t (&best)[8][4],
           const TAVORADCAL *c) {
  LastErrorKept kept; // the writes' results are not the run's
  report.print("*******storing into eeprom*******\n");
  for (int r = ranges.first; r <= ranges.last; ++r) {
    for (int t = 0; t < 4; ++t) {
      const uint32_t address = kCalBlock + 4 * r + t;
      report.print("range:%d   TDAC:%d   TDACVal:%d - Address : %d\n", r, t, best[r][t],
                   static_cast<int>(address));
      eeprom_write_x(b, address, best[r][t]);
    }
    report.print("\n");
  }
  report.print("*****Reading from EEPROM******\n");
  for (int r = ranges.first; r <= ranges.last; ++r) {
    for (int t = 0; t < 4; ++t) {
      const uint32_t address = kCalBlock + 4 * r + t;
      uint32_t value = 0;
      eeprom_read(b, address, &value);
      report.print("range:%d   TDAC:%d   Address : %d  -  TDACVal:%d \n", r, t,
                   static_cast<int>(address), static_cast<int>(value));
    }
    report.print("\n");
  }
  if (c->BootSet != 1) return;
  report.print("\nBootSet = 1, BootRange : %d\n", c->BootRange);
  for (int t = 0; t < 4; ++t) {
    const uint8_t value = best[c->BootRange][t];
    report.print("TrimDAC:%d  address:%d  TDVal:%d\n", t, t, value);
    eeprom_write_x(b, static_cast<uint32_t>(t), value);
  }
}

} // namespace

BRDERROR ad_auto_cal(const CalModel &m, BoardInfo *b, TAVORADCAL *c) {
  if (BRDERROR rc = check_common(m, b, c)) return rc;
  if (c->BootSet != 0 && c->BootSet != 1)
    return set_error(5, "Invalid BootSet value specified!.The valid values are 0-1");
  if (c->BootSet == 1 && (c->BootRange < 0 || c->BootRange > 7))
    return set_error(5, "Invalid BootRange value specified!.The valid values are 0-7");
  if (c->Express != 0 && c->Express != 1)
    return set_error(5, "Invalid Express value specified!.The valid values are 0-1");
  const AnalogModel &am = *m.analog;
  SavedRegisters saved;
  saved.save(b, false);
  float v[kReferenceEntries] = {};
  if (get_reference_voltages(b, v)) return 1;
  const int tol = whole_tolerance(c->Tolerance, 2);

  // A report that cannot be created is said on the console; the board is calibrated all
  // the same and the run gives its own result.
  Report report(ReportName::AdCal);
  if (!report.opened()) console("file open failed\n");
  report.print("\nBRD %s AD CALIBRATION FUNCTION\n", m.title);
  report.print("The Tolerance is :%dLSBs\n", tol);
  report.print("The delay is : %dmSec\n", static_cast<int>(kSettleMs));

  uint8_t best[8][4];
  for (auto &range : best)
    for (uint8_t &value : range)
      value = kMidScale;
  const Ranges ranges = ranges_of(c);
  Progress progress{ProgressOperation::AdAutoCal, 4 * ranges.count()};
  progress.start();
  for (int r = ranges.first; r <= ranges.last; ++r) {
    for (unsigned t = 0; t < 4; ++t) {
      if (set_trim_dac(b, t, kMidScale)) return 1;
      SleepMs(kSettleMs);
    }
    bool skip_fine = false;
    for (int t = 0; t < 4; ++t) {
      const bool coarse = t % 2 == 0;
      if (!coarse && skip_fine) {
        progress.step();
        continue;
      }
      trim_header(report, r, t, tol);
      const Point p = point_of(r, t < 2, v);
      if (select_point(m, b, r, p, true)) return 1;
      const TrimSearch s{static_cast<unsigned>(t), coarse, t < 2, c->Express == 1, r, p.channel,
                         p.target, tol, kRow, kRowPassed};
      Measurement final;
      const SearchResult found = search_trim(am, b, report, s, true, &final);
      if (found.error) return 1;
      best[r][t] = found.best;
      skip_fine = found.ended_early;
      report.print("\nFinal TD value: %d   Samples: %.0lf   voltage: %0.5lf\n", found.best,
                   final.code, final.volts);
      report.rule('-', 96);
      report.print("\n\n");
      progress.step();
    }
  }
  store(b, report, ranges, best, c);
  report.close();
  const TAVORCALMUX off{0, 0, 0};
  if (set_cal_mux(m, b, &off)) return 1;
  saved.restore(b);
  return 0;
}

BRDERROR ad_cal_verify(const CalModel &m, BoardInfo *b, TAVORADCAL *c) {
  if (BRDERROR rc = check_common(m, b, c)) return rc;
  if (!c->FullScaleErrors) return set_error(5, "FullScaleErrors pointer can not be null!");
  if (!c->OffsetErrors) return set_error(5, "OffsetErrors pointer can not be null!");
  const AnalogModel &am = *m.analog;
  LastErrorKept kept; // the board operations' results are not the run's
  Report report(ReportName::Other);
  if (!report.opened()) console("fopen failed!\n");
  SavedRegisters saved;
  saved.save(b, false);
  float v[kReferenceEntries] = {};
  get_reference_voltages(b, v);
  c->Passed = 1;
  if (c->Tolerance == 0) c->Tolerance = 2.0f;
  report.print("ADch\tADSamples\tTarget(V)\tMeasured(V)\tError(V)\tError(LSB)\n");
  report.rule('=', 86);
  report.print("\n");

  const Ranges ranges = ranges_of(c);
  Progress progress{ProgressOperation::AdCalVerify, 2 * ranges.count()};
  progress.start();
  for (int r = ranges.first; r <= ranges.last; ++r) {
    for (bool offset : {true, false}) {
      const Point p = point_of(r, offset, v);
      select_point(m, b, r, p, false);
      Measurement mm;
      measure(am, b, r, &mm);
      const double error_lsb = (mm.volts - p.target) / lsb_of(r);
      report.print("%d\t%.0lf\t\t%08.5lf\t%08.5lf\t%0.4lf\t\t%0.1lf\n", p.channel, mm.code,
                   p.target, mm.volts, mm.volts - p.target, error_lsb);
      (offset ? c->OffsetErrors : c->FullScaleErrors)[r] = static_cast<float>(error_lsb);
      if (std::fabs(error_lsb) >= c->Tolerance) {
        console("ErrorLSB : %0.1lf\tTol :%f\n", std::fabs(error_lsb),
                static_cast<double>(c->Tolerance));
        c->Passed = 0;
      }
      progress.step();
    }
    report.print("\n");
  }
  saved.restore(b);
  report.close();
  return 0;
}

} // namespace brd::direct::cal
