// interrupt_storm_api_test.cpp - sources that request interrupts as fast as they are
// served do not hold a sleep on simulated time: the time still passes.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class InterruptStormApi : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    path_ = brdtest::use_machine_file("interrupt_storm", "KORMANI 0x300 irq=5 rev=96\n");
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle_), 0);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
};

// D/A updates paced at 1 MHz on counter 0: each interrupt is requested again before
// its service ends.
TEST_F(InterruptStormApi, ASleepEndsWhileTheDaRunsAtAMegahertz) {
  std::vector<uint16_t> codes(1024, 0x800);
  BRDINTXFER x{};
  x.NumConversions = static_cast<uint32_t>(codes.size());
  x.ConversionRate = 1000000.0f;
  x.InternalClock = 1;
  x.Cycle = 1;
  x.SampleBuffer = codes.data();
  ASSERT_EQ(brdDAConvertScanInt(handle_, &x), 0);
  uint32_t before = 0, after = 0;
  ASSERT_EQ(brdGetTime(&before), 0);
  EXPECT_EQ(brdSleep(2), 0);
  ASSERT_EQ(brdGetTime(&after), 0);
  EXPECT_GE(after - before, 2u);
  EXPECT_EQ(brdCancelOp(handle_), 0);
}

} // namespace
