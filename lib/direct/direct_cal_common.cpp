// direct_cal_common.cpp - what the TAVOR and PELLAR calibrations share: the model rows,
// the calibration multiplexer, measurements, tolerances, saved registers and the
// eight-step trim search.
#include "direct_cal.h"

#include "boards/ref_voltage.h"
#include "direct_eeprom.h"

#include <cmath>

namespace brd::direct::cal {
namespace {

constexpr unsigned kAdChannels = 2, kAdSedi = 3;
constexpr uint8_t kSettlingBit = 6;
constexpr unsigned kCalMux = 7;     // page 5
constexpr uint8_t kCalMuxOn = 0x02; // bit 1; bit 0 the polarity
constexpr unsigned kDaRanges = 5, kDaMode = 6; // page 1

bool either(int32_t v) {
  return v == 0 || v == 1;
}

} // namespace

const CalModel &tavor_cal() {
  static const CalModel m{&tavor_analog(), "TAVOR", "TAVORADCAL pointer can not be null!",
                          "TAVORCALMUX POINTER IS NULL", false};
  return m;
}

const CalModel &pellar_cal() {
  static const CalModel m{&pellar_analog(), "PELLAR", "PELLARADCAL pointer can not be null!",
                          "PELLARCALMUX POINTER IS NULL", true};
  return m;
}

// Checks both pointers and the three fields before the first register write, so a rejected call
// leaves the board as it was. Bad arguments give error 5, a channel switch that does not settle
// gives 20.
BRDERROR set_cal_mux(const CalModel &m, BoardInfo *b, const TAVORCALMUX *mux) {
  if (!b) return set_error(5, kNullBoardInfo);
  if (!mux) return set_error(5, m.mux_null);
  if (!either(mux->Enable))
    return set_error(5, "Invalid Enable value specified. The valid values are 0-1");
  if (!either(mux->Polarity))
    return set_error(5, "Invalid Polarity value specified. The valid values are 0-1");
  if (mux->Channel < 0 || mux->Channel > 7)
    return set_error(5, "Invalid Channel value specified. The valid values are 0-7");
  select_page(b, kPageEeprom);
  if (mux->Enable == 0) {
    write_reg(b, kCalMux, 0);
    // A model without this flag is left with the EEPROM page selected after switching off.
    if (m.mux_off_selects_page_0) select_page(b, kPageAd);
    return 0;
  }
  write_reg(b, kCalMux, static_cast<uint8_t>(kCalMuxOn + mux->Polarity));
  select_page(b, kPageAd);
  // Times 17 puts the same channel number in both nibbles: channel 5 gives 85, which is 0x55.
  write_reg(b, kAdChannels, static_cast<uint8_t>(mux->Channel * 17));
  if (!wait_bit_clear(b, kAdSedi, kSettlingBit)) return set_error(20, "WAIT BIT TIMED OUT");
  return 0;
}

double span_of(int range) {
  // Bit 2 marks a unipolar range and the low two bits halve the span: range 1 is 20 / 2 = 10 V
  // wide, range 6 is 10 / 4 = 2.5 V.
  return (range & 4 ? 10.0 : 20.0) / (1 << (range & 3));
}

BRDERROR measure(const AnalogModel &m, BoardInfo *b, int range, Measurement *out) {
  int64_t sum = 0;
  if (BRDERROR rc = brd::cal::sum_of(kSamples, [&](int16_t *v) { return ad_sample(m, b, v); }, &sum))
    return rc;
  double mean = static_cast<double>(sum) / kSamples;
  double span = span_of(range);
  out->code = mean;
  // Codes are signed. A bipolar 16384 on range 0 is 5 V; a unipolar code is first shifted up by
  // 32768, so -32768 reads 0 V and 0 on range 4 reads 5 V.
  out->volts = range & 4 ? (mean + 32768) * span / 65536 : mean * span / 65536;
  return 0;
}

int whole_tolerance(float value, int otherwise) {
  if (value == 0) return otherwise;
  constexpr float kLargest = 65536; // more LSB than a converter has codes
  // The comparison is negated so that NaN also lands here instead of reaching the integer
  // conversion, which is undefined for it.
  if (!(std::fabs(value) < kLargest)) return static_cast<int>(kLargest);
  return static_cast<int>(value);
}

void SavedRegisters::save(const BoardInfo *b, bool page1_too) {
  select_page(b, kPageAd);
  for (unsigned r = 0; r < 6; ++r)
    page0[r] = read_reg(b, 2 + r);
  with_page1 = page1_too;
  if (!page1_too) return;
  select_page(b, kPageDa);
  page1[0] = read_reg(b, kDaRanges);
  page1[1] = read_reg(b, kDaMode);
}

// Relies on an earlier save on the same object, whose with_page1 decides how much is written back.
// Either way the A/D page is selected at the end.
void SavedRegisters::restore(const BoardInfo *b) const {
  select_page(b, kPageAd);
  for (unsigned r = 0; r < 6; ++r)
    write_reg(b, 2 + r, page0[r]);
  if (!with_page1) return;
  select_page(b, kPageDa);
  write_reg(b, kDaRanges, page1[0]);
  write_reg(b, kDaMode, page1[1]);
  select_page(b, kPageAd);
}

void table_head(Report &report, const char *legend, int width, const char *columns) {
  report.print("%s", legend);
  report.print("\n");
  report.rule('=', width);
  report.print("\n");
  report.print("%s", columns);
  report.rule('=', width);
  report.print("\n");
}

void Progress::start() const {
  report_progress(operation, 0, steps);
}

void Progress::step() {
  report_progress(operation, ++done, steps);
}

// Successive approximation from bit 7 down: each bit is tried on top of those kept so far, and the
// trial closest to the target is remembered separately from the accumulated value.
SearchResult search_trim(const AnalogModel &m, BoardInfo *b, Report &report,
                         const TrimSearch &s, bool stop_on_failure, Measurement *final) {
  SearchResult result;
  const double lsb = lsb_of(s.range);
  // With a tolerance of 4 this is 2 LSB for a coarse trim and 1 LSB for a fine one.
  const double threshold = s.tol * lsb * (s.coarse ? 0.5 : 0.25);
  // Keeps the first error; later ones do not replace it.
  auto failed = [&](BRDERROR rc) {
    if (rc && !result.error) result.error = rc;
    return rc && stop_on_failure;
  };
  unsigned acc = 0;
  double best_error = 0;
  for (int bit = 7; bit >= 0; --bit) {
    const unsigned trial = acc + (1u << bit);
    if (failed(set_trim_dac(b, s.trim, trial))) return result;
    SleepMs(kSettleMs);
    Measurement mm;
    if (failed(measure(m, b, s.range, &mm))) return result;
    const double err = mm.volts - s.target;
    const double e = std::fabs(err);
    if (bit == 7 || e < best_error) {
      result.best = static_cast<uint8_t>(trial);
      best_error = e;
    }
    const int ee = e <= threshold ? 1 : 0;
    // A reading within the threshold keeps its bit. Otherwise the side of the target decides, and
    // keep_when_below says which side, depending on whether the voltage rises or falls with the
    // trim.
    const int kb = ee ? 1 : (s.keep_when_below ? mm.volts <= s.target : mm.volts >= s.target);
    const bool passed = e / lsb <= s.tol;
    result.all_passed = result.all_passed && passed;
    report.print(passed ? s.row_passed : s.row, bit, s.channel, s.trim, trial, mm.code, s.target,
                 mm.volts, err, err / lsb, kb, ee);
    if (passed && s.express && s.coarse) {
      result.ended_early = true;
      break;
    }
    acc += kb << bit;
  }
  // The last trial written need not be the best one, so the best is written again and measured for
  // the caller.
  if (failed(set_trim_dac(b, s.trim, result.best))) return result;
  SleepMs(kSettleMs);
  failed(measure(m, b, s.range, final));
  return result;
}

} // namespace brd::direct::cal
