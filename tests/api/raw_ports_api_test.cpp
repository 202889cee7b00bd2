// raw_ports_api_test.cpp - the raw port exports through the shared library: on the
// simulated machine the environment names at brdInit, with the port trace; and
// before brdInit, when they reach no port at all.
#include "brdlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class RawPortsApi : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("BRDLIB_PLATFORM", "sim", 1);
    unsetenv("BRDLIB_SIM_MACHINE");
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_TRACE");
  }
  // brdInit takes the machine the environment names at that moment.
  static void open() { ASSERT_EQ(brdInit(0x0700), 0); }
};

TEST_F(RawPortsApi, EmptySimulatedMachineFloatsHigh) {
  open();
  uint8_t b = 0;
  uint16_t w = 0;
  ASSERT_EQ(brdOutp(0x300, 0x12), 0);
  ASSERT_EQ(brdInp(0x300, &b), 0);
  ASSERT_EQ(brdInpw(0x302, &w), 0);
  EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(w, 0xFFFF);
}

TEST_F(RawPortsApi, TraceWritesOneLinePerAccess) {
  setenv("BRDLIB_SIM_TRACE", "1", 1);
  open();
  testing::internal::CaptureStderr();
  uint8_t b;
  uint16_t words[2];
  brdOutp(0x50c, 0x80);
  brdInp(0x300, &b);
  brdInpws(0x310, words, 2);
  brdOutpl(0x320, 0);
  std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(trace, "sim: out8 0x50c 0x80\n"
                   "sim: in8 0x300 0xff\n"
                   "sim: ins16 0x310 0xffff\n"
                   "sim: ins16 0x310 0xffff\n"
                   "sim: out32 0x320 0x0\n");
}

// Before brdInit and after brdFree no machine is there: nothing is traced, reads give
// 0 as a transfer that cannot be performed does, and the call still succeeds.
TEST_F(RawPortsApi, ClosedLibraryReachesNoPort) {
  setenv("BRDLIB_SIM_TRACE", "1", 1);
  for (bool opened_before : {false, true}) {
    SCOPED_TRACE(opened_before ? "after brdFree" : "before brdInit");
    if (opened_before) {
      open();
      brdFree();
    }
    testing::internal::CaptureStderr();
    uint8_t b = 0x5A;
    uint16_t words[2] = {0x5A5A, 0x5A5A};
    EXPECT_EQ(brdOutp(0x300, 0x12), 0);
    EXPECT_EQ(brdInp(0x300, &b), 0);
    EXPECT_EQ(brdInpws(0x310, words, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(b, 0);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 0);
  }
}

TEST_F(RawPortsApi, ClockAdvancesBySleeps) {
  open();
  uint32_t t0 = 0, t1 = 0;
  ASSERT_EQ(brdGetTime(&t0), 0);
  ASSERT_EQ(brdSleep(20), 0);
  ASSERT_EQ(brdGetTime(&t1), 0);
  EXPECT_GE(t1 - t0, 20u);
}

} // namespace
