// cmd_calibrate.cpp - `calibrate`: a board's A/D or D/A auto-calibration with a progress
// bar fed by the library's progress reports, then its verify, mode by mode.
#include "commands.h"
#include "families.h"
#include "progress_bar.h"
#include "session.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace brdctl {
namespace {

// mode left empty and mode 255 both mean every mode. boot_given tells an explicit --boot 0 from no
// --boot at all, which the value alone cannot; the direct A/D calibration needs the difference.
struct CalibrateOptions {
  BoardOptions board;
  std::string converter = "ad";
  std::optional<unsigned> mode;
  unsigned boot = 0;
  bool boot_given = false;
  std::optional<double> da_range;
};

const char *operation_name(int operation) {
  switch (operation) {
  case BRD_PROGRESS_ADAUTOCAL:
    return "A/D auto-calibration";
  case BRD_PROGRESS_ADCALVERIFY:
    return "A/D verify";
  case BRD_PROGRESS_DAAUTOCAL:
    return "D/A auto-calibration";
  case BRD_PROGRESS_DACALVERIFY:
    return "D/A verify";
  default:
    return "progress";
  }
}

// The bar of the operation reporting; reports come on the calibrating (this) thread.
struct Bars {
  // 0 stands for no bar, so the first report of an operation differs from it and makes on_progress
  // create one.
  int operation = 0;
  std::unique_ptr<ProgressBar> bar;
  // Does no harm when no bar is open. Resetting operation matters as much as dropping the bar: the
  // verifies of successive modes report the same operation, and each gets a new bar this way.
  void finish() {
    if (bar) bar->finish();
    bar.reset();
    operation = 0;
  }
};

// The context is the Bars given to Listening. A change of operation closes the old bar before the
// new one opens, so one call that reports several operations shows them one after another.
void on_progress(int operation, int step, int steps, void *context) {
  auto *bars = static_cast<Bars *>(context);
  if (operation != bars->operation) {
    bars->finish();
    bars->operation = operation;
    bars->bar = std::make_unique<ProgressBar>(operation_name(operation));
  }
  bars->bar->update(step, steps, std::to_string(step) + "/" + std::to_string(steps));
}

// Clears the progress function however the command ends.
struct Listening {
  // The library is handed the address of bars, so the Bars object must outlive this one.
  explicit Listening(Bars &bars) { brdSetProgressFunction(on_progress, &bars); }
  ~Listening() { brdSetProgressFunction(nullptr, nullptr); }
};

// Calibrates in one call, then verifies mode by mode. Each library result is kept in err until the
// bar is finished, and checked after that, so a failure message does not land on an open bar's
// line.
void calibrate_ad(uint32_t h, const Family &family, const CalibrateOptions &o, Bars &bars) {
  BRDAUTOCAL cal{};
  cal.AdMode = static_cast<uint8_t>(o.mode.value_or(255));
  cal.BootMode = static_cast<uint8_t>(o.boot);
  BRDERROR err = brdADAutoCal(h, &cal);
  bars.finish();
  check(err);
  std::printf("A/D auto-calibration: done\n");
  std::vector<uint8_t> modes(family.ad_cal_modes.begin(), family.ad_cal_modes.end());
  // One named mode replaces the family's list: --mode 3 calibrates and verifies mode 3 alone,
  // while 255 or no --mode leaves the whole list to verify.
  if (o.mode && *o.mode != 255) modes = {static_cast<uint8_t>(*o.mode)};
  for (uint8_t m : modes) {
    BRDADCALPARAMS verify{};
    verify.AdMode = m;
    err = brdADCalVerify(h, &verify);
    bars.finish();
    check(err);
    float offset = verify.OffsetError, gain = verify.GainError;
    std::printf("A/D mode %2u: offset error %8.3f codes, gain error %8.3f codes\n", m, offset,
                gain);
  }
}

// Follows the steps of calibrate_ad, with the D/A span added: the verify gets the same DaRange as
// the calibration, so both work against one full scale.
void calibrate_da(uint32_t h, const Family &family, const CalibrateOptions &o, Bars &bars) {
  BRDAUTOCAL cal{};
  cal.DaRange = o.da_range.value_or(family.da_range);
  cal.DaMode = static_cast<uint8_t>(o.mode.value_or(255));
  cal.DaBootMode = static_cast<uint8_t>(o.boot);
  BRDERROR err = brdDAAutoCal(h, &cal);
  bars.finish();
  check(err);
  std::printf("D/A auto-calibration: done\n");
  // Held as int, not uint8_t, so that -1 can mark a family without D/A modes. Naming --mode 2 for
  // such a family still verifies mode 2, as the list is then not empty.
  std::vector<int> modes(family.da_cal_modes.begin(), family.da_cal_modes.end());
  if (o.mode && *o.mode != 255) modes = {static_cast<int>(*o.mode)};
  if (modes.empty()) modes = {-1}; // one verify, the record's mode left at 0
  for (int m : modes) {
    BRDDACALPARAMS verify{};
    verify.DaRange = cal.DaRange;
    verify.DaMode = static_cast<uint8_t>(m < 0 ? 0 : m);
    err = brdDACalVerify(h, &verify);
    bars.finish();
    check(err);
    float offset = verify.OffsetError, gain = verify.GainError;
    if (m < 0)
      std::printf("D/A: offset error %8.3f codes, gain error %8.3f codes\n", offset, gain);
    else
      std::printf("D/A mode %2d: offset error %8.3f codes, gain error %8.3f codes\n", m, offset,
                  gain);
  }
}

// A direct board: every A/D range (or one, --mode) calibrated, then each verified with
// its own stored values loaded, as the board's verify measures with the trims it has.
void direct_calibrate_ad(const DirectBoard &b, const CalibrateOptions &o, Bars &bars) {
  const DirectModel &m = *b.model;
  require(b, m.ad_auto_cal && m.ad_cal_verify, "A/D auto-calibration");
  // Indexed by range. The calibration and each verify are given these same arrays, and the lines
  // printed below are read from them after the verify.
  float offsets[8] = {}, full_scales[8] = {};
  TAVORADCAL cal{};
  // -1 asks for every range, both without --mode and with --mode 255. The loop below reads the
  // field again to decide which ranges to verify.
  cal.Range = o.mode && *o.mode != 255 ? static_cast<int32_t>(*o.mode) : -1;
  cal.BootSet = o.boot_given ? 1 : 0;
  cal.BootRange = static_cast<int32_t>(o.boot);
  cal.OffsetErrors = offsets;
  cal.FullScaleErrors = full_scales;
  BRDERROR err = m.ad_auto_cal(b.info, &cal);
  bars.finish();
  check(err);
  std::printf("A/D auto-calibration: done\n");
  for (int r = 0; r < 8; ++r) {
    if (cal.Range >= 0 && r != cal.Range) continue;
    TAVORADSETTINGS s{};
    // The range index is polarity x 4 + gain: range 6 gives gain 2 and polarity 1.
    s.Gain = static_cast<uint8_t>(r & 3);
    s.Polarity = static_cast<uint8_t>(r / 4);
    s.LoadCal = 1;
    check(m.ad_set_settings(b.info, &s));
    // The copy changes Range alone and keeps the pointers, so the results still go to offsets and
    // full_scales, while cal.Range stays as the loop's filter.
    TAVORADCAL verify = cal;
    verify.Range = r;
    check(m.ad_cal_verify(b.info, &verify));
    bars.finish();
    std::printf("A/D range %d: offset error %8.3f codes, full-scale error %8.3f codes\n", r,
                static_cast<double>(offsets[r]), static_cast<double>(full_scales[r]));
  }
}

// PELLAR: both D/A groups over every range index (or one, --mode), then the verify.
void direct_calibrate_da(const DirectBoard &b, const CalibrateOptions &o, Bars &bars) {
  const DirectModel &m = *b.model;
  require(b, m.da_auto_cal && m.da_cal_verify, "D/A auto-calibration");
  // Each array holds channel (0-3 of its group) x 8 + range index.
  float offsets_a[32] = {}, offsets_b[32] = {}, full_a[32] = {}, full_b[32] = {};
  PELLARDACALPARAMS cal{};
  cal.Range = o.mode && *o.mode != 255 ? static_cast<int32_t>(*o.mode) : -1;
  cal.OffsetErrorsA = offsets_a;
  cal.OffsetErrorsB = offsets_b;
  cal.FullScaleErrorsA = full_a;
  cal.FullScaleErrorsB = full_b;
  // ChannelA stays 0 from the initialiser, so the verify takes the first channel of each group of
  // four.
  cal.ChannelB = 4;
  BRDERROR err = m.da_auto_cal(b.info, &cal);
  bars.finish();
  check(err);
  std::printf("D/A auto-calibration: done\n");
  err = m.da_cal_verify(b.info, &cal);
  bars.finish();
  check(err);
  // Reduces a board channel to its place in its group's array: channel 4 is the group's channel 0
  // and starts at 0, and channel 6 would start at 16.
  const int a = (cal.ChannelA % 4) * 8, bb = (cal.ChannelB % 4) * 8;
  for (int r = 0; r < 8; ++r) {
    if (r == 4 || (cal.Range >= 0 && r != cal.Range)) continue; // index 4 is no range
    std::printf("D/A range %d: group A offset %8.3f, full scale %8.3f; group B offset %8.3f, "
                "full scale %8.3f codes\n",
                r, static_cast<double>(offsets_a[a + r]), static_cast<double>(full_a[a + r]),
                static_cast<double>(offsets_b[bb + r]), static_cast<double>(full_b[bb + r]));
  }
  // A verify that does not pass is reported here and not thrown, unlike an error code from the
  // call itself.
  std::printf("D/A verify: %s\n", cal.Passed ? "passed" : "not passed");
}

} // namespace

void add_calibrate(CLI::App &app, int &status) {
  auto [cmd, o] = board_command<CalibrateOptions>(
      app, "calibrate", "auto-calibrate the A/D or D/A, then verify each mode");
  cmd->add_option("converter", o->converter, "ad (the default) or da")
      ->check(CLI::IsMember({"ad", "da"}));
  cmd->add_option("--mode", o->mode, "one mode (default: every mode, 255)");
  // The each hook runs when the option is given on the command line, which is how boot_given comes
  // to differ from the default.
  cmd->add_option("--boot", o->boot, "mode whose values become the power-up values")
      ->each([o = o](const std::string &) { o->boot_given = true; });
  cmd->add_option("--da-range", o->da_range, "D/A span in volts (default: the family's)");
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    Bars bars;
    // Declared after bars so that it is destroyed first: the progress function is cleared while
    // the Bars it points to still exists, also when a check throws.
    Listening listening(bars);
    if (const DirectBoard *d = session.direct()) {
      if (o->converter == "da")
        direct_calibrate_da(*d, *o, bars);
      else
        direct_calibrate_ad(*d, *o, bars);
      return;
    }
    const Family &family = family_of(session.type());
    if (o->converter == "da")
      calibrate_da(h, family, *o, bars);
    else
      calibrate_ad(h, family, *o, bars);
  });
}

} // namespace brdctl
