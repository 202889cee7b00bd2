// direct_analog_api_test.cpp - the converters of TAVOR and PELLAR through the C API only,
// on a machine file and virtual time with the library's own threads: polled samples
// and scans of the file's inputs, and interrupt acquisition over a channel range with
// status, pause, resume and cancel.
#include "brdlib.h"
#include "direct_api_support.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// +-10 V codes of the file's inputs 0-3.
const int16_t kCodes[4] = {4096, -8192, 16384, -2048};

class DirectAnalogApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file(
        "direct_analog", "TAVOR 0x300 irq=5 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625\n"
                         "PELLAR 0x240 irq=7 ain5=square:1:2.5 ain13=0.5\n");
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
    tavor_ = brdtest::init_direct(false, 0x300, 5);
    pellar_ = brdtest::init_direct(true, 0x240, 7);
    ASSERT_TRUE(tavor_ && pellar_);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }

  static TAVORADSETTINGS range(int low, int high, int scan) {
    TAVORADSETTINGS s{};
    s.Lowch = low;
    s.Highch = high;
    s.ScanEnable = scan;
    return s;
  }
  /// Sleeps 1 ms at a time until the acquisition has delivered `total` samples.
  TAVORADINTSTATUS wait_for(uint32_t total) {
    TAVORADINTSTATUS st{};
    for (int ms = 0; ms < 10000; ++ms) {
      EXPECT_EQ(TAVORADIntStatus(tavor_, &st), 0);
      if (st.TotalTransfers >= total) break;
      brdSleep(1);
    }
    return st;
  }

  std::string path_;
  BoardInfo *tavor_ = nullptr;
  BoardInfo *pellar_ = nullptr;
};

TEST_F(DirectAnalogApi, SamplesAndScansReadTheMachineFilesInputs) {
  TAVORADSETTINGS s = range(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(tavor_, &s), 0);
  int16_t scan[4] = {};
  ASSERT_EQ(TAVORADScan(tavor_, scan), 0);
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(scan[ch], kCodes[ch]) << ch;

  // PELLAR: a 1 Hz square wave of 2.5 V on input 5, first high, then low.
  s = range(5, 5, 0);
  ASSERT_EQ(PELLARADSetSettings(pellar_, &s), 0);
  int16_t *cell = nullptr;
  ASSERT_EQ(PELLARADSample(pellar_, &cell), 0);
  EXPECT_EQ(*cell, 8192);
  std::free(cell);
  brdSleep(500);
  ASSERT_EQ(PELLARADSample(pellar_, &cell), 0);
  EXPECT_EQ(*cell, -8192);
  std::free(cell);
  s.Sedi = 1; // differential: input 5 less input 13
  ASSERT_EQ(PELLARADSetRange(pellar_, &s), 0);
  ASSERT_EQ(PELLARADSample(pellar_, &cell), 0);
  EXPECT_EQ(*cell, -9830); // -3 V
  std::free(cell);
}

TEST_F(DirectAnalogApi, InterruptAcquisitionFillsTheBufferInChannelOrder) {
  TAVORADSETTINGS s = range(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(tavor_, &s), 0);
  ASSERT_EQ(TAVORADSetClock(tavor_, 0), 0);
  std::vector<int16_t> buffer(4096 + 16, 0x5555);
  TAVORADINT r{1, 512, 0, 0, 4096, buffer.data()};
  ASSERT_EQ(TAVORADInt(tavor_, &r), 0);
  TAVORADINTSTATUS st = wait_for(4096);
  EXPECT_EQ(st.TotalTransfers, 4096u);
  for (size_t i = 0; i < 4096; ++i)
    ASSERT_EQ(buffer[i], kCodes[i % 4]) << i;
  for (size_t i = 4096; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], 0x5555) << i;
  EXPECT_EQ(TAVORADIntCancel(tavor_), 0);
}

TEST_F(DirectAnalogApi, PauseResumeAndCancelAContinuousAcquisition) {
  TAVORADSETTINGS s = range(1, 2, 1);
  ASSERT_EQ(TAVORADSetSettings(tavor_, &s), 0);
  std::vector<int16_t> buffer(1024);
  TAVORADINT r{1, 256, 1, 0, 1024, buffer.data()};
  ASSERT_EQ(TAVORADInt(tavor_, &r), 0);
  TAVORADINTSTATUS st = wait_for(4096);
  EXPECT_EQ(st.CycleMode, 1u);
  ASSERT_EQ(TAVORADIntPause(tavor_), 0);
  brdSleep(5); // what was under way arrives
  ASSERT_EQ(TAVORADIntStatus(tavor_, &st), 0);
  EXPECT_EQ(st.IntEnabled, 0u);
  uint32_t paused = st.TotalTransfers;
  brdSleep(50);
  ASSERT_EQ(TAVORADIntStatus(tavor_, &st), 0);
  EXPECT_EQ(st.TotalTransfers, paused);
  ASSERT_EQ(TAVORADIntResume(tavor_), 0);
  st = wait_for(paused + 2048);
  EXPECT_GE(st.TotalTransfers, paused + 2048);
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kCodes[1 + i % 2]) << i;
  ASSERT_EQ(TAVORADIntCancel(tavor_), 0);
  EXPECT_EQ(TAVORADIntCancel(tavor_), 7);
  BRDLASTERROR last{};
  brdGetLastError(&last);
  EXPECT_STREQ(last.Text, "NO INTERRUPT OPERATION IN PROGRESS");
}

} // namespace
