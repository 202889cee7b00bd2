// direct_cal_da.cpp - the PELLAR D/A auto-calibration and verify: one output of each
// group driven near both ends of each D/A range and routed back into the calibrated
// A/D through the monitor path; the group's offset trims (6, 7; group B 10, 11) searched
// at the low code, its full-scale trims (4, 5; 8, 9) at the high code; the values found
// stored in the EEPROM's protected block; the report "outputLog.txt".
#include "direct_cal.h"

#include "boards/board_release.h"
#include "direct_eeprom.h"

#include <cmath>

namespace brd::direct::cal {
namespace {

constexpr int kRangeIndices = 8; // polarity x 4 + range; 4 does not exist
// Index 4 would be unipolar with range 0, which does not exist; the tables keep a dummy entry
// there so the others can be indexed directly.
constexpr int kNoRange = 4;
constexpr const char *kDaRangeNames[kRangeIndices] = {
    "+/-10V", "+/-5V", "+/-2.5", "+/-1.25", "Invalid", "0-10V", "0-5V", "0-2.5"};
// Nominal outputs for the two codes below. On +/-10V, code 0x051F is 1311 and 1311 * 20 / 65536 -
// 10 = -9.59991, entered as -9.6.
constexpr double kLowTarget[kRangeIndices] = {-9.6, -4.8, -2.4, -1.2, 0, 0.19989, 0.09995, 0.04998};
constexpr double kHighTarget[kRangeIndices] = {9.6, 4.8, 2.4, 1.2, 0, 9.8, 4.9, 2.45};
// The codes add up to 65536, so they lie equally far from mid-scale.
constexpr uint32_t kLowCode = 0x051F, kHighCode = 0xFAE1;
constexpr const char *kTrimNames[12] = {
    "", "", "", "",
    "D/A group - A full scale coarse", "D/A group - A full scale fine",
    "D/A group - A offset coarse",     "D/A group - A offset fine",
    "D/A group - B full scale coarse", "D/A group - B full scale fine",
    "D/A group - B offset coarse",     "D/A group - B offset fine"};

// Picked at run time by search_trim, so the compiler cannot check them: the eleven conversions
// must keep the order and types of the values it prints.
const char *const kRow = "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%08.5lf\t%0.1lf      %d  %d\n";
const char *const kRowPassed =
    "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%08.5lf\t%0.1lf      %d  %d  PASSED\n";

/// What the two groups differ in.
struct Group {
  const char *tag;       // "A"
  unsigned first_trim;   // 4 or 8: full scale coarse, fine, offset coarse, fine
  uint32_t block;        // EEPROM: 192 or 224 + 4d + k
  uint32_t boot_address; // power-up values at 4-7 or 8-11
};
constexpr Group kGroups[2] = {{"A", 4, 192, 4}, {"B", 8, 224, 8}};

bool valid_index(int32_t d) {
  return d >= 0 && d < kRangeIndices && d != kNoRange;
}
/// The A/D range that measures D/A range index d: gain d bipolar, gain d - 5 unipolar.
int ad_range_of(int d) {
  return d < kNoRange ? d : d - 1;
}
int ad_polarity_of(int d) {
  return d < kNoRange ? 0 : 1;
}
// Index 6, the 0-5V range, gives polarity 1, gain 1 and A/D range 5, whose span is 10 / 2 = 5 V.
int ad_gain_of(int d) {
  return d < kNoRange ? d : d - 5;
}

// Inclusive bounds. A loop over them must skip kNoRange itself; count already leaves it out,
// giving 7 for the full span.
struct Indices {
  int first, last;
  int count() const { return first == last ? 1 : kRangeIndices - 1; }
};
Indices indices_of(const PELLARDACALPARAMS *p) {
  return p->Range == -1 ? Indices{0, kRangeIndices - 1} : Indices{p->Range, p->Range};
}

BRDERROR check_common(const BoardInfo *b, const PELLARDACALPARAMS *p) {
  if (BRDERROR rc = require_da(*pellar_analog().model, "D/A converter is not present in this board"))
    return rc;
  if (!b) return set_error(5, "BoardInfo pointer can not be null!");
  if (!p) return set_error(5, "PELLARDACALPARAMS pointer can not be null!");
  if (p->Range != -1 && !valid_index(p->Range))
    return set_error(5, "Invalid Range value specified!.The valid values are 0-3 and 5-7 for "
                        "single range or -1 for all ranges ");
  return 0;
}

// da_auto_cal demands these arrays too, though da_cal_verify is the one that fills them, at (ch %
// 4) * 8 + d, so each needs room for 32 floats.
BRDERROR check_arrays(const PELLARDACALPARAMS *p) {
  if (!p->OffsetErrorsA) return set_error(5, "OffsetErrorsA pointer can not be null!");
  if (!p->OffsetErrorsB) return set_error(5, "OffsetErrorsB pointer can not be null!");
  if (!p->FullScaleErrorsA) return set_error(5, "FullScaleErrorsA pointer can not be null!");
  if (!p->FullScaleErrorsB) return set_error(5, "FullScaleErrorsB pointer can not be null!");
  return 0;
}

// The A/D on the range that measures index d, with its stored values, running.
void set_ad(BoardInfo *b, int d) {
  const AnalogModel &am = pellar_analog();
  TAVORADSETTINGS s{};
  s.Gain = ad_gain_of(d);
  s.Polarity = ad_polarity_of(d);
  // The A/D is the yardstick here, so it is set to use its own stored calibration while the D/A is
  // being judged.
  s.LoadCal = 1;
  ad_set_settings(am, b, &s);
  ad_set_clock(am, b, 0);
  ad_start_clock(am, b);
  SleepMs(kSettleMs);
}

// Both groups on index d (the group's own range and polarity); `load_group` (0, 1, or
// -1 for none) loads that group's stored values.
void set_da(BoardInfo *b, int d, int load_group) {
  PELLARDASETTINGS s{};
  s.RangeA = s.RangeB = d % 4;
  s.PolarityA = s.PolarityB = d / 4;
  // A search passes -1 so that stored values are not requested over the trims it is setting; the
  // verify passes the group under test to measure its stored values.
  s.LoadCalA = load_group == 0 ? 1 : 0;
  s.LoadCalB = load_group == 1 ? 1 : 0;
  PELLARDASetSettings(b, &s);
}

// The title is itself a format and must hold exactly one %d, for the channel. The lower rule has
// its own length because the read-back banner closes with 87 rather than 89.
void banner(Report &report, int width, const char *title, int channel, int closing) {
  report.print("\n");
  report.rule('=', width);
  report.print("\n//\n//");
  report.print(title, channel);
  report.print("//\n");
  report.rule('=', closing);
  report.print("\n");
}

void trim_header(Report &report, int d, unsigned trim, int tol) {
  report.print("Range : %s -  %s   Tolerance : %dLSB", kDaRangeNames[d], kTrimNames[trim], tol);
  table_head(report, "\nKB - Keep Bit    EE - Exit Early", 97,
             "Bit Ch TDACNo TDACValue ADSample    Target  Measured  Error(V) \t       "
             "Error(LSB)  KB  EE  Status\n");
}

using Best = uint8_t[kRangeIndices][4]; // by index d and trim - first trim

// One group's searches on `channel` over every selected index.
void calibrate_group(BoardInfo *b, Report &report, const Group &g, int channel, Indices indices,
                     const PELLARDACALPARAMS *p, int tol, Best &best, bool &passed,
                     Progress &progress) {
  const AnalogModel &am = pellar_analog();
  banner(report, 116, "\t\t\tChannel Number: %d \n", channel, 116);
  for (int d = indices.first; d <= indices.last; ++d) {
    if (d == kNoRange) continue;
    report.print("DA(G-%s): pol : %d  range : %d\n", g.tag, d / 4, d % 4);
    // The four trims act on the same output, so each range starts with them at mid-scale rather
    // than at what the previous range found.
    for (unsigned k = 0; k < 4; ++k) {
      set_trim_dac(b, g.first_trim + k, kMidScale);
      SleepMs(kSettleMs);
    }
    report.print("AD : pol:%d  Gain : %d\n", ad_polarity_of(d), ad_gain_of(d));
    set_ad(b, d);
    bool skip_fine = false;
    // The offset pair is settled at the low code before the full-scale pair is searched at the
    // high code. Each coarse trim comes directly before its fine one, since skip_fine carries the
    // coarse result to the next turn.
    for (unsigned k : {2u, 3u, 0u, 1u}) { // offset coarse, fine; full scale coarse, fine
      const unsigned trim = g.first_trim + k;
      const bool coarse = k % 2 == 0;
      // The fine trim's entry in best then keeps kMidScale, the value set above, and its step is
      // still counted so that progress reaches its total.
      if (!coarse && skip_fine) {
        progress.step();
        continue;
      }
      const bool offset = k >= 2;
      trim_header(report, d, trim, tol);
      set_da(b, d, -1);
      SleepMs(kSettleMs);
      // The monitor path must carry this channel before the A/D can measure it; the pause lets the
      // new output and the route settle.
      PELLARDAConvert(b, static_cast<uint32_t>(channel), offset ? kLowCode : kHighCode);
      PELLARDAMonitorSelect(b, 1, static_cast<uint32_t>(channel));
      SleepMs(kSettleMs);
      // With keep_when_below false, a bit is kept when the reading is at or above the target,
      // which suits an output that falls as the trim rises.
      const TrimSearch s{trim, coarse, false, p->Express == 1, ad_range_of(d), channel,
                         offset ? kLowTarget[d] : kHighTarget[d], tol, kRow, kRowPassed};
      Measurement final;
      const SearchResult found = search_trim(am, b, report, s, false, &final);
      best[d][k] = found.best;
      // A fine search never ends early, so it clears the flag for the next pair.
      skip_fine = found.ended_early;
      passed = passed && found.all_passed;
      report.print("\nFinal TD value: %d  Samples:%.0lf   voltage: %0.5lf\n", found.best,
                   final.code, final.volts);
      report.rule('-', 90);
      report.print("\n\n");
      progress.step();
    }
  }
  PELLARDAMonitorSelect(b, 0, static_cast<uint32_t>(channel));
}

void store_group(BoardInfo *b, Report &report, const Group &g, int channel, Indices indices,
                 const Best &best) {
  banner(report, 89, "\t\t\tWriting to EEPROM \n//ch: %d \n", channel, 89);
  for (int d = indices.first; d <= indices.last; ++d) {
    if (d == kNoRange) continue;
    for (unsigned k = 0; k < 4; ++k) {
      // Four addresses for each index: group B, index 6, trim 9 gives 224 + 24 + 1 = 249. Group A
      // ends at 192 + 28 + 3 = 223, just below group B's block, and the places of index 4 stay
      // unwritten.
      const uint32_t address = g.block + 4 * d + k;
      report.print("range:%d TDac:%d  TDVal:%d - Address : %d\n", d,
                   static_cast<int>(g.first_trim + k), best[d][k], static_cast<int>(address));
      eeprom_write_x(b, address, best[d][k]);
    }
    report.print("\n");
  }
}

// Reads the addresses store_group wrote and prints them for comparison by eye; the result does not
// affect Passed.
void read_back_group(BoardInfo *b, Report &report, const Group &g, int channel, Indices indices) {
  banner(report, 89, "\t\t\tReading from EEPROM\n//ch: %d \n", channel, 87);
  for (int d = indices.first; d <= indices.last; ++d) {
    if (d == kNoRange) continue;
    for (unsigned k = 0; k < 4; ++k) {
      const uint32_t address = g.block + 4 * d + k;
      uint32_t value = 0;
      eeprom_read(b, address, &value);
      report.print("range:%d TDac:%d  Address:%d - TDVal : %d\n", d,
                   static_cast<int>(g.first_trim + k), static_cast<int>(address),
                   static_cast<int>(value));
    }
    report.print("\n");
  }
}

// Copies one index's four trims to the power-up addresses. An index outside this run's selection
// still holds the kMidScale that da_auto_cal filled in, and that is what gets written.
void boot_group(BoardInfo *b, Report &report, const Group &g, int boot_range, const Best &best) {
  for (unsigned k = 0; k < 4; ++k) {
    const uint8_t value = best[boot_range][k];
    report.print("G-%s address : %d  -  TDval : %d\n", g.tag, static_cast<int>(g.boot_address + k),
                 value);
    eeprom_write_x(b, g.boot_address + k, value);
  }
}

} // namespace

// Rejects bad arguments before saving registers or opening the report, then works in a fixed
// order: search both groups, store, read back, write the power-up values, restore. The return
// value is 0 even when a trim misses the tolerance; Passed carries that verdict.
BRDERROR da_auto_cal(BoardInfo *b, PELLARDACALPARAMS *p) {
  if (BRDERROR rc = check_common(b, p)) return rc;
  if (p->ChannelA < 0 || p->ChannelA > 3)
    return set_error(5, "Invalid channel value specified for Group - A!.The valid values are 0-3");
  if (p->ChannelB < 4 || p->ChannelB > 7)
    return set_error(5, "Invalid channel value specified for Group - B!.The valid values are 4-7");
  if (p->BootSetA != 0 && p->BootSetA != 1)
    return set_error(5, "Invalid BootSetA value specified!.The valid values are 0-1 ");
  if (p->BootSetB != 0 && p->BootSetB != 1)
    return set_error(5, "Invalid BootSetB value specified!.The valid values are 0-1 ");
  // The boot range is used only with its BootSet flag at 1, so otherwise it may hold anything.
  if (p->BootSetA == 1 && !valid_index(p->BootRangeA))
    return set_error(5, "Invalid BootRangeA value specified!.The valid values are 0-3 and 5-7 ");
  if (p->BootSetB == 1 && !valid_index(p->BootRangeB))
    return set_error(5, "Invalid BootRangeB value specified!.The valid values are 0-3 and 5-7 ");
  if (BRDERROR rc = check_arrays(p)) return rc;
  if (p->Express != 0 && p->Express != 1)
    return set_error(5, "Invalid Express value specified!.The valid values are 0-1 ");

  LastErrorKept kept; // the board operations' results are not the run's
  SavedRegisters saved;
  // Taken before the first change, with the D/A page included because the run changes the D/A
  // settings.
  saved.save(b, true);
  p->Passed = 1;
  const int tol = whole_tolerance(p->Tolerance, 4);
  Best best[2];
  for (Best &group : best)
    for (auto &range : group)
      for (uint8_t &value : range)
        value = kMidScale;
  Report report(ReportName::Other);
  if (!report.opened()) console("file open failed\n");
  report.print("\nBRD Pellar DA Calibration\n\n");
  report.print("The Tolerance is : %dLSBs\n", tol);

  const Indices indices = indices_of(p);
  const int channels[2] = {p->ChannelA, p->ChannelB};
  // Two groups times four trims times the ranges: 56 steps for the full selection, 8 for one
  // range.
  Progress progress{ProgressOperation::DaAutoCal, 2 * 4 * indices.count()};
  progress.start();
  bool passed = true;
  for (int g = 0; g < 2; ++g)
    calibrate_group(b, report, kGroups[g], channels[g], indices, p, tol, best[g], passed, progress);
  if (!passed) p->Passed = 0;
  // The values found are stored whether or not the run passed.
  for (int g = 0; g < 2; ++g)
    store_group(b, report, kGroups[g], channels[g], indices, best[g]);
  for (int g = 0; g < 2; ++g)
    read_back_group(b, report, kGroups[g], channels[g], indices);
  if (p->BootSetA == 1) {
    report.print("BootSetA : 1\tBootRangeA :%d\n", p->BootRangeA);
    boot_group(b, report, kGroups[0], p->BootRangeA, best[0]);
  }
  if (p->BootSetB == 1) {
    report.print("\nBootSetB : 1\tBootRangeB :%d\n", p->BootRangeB);
    boot_group(b, report, kGroups[1], p->BootRangeB, best[1]);
  }
  saved.restore(b);
  report.close();
  return 0;
}

// Measures the stored calibration without searching or writing the EEPROM. All eight channels are
// measured, so ChannelA, ChannelB and the boot fields are neither used nor checked.
BRDERROR da_cal_verify(BoardInfo *b, PELLARDACALPARAMS *p) {
  if (BRDERROR rc = check_common(b, p)) return rc;
  if (BRDERROR rc = check_arrays(p)) return rc;
  LastErrorKept kept; // the board operations' results are not the run's
  Report report(ReportName::Other);
  if (!report.opened()) console("file open failed !\n");
  p->Passed = 1;
  // The default is written back into the caller's structure. Unlike in the calibration, a
  // fractional tolerance is kept as given.
  if (p->Tolerance == 0) p->Tolerance = 4.0f;

  const AnalogModel &am = pellar_analog();
  const Indices indices = indices_of(p);
  Progress progress{ProgressOperation::DaCalVerify, 8 * indices.count()};
  progress.start();
  for (int ch = 0; ch < 8; ++ch) {
    console("ch:%d\n", ch);
    const int group = ch < 4 ? 0 : 1;
    for (int d = indices.first; d <= indices.last; ++d) {
      if (d == kNoRange) continue;
      if (group == 0)
        report.print("G-A:  rangeA:%d (%s)   polA: %d  \n", d % 4, kDaRangeNames[d], d / 4);
      else
        report.print("G-B:  rangeB:%d (%s)   polB: %d  \n", d % 4, kDaRangeNames[d], d / 4);
      report.print("AD: pol:%d   gain : %d\n", ad_polarity_of(d), ad_gain_of(d));
      set_ad(b, d);
      set_da(b, d, group);
      SleepMs(kSettleMs);
      report.rule('=', 56);
      report.print("\n");
      report.print("ch\tDACode\tExpected(V)\tActual(V)\tError(V)\tError(LSB)\n");
      report.rule('=', 56);
      report.print("\n");
      for (bool low : {true, false}) {
        const uint32_t code = low ? kLowCode : kHighCode;
        const double target = low ? kLowTarget[d] : kHighTarget[d];
        PELLARDAConvert(b, static_cast<uint32_t>(ch), code);
        PELLARDAMonitorSelect(b, 1, static_cast<uint32_t>(ch));
        SleepMs(kSettleMs);
        Measurement mm;
        measure(am, b, ad_range_of(d), &mm);
        const double error_lsb = (mm.volts - target) / lsb_of(ad_range_of(d));
        report.print("%d\t%d\t%lf\t%lf\t%lf\t%0.1lf\n", ch, static_cast<int>(code), target,
                     mm.volts, mm.volts - target, error_lsb);
        float *errors = low ? (group == 0 ? p->OffsetErrorsA : p->OffsetErrorsB)
                            : (group == 0 ? p->FullScaleErrorsA : p->FullScaleErrorsB);
        // Eight slots per channel of the group: channel 5 on index 6 lands at 1 * 8 + 6 = 14 in a
        // group B array. Slots of index 4 and of unselected ranges keep the caller's contents.
        errors[(ch % 4) * 8 + d] = static_cast<float>(error_lsb);
        // An error exactly at the tolerance passes. One miss clears Passed for the whole run, and
        // measuring continues so the arrays are filled.
        if (std::fabs(error_lsb) > p->Tolerance) {
          console("ErrorLSB : %0.4lf  Tol:%0.2lf\n", error_lsb, static_cast<double>(p->Tolerance));
          p->Passed = 0;
        }
      }
      report.print("\n");
      progress.step();
    }
    PELLARDAMonitorSelect(b, 0, static_cast<uint32_t>(ch));
  }
  report.close();
  return 0;
}

} // namespace brd::direct::cal
