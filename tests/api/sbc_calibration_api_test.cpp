// sbc_calibration_api_test.cpp - a MIRADAIII and a QUILLA with analog errors of their
// own (seed=N), calibrated through brdlib.h only on virtual time: the verify shows the
// errors before, the A/D auto-calibration of every mode takes them to a code, a polled
// known input then reads its ideal code, the trims outlive the program run in the
// EEPROM file, and the D/A auto-calibration leaves the verify's errors within the
// targets' tolerance.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

struct Board {
  const char *name;
  uint8_t type;
  uint16_t base;
  const char *model;     // the machine line's model and keys, without eeprom=
  uint8_t modes[8];      // the valid calibration modes, 0xFF ending the list
  float unipolar_offset; // the verify's offset tolerance in the unipolar modes
};

// Inputs 9 and 10 carry 3.3 V and -1.1 V for the polled samples.
const Board kBoards[] = {
    {"MIRADAIII",
     BRD_MIRADAIII,
     0x280,
     "MIRADAIII 0x280 irq=5 seed=5 ain9=3.3 ain10=-1.1",
     {0, 1, 2, 3, 4, 5, 6, 7},
     1.0f},
    {"QUILLA",
     BRD_QUILLA,
     0x300,
     "QUILLA 0x300 irq=5 seed=11 ain9=3.3 ain10=-1.1",
     {0, 1, 2, 3, 4, 5, 6, 7},
     1.0f},
    // No mode 4; their D/A outputs are calibrated unipolar, as their procedures set them.
    {"MIRADAII",
     BRD_MIRADAII,
     0x280,
     "MIRADAII 0x280 irq=5 seed=5 ain9=3.3 ain10=-1.1",
     {0, 1, 2, 3, 5, 6, 7, 0xFF},
     1.0f},
    // VANTIS's unipolar offset reference (1.125 V) lies inside the span, where the gain
    // trims move it too: each round halves what the gain search leaves, and five rounds
    // leave up to a code and a half of a gain error of 0.3 %.
    {"VANTIS",
     BRD_VANTIS,
     0x300,
     "VANTIS 0x300 irq=5 seed=5 ain9=3.3 ain10=-1.1",
     {0, 1, 2, 3, 5, 6, 7, 0xFF},
     2.0f},
};

class SbcCalibration : public ::testing::TestWithParam<Board> {
protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    eeprom_ = ::testing::TempDir() + "sbccal_" + std::to_string(GetParam().type) + "_" +
              std::to_string(std::hash<std::string>{}(test)) + ".eeprom";
    std::remove(eeprom_.c_str());
    std::string line = std::string(GetParam().model) + " eeprom=" + eeprom_ + "\n";
    path_ = brdtest::use_machine_file("sbccal", line.c_str());
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    open();
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_CLOCK");
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
    std::remove(eeprom_.c_str());
  }

  // A program run: the library opened, the machine built from its file.
  void open() {
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = GetParam().base;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(GetParam().type, &params, &handle_), 0) << last_text();
  }
  void reopen() {
    brdFree();
    open();
  }

  BRDADCALPARAMS verify(uint8_t mode) {
    BRDADCALPARAMS v{};
    v.AdMode = mode;
    EXPECT_EQ(brdADCalVerify(handle_, &v), 0) << last_text();
    return v;
  }

  // A polled sample of an input in mode `mode` with the stored trims loaded.
  int16_t sample(uint8_t mode, uint8_t channel) {
    BRDADSETTINGS s{};
    s.CurrentChannel = channel;
    s.Gain = mode & 3;
    s.Polarity = mode >> 2 & 1;
    s.Range = 1;
    s.LoadCal = 1;
    EXPECT_EQ(brdADSetSettings(handle_, &s), 0) << last_text();
    int16_t code = 0;
    EXPECT_EQ(brdADSample(handle_, &code), 0) << last_text();
    return code;
  }

  void calibrate_ad() {
    BRDAUTOCAL cal{};
    cal.AdMode = 255;
    cal.BootMode = 0;
    ASSERT_EQ(brdADAutoCal(handle_, &cal), 0) << last_text();
  }

  std::string path_, eeprom_;
  BRDHANDLE handle_ = 0;
};

// Ideal codes: (v - low) / (high - low) x 65536 - 32768 toward zero, worked out by hand.
// The bipolar modes: a unipolar mode's offset reference of 0 V reads the bottom code,
// below which a board's negative offset cannot be seen, so its zero is trimmed only to
// within the offset it hides.
struct Known {
  uint8_t mode, channel;
  int ideal;
};
const Known kKnown[] = {
    {0, 9, 10813},   // 3.3 V of +-10 V: 10813.44
    {1, 9, 21626},   // 3.3 V of +-5 V: 21626.88
    {2, 10, -14417}, // -1.1 V of +-2.5 V: -14417.92
    {3, 10, -28835}, // -1.1 V of +-1.25 V: -28835.84
};

TEST_P(SbcCalibration, VerifyBeforeShowsTheBoardsOwnErrorsOfSeveralCodes) {
  for (uint8_t mode : {0, 1, 2, 3}) {
    BRDADCALPARAMS v = verify(mode);
    EXPECT_GT(std::max(std::fabs(v.OffsetError), std::fabs(v.GainError)), 3.0f)
        << "mode " << +mode << " offset " << v.OffsetError << " gain " << v.GainError;
  }
}

TEST_P(SbcCalibration, AutoCalOfEveryModeReadsTrueAndOutlivesTheRun) {
  calibrate_ad();
  for (uint8_t mode : GetParam().modes) {
    if (mode == 0xFF) break;
    BRDADCALPARAMS v = verify(mode);
    EXPECT_LE(std::fabs(v.OffsetError), mode < 4 ? 1.0f : GetParam().unipolar_offset)
        << "mode " << +mode;
    EXPECT_LE(std::fabs(v.GainError), 1.0f) << "mode " << +mode;
    const double ref3 = v.References[3];
    EXPECT_NEAR(ref3, 4.5, 0.01); // the true voltages, as the factory stored them
  }
  for (const Known &k : kKnown)
    EXPECT_NEAR(sample(k.mode, k.channel), k.ideal, 2) << "mode " << +k.mode;

  reopen(); // a new run of the program: the trims come from the EEPROM file
  for (const Known &k : kKnown)
    EXPECT_NEAR(sample(k.mode, k.channel), k.ideal, 2)
        << "mode " << +k.mode << " after the new run";
}

TEST_P(SbcCalibration, UncalibratedKnownInputIsMeasurablyOff) {
  int worst = 0;
  for (const Known &k : kKnown)
    worst = std::max(worst, std::abs(sample(k.mode, k.channel) - k.ideal));
  EXPECT_GT(worst, 4);
}

// MIRADAIII: D/A output 0 in both polarities, its verify in D/A codes (16 A/D codes
// each); the auto-calibration stops within an A/D code of both ends, and the A/D that
// measures is within a code, so the verify's errors stay within a few A/D codes.
TEST_P(SbcCalibration, DaAutoCalLeavesTheVerifyWithinTheTargetsTolerance) {
  calibrate_ad();
  if (GetParam().type == BRD_QUILLA) {
    BRDAUTOCAL cal{};
    cal.DaMode = 255;
    cal.DaBootMode = 6;
    ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0) << last_text();
    for (uint8_t mode : {0, 1, 4, 5, 6}) {
      BRDDACALPARAMS v{};
      v.DaMode = mode;
      ASSERT_EQ(brdDACalVerify(handle_, &v), 0) << last_text();
      // Both in A/D codes: the offset at the zero code, the gain at the high code.
      EXPECT_LE(std::fabs(v.OffsetError), 2.0f) << "mode " << +mode;
      EXPECT_LE(std::fabs(v.GainError), 1.5f) << "mode " << +mode;
    }
    return;
  }
  const bool both = GetParam().type == BRD_MIRADAIII;
  for (uint32_t unipolar : {1u, 0u}) {
    if (!unipolar && !both) break;
    BRDAUTOCAL cal{};
    cal.DaRangeMeasured = 1;
    cal.DaUnipolar = unipolar;
    ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0) << last_text();
    BRDDACALPARAMS v{};
    v.DaUnipolar = unipolar;
    ASSERT_EQ(brdDACalVerify(handle_, &v), 0) << last_text();
    EXPECT_EQ(v.DaRangeMeasured, 1u);
    EXPECT_LE(std::fabs(v.OffsetError), 0.2f) << "unipolar " << unipolar;
    EXPECT_LE(std::fabs(v.GainError), 0.2f) << "unipolar " << unipolar;
  }
}

TEST_P(SbcCalibration, DaVerifyBeforeShowsTheOutputsOwnErrors) {
  calibrate_ad();
  BRDDACALPARAMS v{};
  v.DaUnipolar = 1;
  v.DaMode = 1;
  ASSERT_EQ(brdDACalVerify(handle_, &v), 0) << last_text();
  // The ends are off by several millivolts: a D/A code (MIRADAIII's unit) is 2.4 mV,
  // an A/D code (QUILLA's) 0.3 mV. MIRADAIII's verify averages the two ends' errors,
  // so its board (seed 5) has both ends off the same way.
  const float unit = GetParam().type == BRD_QUILLA ? 1.0f : 0.0625f;
  EXPECT_GT(std::max(std::fabs(v.OffsetError), std::fabs(v.GainError)), 4 * unit)
      << v.OffsetError << " " << v.GainError;
}

INSTANTIATE_TEST_SUITE_P(Boards, SbcCalibration, ::testing::ValuesIn(kBoards),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
