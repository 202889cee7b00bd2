// fifo_cal_api_test.cpp - auto-calibration of the FIFO family through the C API only, on
// simulated boards with analog errors of their own (seed=): the verify shows the errors
// first, after the A/D auto-calibration of every mode each reads within a code of its
// references and a known input within two codes of its ideal code, the trims found are
// kept in the EEPROM file for the next run, and the D/A calibration trims the outputs'
// ends.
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

// The settings codes the family calibrates, with their input spans.
struct Span {
  uint8_t code;
  double low, high;
};
constexpr Span kSpans[] = {{0, -5, 5},   {1, -2.5, 2.5}, {2, -1.25, 1.25}, {3, -0.625, 0.625},
                           {8, -10, 10}, {9, -5, 5},     {10, -2.5, 2.5},  {11, -1.25, 1.25},
                           {12, 0, 10},  {13, 0, 5},     {14, 0, 2.5},     {15, 0, 1.25}};

// The code a voltage ideally gives: the integer part of (V - low) / span x 65535 - 32768.
double ideal(double volts, const Span &s) {
  return std::trunc((volts - s.low) / (s.high - s.low) * 65535 - 32768);
}

struct Member {
  const char *name;
  uint8_t type;
  const char *line; // the machine line less its eeprom= key
  double noise = 0; // its noise= volts
};

class FifoCalApi : public ::testing::TestWithParam<Member> {
protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &c : name)
      if (c == '/') c = '_';
    eeprom_ = ::testing::TempDir() + "fifo_cal_" + name + ".eeprom";
    std::remove(eeprom_.c_str());
    std::string line = std::string(GetParam().line) + " eeprom=" + eeprom_ + "\n";
    path_ = brdtest::use_machine_file("fifo_cal", line.c_str());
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

  // The library and the board, as a program run starts them.
  void open() {
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(GetParam().type, &params, &handle_), 0) << last_text();
  }

  BRDADCALPARAMS verify(uint8_t mode) {
    BRDADCALPARAMS v{};
    v.AdMode = mode;
    EXPECT_EQ(brdADCalVerify(handle_, &v), 0) << last_text();
    return v;
  }

  // A polled sample of input `channel` with the stored values of `code` loaded.
  int16_t sample(uint8_t channel, uint8_t code) {
    BRDADSETTINGS s{};
    s.CurrentChannel = channel;
    s.Gain = code & 3;
    s.Polarity = (code >> 2) & 1;
    s.Range = (code >> 3) & 1;
    s.LoadCal = 1;
    EXPECT_EQ(brdADSetSettings(handle_, &s), 0) << last_text();
    int16_t value = 0;
    EXPECT_EQ(brdADSample(handle_, &value), 0) << last_text();
    return value;
  }

  uint8_t eeprom(uint32_t address) {
    uint8_t value = 0;
    EXPECT_EQ(brdGetEEPROM(handle_, address, &value), 0) << last_text();
    return value;
  }

  std::string path_, eeprom_;
  BRDHANDLE handle_ = 0;
};

// Inputs 9-11 hold known voltages inside the spans they are read in below.
const Member kMembers[] = {
    {"KORMANI", BRD_KORMANI, "KORMANI 0x300 irq=5 seed=5 ain9=0.5 ain10=1.1 ain11=3.3"},
    {"KORMAN48", BRD_KORMAN, "KORMAN 0x300 irq=5 rev=48 seed=17 ain9=0.5 ain10=1.1 ain11=3.3"},
    {"KORMANINoisy", BRD_KORMANI,
     "KORMANI 0x300 irq=5 seed=8 noise=0.00005 ain9=0.5 ain10=1.1 ain11=3.3", 0.00005},
};

// What input noise adds to a mean of `n` samples in a span: three of its standard
// deviations, in codes.
double noise_codes(const Span &s, double rms, int n) {
  return 3 * rms * 65535 / (s.high - s.low) / std::sqrt(n);
}

struct Known {
  uint8_t channel;
  double volts;
  Span span;
};
constexpr Known kKnown[] = {{9, 0.5, kSpans[3]},  {10, 1.1, kSpans[7]},  {11, 3.3, kSpans[5]},
                            {11, 3.3, kSpans[8]}, {10, 1.1, kSpans[11]}, {11, 3.3, kSpans[4]}};

TEST_P(FifoCalApi, AdAutoCalOfEveryModeReadsTrueAndTheNextRunDoesToo) {
  // Before: the board's own errors, several codes.
  BRDADCALPARAMS before = verify(9);
  EXPECT_GT(std::fabs(before.OffsetError), 1.5);
  EXPECT_GT(std::fabs(before.GainError), 5.0);
  int off_before = 0;
  for (const Known &k : kKnown)
    off_before += std::fabs(sample(k.channel, k.span.code) - ideal(k.volts, k.span)) > 2;
  EXPECT_GE(off_before, 4);

  BRDAUTOCAL cal{};
  cal.AdMode = 255;
  cal.BootMode = 9;
  ASSERT_EQ(brdADAutoCal(handle_, &cal), 0) << last_text();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(cal.References[i], 4.5 / (1 << i), 0.01) << i;
  // The boot mode's values are the power-up values (before any LoadCal: the KORMANI's
  // settings copy the values they load there).
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(eeprom(i), eeprom(64 + 4 * 9 + i));

  const double rms = GetParam().noise;
  for (const Span &s : kSpans) {
    BRDADCALPARAMS v = verify(s.code);
    EXPECT_LE(std::fabs(v.OffsetError), 1.0 + noise_codes(s, rms, 400)) << "mode " << int(s.code);
    EXPECT_LE(std::fabs(v.GainError), 1.0 + noise_codes(s, rms, 400)) << "mode " << int(s.code);
  }
  for (const Known &k : kKnown) // one sample: its noise is the input's own
    EXPECT_NEAR(sample(k.channel, k.span.code), ideal(k.volts, k.span),
                2.0 + noise_codes(k.span, rms, 1))
        << "channel " << int(k.channel) << " mode " << int(k.span.code);

  // A new run of the program: the EEPROM file holds what the calibration found.
  brdFree();
  open();
  for (const Known &k : kKnown)
    EXPECT_NEAR(sample(k.channel, k.span.code), ideal(k.volts, k.span),
                2.0 + noise_codes(k.span, rms, 1))
        << "next run: channel " << int(k.channel) << " mode " << int(k.span.code);
}

INSTANTIATE_TEST_SUITE_P(Members, FifoCalApi, ::testing::ValuesIn(kMembers),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

const Member kDaMembers[] = {
    {"KORMANI90", BRD_KORMANI, "KORMANI 0x300 irq=5 rev=90 seed=23"},
    {"KORMAN48", BRD_KORMAN, "KORMAN 0x300 irq=5 rev=48 seed=31"},
    {"KORMANE", BRD_KORMANE, "KORMANE 0x300 irq=5 seed=2"},
};

class FifoDaCalApi : public FifoCalApi {
protected:
  BRDDACALPARAMS verify_da() {
    BRDDACALPARAMS v{};
    EXPECT_EQ(brdDACalVerify(handle_, &v), 0) << last_text();
    return v;
  }
  // Output 0 at `code` as the calibrated A/D reads it on the -10..10 V setting.
  double output_volts(uint32_t code) {
    EXPECT_EQ(brdSetCalMux(handle_, 1), 0);
    BRDADSETTINGS s{};
    s.CurrentChannel = 7; // output 0, looped back while the multiplexer is on
    s.Range = 1;
    s.LoadCal = 1;
    EXPECT_EQ(brdADSetSettings(handle_, &s), 0) << last_text();
    EXPECT_EQ(brdDAConvert(handle_, 0, code), 0) << last_text();
    double sum = 0;
    for (int i = 0; i < 64; ++i) {
      int16_t v = 0;
      EXPECT_EQ(brdADSample(handle_, &v), 0);
      sum += v;
    }
    EXPECT_EQ(brdSetCalMux(handle_, 0), 0);
    return sum / 64 / 3276.75; // the calibrated setting: (V + 10) / 20 x 65535 - 32768
  }
};

// The A/D first (the D/A is measured with it), then the D/A: the verify's errors within
// a tenth of a D/A code of the targets, the end codes within a code of their ideal volts.
TEST_P(FifoDaCalApi, DaAutoCalTrimsBothEnds) {
  BRDAUTOCAL ad{};
  ad.AdMode = 8;
  ad.BootMode = 8;
  ASSERT_EQ(brdADAutoCal(handle_, &ad), 0) << last_text();
  BRDDACALPARAMS before = verify_da();
  EXPECT_EQ(before.DaRangeMeasured, 1u);
  EXPECT_EQ(before.DaUnipolar, 0u);
  EXPECT_GT(std::max(std::fabs(before.GainError), std::fabs(before.OffsetError)), 0.5);

  BRDAUTOCAL cal{};
  cal.DaRange = 0;
  ASSERT_EQ(brdDAAutoCal(handle_, &cal), 0) << last_text();
  EXPECT_EQ(cal.DaRangeMeasured, 1u); // the jumpers set the range
  EXPECT_EQ(cal.DaUnipolar, 0u);
  BRDDACALPARAMS after = verify_da();
  EXPECT_LE(std::fabs(after.GainError), 0.1);
  EXPECT_LE(std::fabs(after.OffsetError), 0.1);
  constexpr double kDaCode = 20.0 / 4096;
  for (uint32_t code : {0u, 5u, 4091u, 4095u})
    EXPECT_NEAR(output_volts(code), -10 + code * kDaCode, kDaCode) << "code " << code;
  // Trim DAC 4 (the span) is not searched where the jumpers set the range; the coarse
  // trims of both ends moved from mid-scale (the fine one of the low end may not need to).
  EXPECT_EQ(eeprom(4), 128);
  EXPECT_NE(eeprom(5), 128);
  EXPECT_NE(eeprom(6), 128);
}

INSTANTIATE_TEST_SUITE_P(Members, FifoDaCalApi, ::testing::ValuesIn(kDaMembers),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
