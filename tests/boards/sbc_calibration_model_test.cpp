// sbc_calibration_model_test.cpp - a MIRADAIII and a QUILLA model with errors of their
// own (seed=N) calibrated through the exports on virtual time, for what the C API cannot
// see: the volts of D/A output 0 at the end codes against their ideal values, and the
// progress the procedures report step by step.
#include "brdlib.h"
#include "core/progress.h"
#include "sim/devices/sbc_board.h"
#include "support/sim_fixture.h"

#include <cmath>
#include <vector>

namespace {

using sim::SbcBoard;
using sim::SbcMember;

struct Model {
  const char *name;
  uint8_t type;
  SbcMember member;
  uint16_t base;
  uint64_t seed;
};
const Model kModels[] = {
    {"MIRADAIII", BRD_MIRADAIII, SbcMember::MiradaIII, 0x280, 5},
    {"QUILLA", BRD_QUILLA, SbcMember::Quilla, 0x300, 11},
};

class SbcCalibrationModel : public brdtest::SimTest, public ::testing::WithParamInterface<Model> {
protected:
  void SetUp() override {
    SimTest::SetUp();
    sim::SbcBoardConfig config;
    config.member = GetParam().member;
    config.seed = GetParam().seed;
    model_ = &sim::add_sbc_board(machine(), GetParam().base, config, &machine().irq_line(5));
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = GetParam().base;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(GetParam().type, &params, &handle_), 0);
  }
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }

  void calibrate_ad() {
    BRDAUTOCAL cal{};
    cal.AdMode = 255;
    ASSERT_EQ(brdADAutoCal(handle_, &cal), 0);
  }
  // Output 0's volts at `code` against the ideal low + code / 4096 x span.
  void expect_ideal(uint32_t code, double low, double high) {
    ASSERT_EQ(brdDAConvert(handle_, 0, code), 0);
    const double lsb = (high - low) / 4096;
    EXPECT_NEAR(model_->da_volts(0), low + code * lsb, lsb) << "code " << code;
  }

  SbcBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
};

TEST_P(SbcCalibrationModel, DaAutoCalPutsTheEndCodesWithinACodeOfIdeal) {
  calibrate_ad();
  if (GetParam().type == BRD_QUILLA) {
    BRDAUTOCAL cal{};
    cal.DaMode = 255;
    cal.DaBootMode = 1;
    ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0);
    const struct {
      uint8_t polarity, range;
      double low, high;
      uint32_t low_code, high_code;
    } modes[] = {{0, 0, 0, 5, 10, 4055},
                 {0, 1, 0, 10, 10, 4055},
                 {1, 0, -2.5, 2.5, 2058, 4086},
                 {1, 1, -5, 5, 2058, 4086},
                 {1, 2, -10, 10, 2058, 4086}};
    for (const auto &m : modes) {
      SCOPED_TRACE(testing::Message() << "polarity " << +m.polarity << " range " << +m.range);
      BRDDASETTINGS s{};
      s.Polarity = m.polarity;
      s.Range = m.range;
      s.LoadCal = 1; // the mode's trims from its EEPROM block
      ASSERT_EQ(brdDASetSettings(handle_, &s), 0);
      expect_ideal(m.low_code, m.low, m.high);
      expect_ideal(m.high_code, m.low, m.high);
    }
    return;
  }
  for (uint8_t unipolar : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "unipolar " << +unipolar);
    BRDAUTOCAL cal{};
    cal.DaRangeMeasured = 1;
    cal.DaUnipolar = unipolar;
    ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0);
    BRDDASETTINGS s{}; // the auto-calibration put back the polarity it found
    s.Polarity = unipolar;
    ASSERT_EQ(brdDASetSettings(handle_, &s), 0);
    const double low = unipolar ? 0 : -10;
    expect_ideal(unipolar ? 20 : 2048, low, 10);
    expect_ideal(4055, low, 10);
  }
}

// With 16-bit codes the modes' 12-bit codes are converted 16 times larger: the same
// outputs, so the same trims.
class QuillaSixteenBit : public SbcCalibrationModel {};

TEST_P(QuillaSixteenBit, CalibratesTheSameOutputs) {
  ASSERT_EQ(brdFreeBoard(handle_), 0);
  BRDINITPARAMS params{};
  params.BaseAddress = GetParam().base;
  params.IntLevel = 5;
  params.Setting51 = 1;
  ASSERT_EQ(brdInitBoard(BRD_QUILLA, &params, &handle_), 0);
  calibrate_ad();
  BRDAUTOCAL cal{};
  cal.DaMode = 1; // 0 to 10 V
  cal.DaBootMode = 1;
  ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0);
  BRDDASETTINGS s{};
  s.Range = 1;
  s.LoadCal = 1;
  ASSERT_EQ(brdDASetSettings(handle_, &s), 0);
  for (uint32_t code : {10u, 4055u}) {
    ASSERT_EQ(brdDAConvert(handle_, 0, code << 4), 0);
    EXPECT_NEAR(model_->da_volts(0), code * 10.0 / 4096, 10.0 / 4096) << code;
  }
}

TEST_P(SbcCalibrationModel, UncalibratedEndCodesAreOffByMoreThanACode) {
  BRDDASETTINGS s{};
  s.Polarity = GetParam().type == BRD_QUILLA ? 0 : 1; // unipolar 0-10 V
  s.Range = 1;
  ASSERT_EQ(brdDASetSettings(handle_, &s), 0);
  double worst = 0;
  for (uint32_t code : {20u, 4055u}) {
    ASSERT_EQ(brdDAConvert(handle_, 0, code), 0);
    worst = std::max(worst, std::fabs(model_->da_volts(0) - code * 10.0 / 4096));
  }
  EXPECT_GT(worst, 10.0 / 4096);
}

struct Report {
  int operation, step, steps;
};
std::vector<Report> g_reports;
bool g_listening = false;
void record(int operation, int step, int steps, void *) {
  if (g_listening) g_reports.push_back({operation, step, steps});
}

// The process keeps each function it is given: it is set once and stays.
void listen() {
  static const bool set = (brd::set_progress_function(record, nullptr), true);
  (void)set;
  g_reports.clear();
  g_listening = true;
}

// One report per mode calibrated, from 0 of n to n of n; one per step of a verify.
TEST_P(SbcCalibrationModel, ProceduresReportTheirProgressPerStep) {
  listen();
  BRDAUTOCAL cal{};
  cal.AdMode = 255;
  ASSERT_EQ(brdADAutoCal(handle_, &cal), 0);
  ASSERT_EQ(g_reports.size(), 9u);
  for (int k = 0; k <= 8; ++k) {
    EXPECT_EQ(g_reports[k].operation, 1);
    EXPECT_EQ(g_reports[k].step, k);
    EXPECT_EQ(g_reports[k].steps, 8);
  }
  g_reports.clear();
  BRDADCALPARAMS v{};
  ASSERT_EQ(brdADCalVerify(handle_, &v), 0);
  ASSERT_EQ(g_reports.size(), 3u);
  EXPECT_EQ(g_reports[2].operation, 2);
  EXPECT_EQ(g_reports[2].step, 2);
  EXPECT_EQ(g_reports[2].steps, 2);
  g_listening = false;
}

INSTANTIATE_TEST_SUITE_P(Models, SbcCalibrationModel, ::testing::ValuesIn(kModels),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Models, QuillaSixteenBit, ::testing::Values(kModels[1]),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
