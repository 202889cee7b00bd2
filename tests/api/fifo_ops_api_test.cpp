// fifo_ops_api_test.cpp - a KORMAN on the simulated machine, driven through the C API
// only: A/D settings, sample and conversion back to volts, the wrapping scan, averaging
// over noise, digital ports and bits, the counters.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FifoOpsApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file(
        "fifo_ops", "KORMAN 0x300 irq=5 ain3=1.25 ain30=-2.5 ain31=2.5 ain0=0.625 ain1=-1.25 "
                    "ain2=noise:0.5 din2=0xA5\n");
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(BRD_KORMAN, &params, &handle_), 0);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }

  // +-5 V, gain 1 (gain code 0), on `channel`.
  static BRDADSETTINGS five_volts(uint8_t channel) {
    BRDADSETTINGS s{};
    s.CurrentChannel = channel;
    return s;
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
};

TEST_F(FifoOpsApi, SampleGivesTheCodeOfTheAppliedVoltage) {
  BRDADSETTINGS s = five_volts(3);
  ASSERT_EQ(brdADSetSettings(handle_, &s), 0);
  int16_t code = 0;
  ASSERT_EQ(brdADSample(handle_, &code), 0);
  EXPECT_EQ(code, 8192); // 1.25 V / 5 V x 32768
  double volts = 0;
  ASSERT_EQ(brdADCodeToVoltage(handle_, s, code, &volts), 0);
  EXPECT_NEAR(volts, 1.25, 5.0 / 32768);
}

TEST_F(FifoOpsApi, ScanFrom30To1WrapsPast31) {
  BRDADSETTINGS s = five_volts(30);
  ASSERT_EQ(brdADSetSettings(handle_, &s), 0);
  BRDADSCAN scan{};
  scan.LowChannel = 30;
  scan.HighChannel = 1;
  int16_t samples[5] = {0, 0, 0, 0, 77};
  ASSERT_EQ(brdADScan(handle_, &scan, samples), 0);
  EXPECT_EQ(samples[0], -16384); // channel 30: -2.5 V
  EXPECT_EQ(samples[1], 16384);  // channel 31: 2.5 V
  EXPECT_EQ(samples[2], 4096);   // channel 0: 0.625 V
  EXPECT_EQ(samples[3], -8192);  // channel 1: -1.25 V
  EXPECT_EQ(samples[4], 77);     // four samples, nothing more
}

TEST_F(FifoOpsApi, ScanAverageOfANoisyInputConverges) {
  BRDADSETTINGS s = five_volts(2);
  ASSERT_EQ(brdADSetSettings(handle_, &s), 0);
  BRDADSCAN scan{};
  scan.LowChannel = 2;
  scan.HighChannel = 3;
  double averages[2] = {};
  ASSERT_EQ(brdADScanAvg(handle_, &scan, averages, 2000), 0);
  // 0.5 V rms is 3277 codes; the mean of 2000 samples lies well within 4 x 73 codes of 0.
  EXPECT_NEAR(averages[0], 0.0, 300.0);
  EXPECT_DOUBLE_EQ(averages[1], 8192.0);
  // One scan at a time the input is all over the place.
  double sum_squares = 0;
  for (int i = 0; i < 50; ++i) {
    int16_t one[2];
    ASSERT_EQ(brdADScan(handle_, &scan, one), 0);
    sum_squares += static_cast<double>(one[0]) * one[0];
  }
  EXPECT_GT(std::sqrt(sum_squares / 50), 2000.0);
}

TEST_F(FifoOpsApi, PortByteReadsBackAndABitChangesOnlyItself) {
  uint8_t config = 0x89; // ports 0 and 1 outputs, port 2 inputs
  ASSERT_EQ(brdDIOSetConfig(handle_, &config), 0);
  ASSERT_EQ(brdDIOOutputByte(handle_, 1, 0x0F), 0);
  uint8_t value = 0;
  ASSERT_EQ(brdDIOInputByte(handle_, 1, &value), 0);
  EXPECT_EQ(value, 0x0F);
  ASSERT_EQ(brdDIOOutputBit(handle_, 1, 7, 1), 0);
  ASSERT_EQ(brdDIOClearBit(handle_, 1, 0), 0);
  ASSERT_EQ(brdDIOInputByte(handle_, 1, &value), 0);
  EXPECT_EQ(value, 0x8E);
  ASSERT_EQ(brdDIOInputByte(handle_, 2, &value), 0);
  EXPECT_EQ(value, 0xA5); // the lines of the input port
  ASSERT_EQ(brdDIOInputBit(handle_, 2, 5, &value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(brdDIOOutputByte(handle_, 3, 0), 5);
}

TEST_F(FifoOpsApi, SetRateLeavesAllThreeCountersInMode2) {
  ASSERT_EQ(brdCounterSetRate(handle_, 1000.0f), 0);
  BRDCR cr{};
  ASSERT_EQ(brdCounterRead(handle_, &cr), 0);
  const uint32_t counts[3] = {cr.Counter[0].CtrValue, cr.Counter[1].CtrValue,
                              cr.Counter[2].CtrValue};
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(cr.Counter[c].CtrStatus & 0x3F, 0x34) << c; // low then high byte, mode 2
  // Counter 0 divides by 10000; counters 1 and 2 by 100 each: 10000 together.
  EXPECT_LE(counts[0], 10000u);
  EXPECT_LE(counts[1], 100u);
  EXPECT_GE(counts[2], 90u);
  EXPECT_LE(counts[2], 100u);
  EXPECT_EQ(brdCounterSetRate(handle_, 0.5f), 5);
}

} // namespace
