// direct_cal.h - the auto-calibration of the paged FPGA boards (TAVOR, PELLAR): the
// calibration multiplexer, the A/D calibration and verify that both models share (what
// differs is the CalModel row), the PELLAR D/A calibration and verify, and the pieces
// they share: measurements, the eight-step trim search and the saved registers.
#pragma once

#include "direct_analog.h"
#include "core/progress.h"
#include "direct_cal_report.h"

#include <cstdint>

namespace brd::direct::cal {

/// What the calibrations of one model differ in.
struct CalModel {
  const AnalogModel *analog;
  const char *title;           // in the A/D report's first line
  const char *record_null;     // a null TAVORADCAL / PELLARADCAL
  const char *mux_null;        // a null TAVORCALMUX / PELLARCALMUX
  bool mux_off_selects_page_0; // PELLAR: switching the multiplexer off ends on page 0
};
const CalModel &tavor_cal();
const CalModel &pellar_cal();

BRDERROR set_cal_mux(const CalModel &m, BoardInfo *b, const TAVORCALMUX *mux);
BRDERROR ad_auto_cal(const CalModel &m, BoardInfo *b, TAVORADCAL *c);
BRDERROR ad_cal_verify(const CalModel &m, BoardInfo *b, TAVORADCAL *c);
BRDERROR da_auto_cal(BoardInfo *b, PELLARDACALPARAMS *p);
BRDERROR da_cal_verify(BoardInfo *b, PELLARDACALPARAMS *p);

// --- shared pieces (direct_cal_common.cpp) ------------------------------------------

inline constexpr uint32_t kSettleMs = 20; // after every trim load and converter change
inline constexpr int kSamples = 1000;     // per measurement
inline constexpr uint8_t kMidScale = 128;

/// A/D range index polarity x 4 + gain: its span in volts and one LSB.
double span_of(int range);
inline double lsb_of(int range) {
  return span_of(range) / 65536.0;
}

/// The mean of kSamples samples of the selected channel on A/D range `range`, as a code
/// and in volts (bipolar mean x span / 65536, unipolar (mean + 32768) x span / 65536).
struct Measurement {
  double code = 0, volts = 0;
};
BRDERROR measure(const AnalogModel &m, BoardInfo *b, int range, Measurement *out);

/// A tolerance in whole LSB: `value` truncated, `otherwise` for 0. A value that no
/// integer holds (not a number, or beyond the converter's codes) counts as the largest.
int whole_tolerance(float value, int otherwise);

/// Page 0 registers 2-7, and for the D/A calibration page 1 registers 5 and 6, as a run
/// found them; put back with restore(). Raw port reads and writes.
struct SavedRegisters {
  uint8_t page0[6] = {};
  uint8_t page1[2] = {};
  bool with_page1 = false;
  void save(const BoardInfo *b, bool page1_too);
  void restore(const BoardInfo *b) const;
};

/// The head of a search's table after its title: `legend`, a line end, a rule of
/// `width` equals signs, the column names (`columns`, with their line end), the rule again.
void table_head(Report &report, const char *legend, int width, const char *columns);

/// Where a run is in its steps, for the progress report.
struct Progress {
  ProgressOperation operation;
  int steps;
  int done = 0;
  void start() const;
  void step();
};

/// How one trim's search runs and logs.
struct TrimSearch {
  unsigned trim;
  bool coarse;           // threshold tol x LSB x 0.5 (fine: x 0.25); Express may end it
  bool keep_when_below;  // keep rule: KB when m <= T (else when m >= T)
  bool express;
  int range;             // A/D range measured on
  int channel;           // multiplexer or D/A channel, logged
  double target;
  int tol;
  const char *row;       // row format, and its form for a passing row
  const char *row_passed;
};
struct SearchResult {
  uint8_t best = kMidScale;
  bool ended_early = false; // a passing coarse row with Express: the fine trim is skipped
  bool all_passed = true;   // every row passed
  BRDERROR error = 0;       // the first failing trim load or measurement
};
/// The eight steps from bit 7 down, then the best value loaded, settled and measured
/// (`final` holds that measurement). With `stop_on_failure` the first failure ends it.
SearchResult search_trim(const AnalogModel &m, BoardInfo *b, Report &report,
                         const TrimSearch &s, bool stop_on_failure, Measurement *final);

} // namespace brd::direct::cal
