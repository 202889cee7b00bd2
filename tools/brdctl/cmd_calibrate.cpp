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

struct CalibrateOptions {
  BoardOptions board;
  std::string converter = "ad";
  std::optional<unsigned> mode;
  unsigned boot = 0;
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
  int operation = 0;
  std::unique_ptr<ProgressBar> bar;
  void finish() {
    if (bar) bar->finish();
    bar.reset();
    operation = 0;
  }
};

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
  explicit Listening(Bars &bars) { brdSetProgressFunction(on_progress, &bars); }
  ~Listening() { brdSetProgressFunction(nullptr, nullptr); }
};

void calibrate_ad(uint32_t h, const Family &family, const CalibrateOptions &o, Bars &bars) {
  BRDAUTOCAL cal{};
  cal.AdMode = static_cast<uint8_t>(o.mode.value_or(255));
  cal.BootMode = static_cast<uint8_t>(o.boot);
  BRDERROR err = brdADAutoCal(h, &cal);
  bars.finish();
  check(err);
  std::printf("A/D auto-calibration: done\n");
  std::vector<uint8_t> modes(family.ad_cal_modes.begin(), family.ad_cal_modes.end());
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

void calibrate_da(uint32_t h, const Family &family, const CalibrateOptions &o, Bars &bars) {
  BRDAUTOCAL cal{};
  cal.DaRange = o.da_range.value_or(family.da_range);
  cal.DaMode = static_cast<uint8_t>(o.mode.value_or(255));
  cal.DaBootMode = static_cast<uint8_t>(o.boot);
  BRDERROR err = brdDAAutoCal(h, &cal);
  bars.finish();
  check(err);
  std::printf("D/A auto-calibration: done\n");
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

} // namespace

void add_calibrate(CLI::App &app, int &status) {
  auto [cmd, o] = board_command<CalibrateOptions>(
      app, "calibrate", "auto-calibrate the A/D or D/A, then verify each mode");
  cmd->add_option("converter", o->converter, "ad (the default) or da")
      ->check(CLI::IsMember({"ad", "da"}));
  cmd->add_option("--mode", o->mode, "one mode (default: every mode, 255)");
  cmd->add_option("--boot", o->boot, "mode whose values become the power-up values");
  cmd->add_option("--da-range", o->da_range, "D/A span in volts (default: the family's)");
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    // The library has no auto-calibration export for the direct boards.
    if (const DirectBoard *d = session.direct()) require(*d, false, "auto-calibration");
    const Family &family = family_of(session.type());
    Bars bars;
    Listening listening(bars);
    if (o->converter == "da")
      calibrate_da(h, family, *o, bars);
    else
      calibrate_ad(h, family, *o, bars);
  });
}

} // namespace brdctl
