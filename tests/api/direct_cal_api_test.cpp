// direct_cal_api_test.cpp - the TAVOR and PELLAR auto-calibration through the C API only,
// on a machine file of boards with analog errors of their own (seed=N) and virtual
// time: what the verify shows before and after, polled samples of known inputs, the
// PELLAR D/A calibration, results kept in eeprom=PATH, and the report files in a
// fresh directory made the current one.
#include "brdlib.h"
#include "direct_api_support.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The inputs the polled samples read: +-10 V codes worked out by hand (v / 10 x 32768).
constexpr double kInput0 = 3.3;     // 10813.44
constexpr int kInput0Code = 10813;
constexpr double kInput1 = -1.7;    // on +-2.5 V: -1.7 / 2.5 x 32768 = -22282.24
constexpr int kInput1Code = -22282;

/// The exports of one model, for the tests both models share.
struct Model {
  const char *name;
  BRDERROR (*auto_cal)(BoardInfo *, TAVORADCAL *);
  BRDERROR (*verify)(BoardInfo *, TAVORADCAL *);
  BRDERROR (*settings)(BoardInfo *, TAVORADSETTINGS *);
  BRDERROR (*eeprom_read)(BoardInfo *, uint32_t, uint32_t *);
  BRDERROR (*references)(BoardInfo *, float *);
  bool pellar;
};
const Model kModels[] = {
    {"TAVOR", TAVORADAutoCal, TAVORADCalVerify, TAVORADSetSettings, TAVOREEPROMRead,
     TAVORGetReferenceVoltages, false},
    {"PELLAR", PELLARADAutoCal, PELLARADCalVerify, PELLARADSetSettings, PELLAREEPROMRead,
     PELLARGetReferenceVoltages, true},
};

class DirectCalApi : public ::testing::TestWithParam<Model> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/brdcal_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  }
  void TearDown() override {
    brdFree();
    EXPECT_EQ(chdir(old_cwd_), 0);
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (!machine_.empty()) std::remove(machine_.c_str());
  }

  /// A TAVOR at 0x300 and a PELLAR at 0x240 with errors of their own; `tavor` and
  /// `pellar` are added to their lines.
  void start(const std::string &tavor = "", const std::string &pellar = "") {
    std::string text = "TAVOR 0x300 irq=5 seed=3 ain0=3.3 ain1=-1.7" + tavor + "\n" +
                       "PELLAR 0x240 irq=7 seed=11 ain0=3.3 ain1=-1.7" + pellar + "\n";
    machine_ = brdtest::use_machine_file("direct_cal", text.c_str());
    open_boards();
  }
  void open_boards() {
    ASSERT_EQ(brdInit(0x0700), 0);
    tavor_ = brdtest::init_direct(false, 0x300, 5);
    pellar_ = brdtest::init_direct(true, 0x240, 7);
    ASSERT_TRUE(tavor_ && pellar_);
  }
  BoardInfo *board() const { return GetParam().pellar ? pellar_ : tavor_; }

  /// Range r's stored values loaded, input `channel` selected.
  void load_range(int r, int channel) {
    TAVORADSETTINGS s{};
    s.Gain = r & 3;
    s.Polarity = r / 4;
    s.Lowch = s.Highch = channel;
    s.LoadCal = 1;
    ASSERT_EQ(GetParam().settings(board(), &s), 0);
  }
  int sample() {
    if (!GetParam().pellar) {
      int16_t v = 0;
      EXPECT_EQ(TAVORADSample(tavor_, &v), 0);
      return v;
    }
    int16_t *cell = nullptr;
    EXPECT_EQ(PELLARADSample(pellar_, &cell), 0);
    int v = cell ? *cell : 0;
    std::free(cell);
    return v;
  }
  /// The verify of range `r`: the larger of its two errors in LSB.
  double verify(int r, int32_t *passed = nullptr) {
    float offsets[8] = {}, full[8] = {};
    TAVORADCAL c{};
    c.Range = r;
    c.OffsetErrors = offsets;
    c.FullScaleErrors = full;
    EXPECT_EQ(GetParam().verify(board(), &c), 0);
    if (passed) *passed = c.Passed;
    return std::max(std::fabs(offsets[r]), std::fabs(full[r]));
  }
  BRDERROR auto_cal(int range, int express = 0, float tolerance = 0) {
    TAVORADCAL c{};
    c.Range = range;
    c.Express = express;
    c.Tolerance = tolerance;
    return GetParam().auto_cal(board(), &c);
  }

  std::string dir_;
  std::string machine_;
  char old_cwd_[4096] = {};
  BoardInfo *tavor_ = nullptr;
  BoardInfo *pellar_ = nullptr;
};

std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

std::string text_of(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string text_of(const char *format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

/// One row of a trim search as the report writes it, read back.
struct Row {
  int bit = 0, channel = 0, trim = 0, trial = 0;
  double code = 0, target = 0, measured = 0, error = 0, error_lsb = 0;
  int kb = 0, ee = 0;
  bool passed = false;
};

// The rows' formats, from the report's description; the A/D and D/A rows differ in the
// error's format and the spacing before KB.
const char *const kAdRow = "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%lf\t%0.1lf\t %d  %d";
const char *const kDaRow =
    "%d   %d   %d\t%03d\t%.0lf\t   %0.5lf   %0.5lf\t%08.5lf\t%0.1lf      %d  %d";

/// Reads `line` as a row of `format` and writes it again from its numbers: the row must
/// come out the same (with " PASSED" after five blanks (A/D) or two (D/A) when it passed).
Row read_row(const std::string &line, const char *format, const char *passed_tail) {
  Row r;
  std::string body = line;
  std::string tail = std::string(passed_tail) + "PASSED";
  if (body.size() > tail.size() && body.compare(body.size() - tail.size(), tail.size(), tail) == 0) {
    r.passed = true;
    body.resize(body.size() - tail.size());
  }
  int n = std::sscanf(body.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf %d %d", &r.bit, &r.channel,
                      &r.trim, &r.trial, &r.code, &r.target, &r.measured, &r.error, &r.error_lsb,
                      &r.kb, &r.ee);
  EXPECT_EQ(n, 11) << line;
  char again[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(again, sizeof again, format, r.bit, r.channel, r.trim, r.trial, r.code, r.target,
                r.measured, r.error, r.error_lsb, r.kb, r.ee);
#pragma GCC diagnostic pop
  EXPECT_EQ(body, again);
  return r;
}

/// Checks the rows of one search, from line `at` on: bits from 7 down, the trial values
/// of a successive approximation on the logged keep bits, the exit-early and pass marks
/// against the threshold and tolerance, the keep rule. Returns the best trial (least
/// error, the earliest on ties) and moves `at` past the rows.
struct Search {
  int best = 0;
  bool ended_early = false;
};
Search check_rows(const std::vector<std::string> &lines, size_t &at, const char *format,
                  const char *passed_tail, int trim, int channel, double lsb, int tol,
                  bool keep_when_below, bool express) {
  Search s;
  const bool coarse = trim % 2 == 0;
  const double threshold = tol * lsb * (coarse ? 0.5 : 0.25);
  int acc = 0;
  double best_error = 0;
  for (int bit = 7; bit >= 0 && at < lines.size(); --bit) {
    Row r = read_row(lines[at++], format, passed_tail);
    EXPECT_EQ(r.bit, bit);
    EXPECT_EQ(r.trim, trim);
    EXPECT_EQ(r.channel, channel);
    EXPECT_EQ(r.trial, acc + (1 << bit));
    const double e = std::fabs(r.error);
    if (bit == 7 || e < best_error) {
      best_error = e;
      s.best = r.trial;
    }
    // Marks are checked away from their borders, where the logged digits cannot tell.
    if (std::fabs(e - threshold) > 1e-6) {
      EXPECT_EQ(r.ee, e <= threshold ? 1 : 0) << lines[at - 1];
    }
    if (std::fabs(e / lsb - tol) > 1e-3) {
      EXPECT_EQ(r.passed, e / lsb <= tol) << lines[at - 1];
    }
    EXPECT_NEAR(r.error, r.measured - r.target, 1.5e-5);
    if (!r.ee && std::fabs(r.measured - r.target) > 1e-5) {
      EXPECT_EQ(r.kb, keep_when_below ? r.measured < r.target : r.measured > r.target)
          << lines[at - 1];
    }
    if (r.passed && express && coarse) {
      s.ended_early = true;
      break;
    }
    acc += r.kb << bit;
  }
  return s;
}

std::string rule(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

TEST_P(DirectCalApi, VerifyShowsTheBoardsErrorsAndTheCalibrationRemovesThem) {
  start();
  // Before: the factory's mid-scale trims leave several codes of error.
  double worst = 0;
  for (int r = 0; r < 8; ++r)
    worst = std::max(worst, verify(r));
  EXPECT_GE(worst, 3.0);

  ASSERT_EQ(auto_cal(-1), 0);
  for (int r = 0; r < 8; ++r) {
    load_range(r, 0);
    int32_t passed = 0;
    EXPECT_LT(verify(r, &passed), 2.0) << "range " << r;
    EXPECT_EQ(passed, 1) << "range " << r;
  }
  // A known input, polled with the range's stored values, reads its ideal code (the
  // verify leaves the multiplexer on).
  TAVORCALMUX off{0, 0, 0};
  ASSERT_EQ(GetParam().pellar ? PELLARSetCalMux(pellar_, &off) : TAVORSetCalMux(tavor_, &off), 0);
  load_range(0, 0);
  EXPECT_NEAR(sample(), kInput0Code, 2);
  load_range(2, 1);
  EXPECT_NEAR(sample(), kInput1Code, 2);
}

INSTANTIATE_TEST_SUITE_P(Models, DirectCalApi, ::testing::ValuesIn(kModels),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Range 5 (0-5 V) with Express: offset rows on multiplexer channel 0 (the zero
// reference), full-scale rows on channel 3; a coarse row that passes ends its search
// and the fine trim after it keeps 128; BootSet copies the range's values to 0-3.
TEST_P(DirectCalApi, AdReportHoldsEveryLineOfTheRunInOrder) {
  start();
  float v[16] = {};
  ASSERT_EQ(GetParam().references(board(), v), 0);
  TAVORADCAL c{};
  c.Range = 5;
  c.BootSet = 1;
  c.BootRange = 5;
  c.Express = 1;
  ASSERT_EQ(GetParam().auto_cal(board(), &c), 0);

  const std::vector<std::string> lines = lines_of("OutputLog.txt");
  const char *names[4] = {"A/D offset Coarse", "A/D offset fine", "A/D full scale coarse",
                          "A/D full scale fine"};
  const double lsb = 5.0 / 65536;
  size_t at = 0;
  auto expect_line = [&](const std::string &want) {
    ASSERT_LT(at, lines.size()) << want;
    EXPECT_EQ(lines[at], want) << "line " << at + 1;
    ++at;
  };
  expect_line("");
  expect_line(text_of("BRD %s AD CALIBRATION FUNCTION", GetParam().name));
  expect_line("The Tolerance is :2LSBs");
  expect_line("The delay is : 20mSec");
  int best[4] = {128, 128, 128, 128};
  bool skip = false;
  for (int t = 0; t < 4; ++t) {
    if (t % 2 == 1 && skip) continue;
    expect_line(text_of("Range : 0-5V - %s    Tolerance : 2LSB\tKB- Keep Bit   EE - Exit Early",
                        names[t]));
    expect_line(rule('=', 95));
    expect_line("Bit Ch TDACNo TDACValue ADSample    Target   Measured     Error(V)   Error(LSB)  "
                "KB EE   Status");
    expect_line(rule('=', 95));
    const int channel = t < 2 ? 0 : 3;
    const size_t first = at;
    Search found = check_rows(lines, at, kAdRow, "     ", t, channel, lsb, 2, t < 2, true);
    Row r = read_row(lines[first], kAdRow, "     ");
    EXPECT_EQ(text_of("%0.5lf", r.target), text_of("%0.5lf", v[t < 2 ? 0 : 3]));
    skip = found.ended_early;
    best[t] = found.best;
    expect_line("");
    ASSERT_LT(at, lines.size());
    int final_value = 0;
    double code = 0, volts = 0;
    ASSERT_EQ(std::sscanf(lines[at].c_str(), "Final TD value: %d Samples: %lf voltage: %lf",
                          &final_value, &code, &volts), 3);
    EXPECT_EQ(final_value, found.best);
    expect_line(text_of("Final TD value: %d   Samples: %.0lf   voltage: %0.5lf", final_value, code,
                        volts));
    expect_line(rule('-', 96));
    expect_line("");
  }
  expect_line("*******storing into eeprom*******");
  for (int t = 0; t < 4; ++t)
    expect_line(text_of("range:5   TDAC:%d   TDACVal:%d - Address : %d", t, best[t], 148 + t));
  expect_line("");
  expect_line("*****Reading from EEPROM******");
  for (int t = 0; t < 4; ++t)
    expect_line(text_of("range:5   TDAC:%d   Address : %d  -  TDACVal:%d ", t, 148 + t, best[t]));
  expect_line("");
  expect_line("");
  expect_line("BootSet = 1, BootRange : 5");
  for (int t = 0; t < 4; ++t)
    expect_line(text_of("TrimDAC:%d  address:%d  TDVal:%d", t, t, best[t]));
  EXPECT_EQ(at, lines.size());
  for (int t = 0; t < 4; ++t) {
    uint32_t stored = 0, boot = 0;
    ASSERT_EQ(GetParam().eeprom_read(board(), 148 + t, &stored), 0);
    ASSERT_EQ(GetParam().eeprom_read(board(), t, &boot), 0);
    EXPECT_EQ(stored, static_cast<uint32_t>(best[t]));
    EXPECT_EQ(boot, static_cast<uint32_t>(best[t]));
  }

  // The verify of the range with its values: one row per point, the errors it stores.
  load_range(5, 0);
  float offsets[8] = {}, full[8] = {};
  TAVORADCAL check{};
  check.Range = 5;
  check.OffsetErrors = offsets;
  check.FullScaleErrors = full;
  ASSERT_EQ(GetParam().verify(board(), &check), 0);
  EXPECT_EQ(check.Tolerance, 2.0f); // 0 becomes 2 in the record
  const std::vector<std::string> vl = lines_of("outputLog.txt");
  ASSERT_EQ(vl.size(), 5u);
  EXPECT_EQ(vl[0], "ADch\tADSamples\tTarget(V)\tMeasured(V)\tError(V)\tError(LSB)");
  EXPECT_EQ(vl[1], rule('=', 86));
  for (int k = 0; k < 2; ++k) {
    int channel = 0;
    double code = 0, target = 0, measured = 0, error = 0, error_lsb = 0;
    ASSERT_EQ(std::sscanf(vl[2 + k].c_str(), "%d %lf %lf %lf %lf %lf", &channel, &code, &target,
                          &measured, &error, &error_lsb), 6);
    EXPECT_EQ(channel, k == 0 ? 0 : 3);
    EXPECT_EQ(text_of("%08.5lf", target), text_of("%08.5lf", v[k == 0 ? 0 : 3]));
    EXPECT_EQ(vl[2 + k], text_of("%d\t%.0lf\t\t%08.5lf\t%08.5lf\t%0.4lf\t\t%0.1lf", channel, code,
                                 target, measured, error, error_lsb));
    EXPECT_EQ(text_of("%0.1lf", error_lsb), text_of("%0.1lf", (k == 0 ? offsets : full)[5]));
    EXPECT_LT(std::fabs(error_lsb), 2.0);
  }
  EXPECT_EQ(vl[4], "");
  EXPECT_EQ(check.Passed, 1);
}

// A report name taken by a directory: the console message, a calibrated board and the
// run's own result; the verify likewise.
TEST_P(DirectCalApi, ReportThatCannotBeCreatedLeavesTheRunWhole) {
  start();
  ASSERT_EQ(mkdir("OutputLog.txt", 0755), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(auto_cal(0), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "file open failed\n");
  bool moved = false;
  for (uint32_t a = 128; a < 132; ++a) {
    uint32_t value = 0;
    ASSERT_EQ(GetParam().eeprom_read(board(), a, &value), 0);
    moved = moved || value != 128;
  }
  EXPECT_TRUE(moved);
  // A link under the report's name is not followed: nothing is written through it.
  ASSERT_EQ(symlink("elsewhere.txt", "outputLog.txt"), 0);
  ::testing::internal::CaptureStdout();
  verify(0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "fopen failed!\n");
  EXPECT_FALSE(fs::exists("elsewhere.txt"));
  ASSERT_EQ(std::remove("outputLog.txt"), 0);
  ASSERT_EQ(mkdir("outputLog.txt", 0755), 0);
  load_range(0, 0);
  ::testing::internal::CaptureStdout();
  int32_t passed = 0;
  EXPECT_LT(verify(0, &passed), 2.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "fopen failed!\n");
  EXPECT_EQ(passed, 1);
  EXPECT_TRUE(fs::is_directory("OutputLog.txt") && fs::is_directory("outputLog.txt"));
}

// eeprom=PATH keeps what a calibration stored: the next run's settings load it and a
// known input reads its ideal code at once.
TEST_P(DirectCalApi, StoredValuesServeTheNextRun) {
  const std::string keys = " eeprom=" + dir_ + "/" + GetParam().name + ".eeprom";
  start(GetParam().pellar ? "" : keys, GetParam().pellar ? keys : "");
  load_range(0, 0);
  EXPECT_GT(std::abs(sample() - kInput0Code), 2); // mid-scale trims: the board's own errors
  ASSERT_EQ(auto_cal(0), 0);
  brdFree();
  open_boards();
  load_range(0, 0);
  EXPECT_NEAR(sample(), kInput0Code, 2);
}

class PellarDaCal : public DirectCalApi {
protected:
  static PELLARDACALPARAMS params(int range, float *errors) {
    PELLARDACALPARAMS p{};
    p.Range = range;
    p.OffsetErrorsA = errors;
    p.OffsetErrorsB = errors + 32;
    p.FullScaleErrorsA = errors + 64;
    p.FullScaleErrorsB = errors + 96;
    p.ChannelA = 2;
    p.ChannelB = 5;
    return p;
  }
  /// The D/A verify of index d: the largest error of the eight outputs.
  double da_verify(int d, int32_t *passed) {
    float errors[128] = {};
    PELLARDACALPARAMS p = params(d, errors);
    ::testing::internal::CaptureStdout(); // the channel lines on the console
    EXPECT_EQ(PELLARDACalVerify(pellar_, &p), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.Tolerance, 4.0f);
    *passed = p.Passed;
    double worst = 0;
    for (int ch = 0; ch < 8; ++ch)
      for (int k : {0, 64})
        worst = std::max(worst, static_cast<double>(std::fabs(errors[k + (ch / 4) * 32 +
                                                                    (ch % 4) * 8 + d])));
    return worst;
  }
  void ad_cal(int range) {
    TAVORADCAL c{};
    c.Range = range;
    ASSERT_EQ(PELLARADAutoCal(pellar_, &c), 0);
  }
};

// Index 1 (+-5 V) and 5 (0-10 V): the groups' own errors before, within 4 LSB on every
// output after; the report of the last run line by line.
TEST_P(PellarDaCal, CalibrationBringsTheOutputsWithinTolerance) {
  start();
  ad_cal(1);
  ad_cal(4);
  float errors[128] = {};
  for (int d : {5, 1}) {
    int32_t passed = 1;
    EXPECT_GT(da_verify(d, &passed), 4.0) << d;
    EXPECT_EQ(passed, 0);
    PELLARDACALPARAMS p = params(d, errors);
    ASSERT_EQ(PELLARDAAutoCal(pellar_, &p), 0);
    if (d == 5) {
      EXPECT_LT(da_verify(d, &passed), 4.0) << d;
      EXPECT_EQ(passed, 1);
    }
  }
  // The report of index 1.
  const std::vector<std::string> lines = lines_of("outputLog.txt");
  size_t at = 0;
  auto expect_line = [&](const std::string &want) {
    ASSERT_LT(at, lines.size()) << want;
    EXPECT_EQ(lines[at], want) << "line " << at + 1;
    ++at;
  };
  const char *names[12] = {"", "", "", "", "D/A group - A full scale coarse",
                           "D/A group - A full scale fine", "D/A group - A offset coarse",
                           "D/A group - A offset fine", "D/A group - B full scale coarse",
                           "D/A group - B full scale fine", "D/A group - B offset coarse",
                           "D/A group - B offset fine"};
  expect_line("");
  expect_line("BRD Pellar DA Calibration");
  expect_line("");
  expect_line("The Tolerance is : 4LSBs");
  const int channels[2] = {2, 5};
  int best[12] = {};
  for (int g = 0; g < 2; ++g) {
    expect_line("");
    expect_line(rule('=', 116));
    expect_line("//");
    expect_line(text_of("//\t\t\tChannel Number: %d ", channels[g]));
    expect_line("//");
    expect_line(rule('=', 116));
    expect_line(text_of("DA(G-%c): pol : 0  range : 1", g == 0 ? 'A' : 'B'));
    expect_line("AD : pol:0  Gain : 1");
    for (int k : {2, 3, 0, 1}) {
      const int trim = 4 + 4 * g + k;
      expect_line(text_of("Range : +/-5V -  %s   Tolerance : 4LSB", names[trim]));
      expect_line("KB - Keep Bit    EE - Exit Early");
      expect_line(rule('=', 97));
      expect_line("Bit Ch TDACNo TDACValue ADSample    Target  Measured  Error(V) \t       "
                  "Error(LSB)  KB  EE  Status");
      expect_line(rule('=', 97));
      const size_t first = at;
      Search found = check_rows(lines, at, kDaRow, "  ", trim, channels[g], 10.0 / 65536, 4,
                                false, false);
      Row r = read_row(lines[first], kDaRow, "  ");
      EXPECT_DOUBLE_EQ(r.target, k >= 2 ? -4.8 : 4.8);
      best[trim] = found.best;
      expect_line("");
      ASSERT_LT(at, lines.size());
      int final_value = 0;
      double code = 0, volts = 0;
      ASSERT_EQ(std::sscanf(lines[at].c_str(), "Final TD value: %d Samples:%lf voltage: %lf",
                            &final_value, &code, &volts), 3);
      EXPECT_EQ(final_value, found.best);
      expect_line(text_of("Final TD value: %d  Samples:%.0lf   voltage: %0.5lf", final_value,
                          code, volts));
      expect_line(rule('-', 90));
      expect_line("");
    }
  }
  for (int g = 0; g < 2; ++g) {
    expect_line("");
    expect_line(rule('=', 89));
    expect_line("//");
    expect_line("//\t\t\tWriting to EEPROM ");
    expect_line(text_of("//ch: %d ", channels[g]));
    expect_line("//");
    expect_line(rule('=', 89));
    for (int k = 0; k < 4; ++k)
      expect_line(text_of("range:1 TDac:%d  TDVal:%d - Address : %d", 4 + 4 * g + k,
                          best[4 + 4 * g + k], 192 + 32 * g + 4 + k));
    expect_line("");
  }
  for (int g = 0; g < 2; ++g) {
    expect_line("");
    expect_line(rule('=', 89));
    expect_line("//");
    expect_line("//\t\t\tReading from EEPROM");
    expect_line(text_of("//ch: %d ", channels[g]));
    expect_line("//");
    expect_line(rule('=', 87));
    for (int k = 0; k < 4; ++k)
      expect_line(text_of("range:1 TDac:%d  Address:%d - TDVal : %d", 4 + 4 * g + k,
                          192 + 32 * g + 4 + k, best[4 + 4 * g + k]));
    expect_line("");
  }
  EXPECT_EQ(at, lines.size());

  int32_t passed = 0;
  EXPECT_LT(da_verify(1, &passed), 4.0);
  EXPECT_EQ(passed, 1);
}

// A report name taken by a directory: the console message, the board calibrated.
TEST_P(PellarDaCal, ReportThatCannotBeCreatedLeavesTheRunWhole) {
  start();
  ad_cal(3);
  ASSERT_EQ(mkdir("outputLog.txt", 0755), 0);
  float errors[128] = {};
  PELLARDACALPARAMS p = params(3, errors);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(PELLARDAAutoCal(pellar_, &p), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "file open failed\n");
  bool moved = false;
  for (uint32_t a = 192 + 12; a < 192 + 16; ++a) {
    uint32_t value = 0;
    ASSERT_EQ(PELLAREEPROMRead(pellar_, a, &value), 0);
    moved = moved || value != 128;
  }
  EXPECT_TRUE(moved);
  p = params(3, errors);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(PELLARDACalVerify(pellar_, &p), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("file open failed !\nch:0\n", 0), 0u) << out;
  EXPECT_EQ(p.Passed, 1);
}

INSTANTIATE_TEST_SUITE_P(Pellar, PellarDaCal, ::testing::Values(kModels[1]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
