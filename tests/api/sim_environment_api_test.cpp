// sim_environment_api_test.cpp - what the environment tells brdInit about the simulated
// machine, seen as a program sees it: machine files whose boards share ports and
// paths that are no file are refused, and BRDLIB_SIM_CLOCK picks the clock.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class SimEnvironmentApi : public ::testing::Test {
protected:
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // brdInit's result, with what it wrote on standard error.
  static BRDERROR open(std::string *errors) {
    testing::internal::CaptureStderr();
    BRDERROR rc = brdInit(0x0700);
    *errors = testing::internal::GetCapturedStderr();
    return rc;
  }
  std::string path_;
};

TEST_F(SimEnvironmentApi, MachineFilesThatCannotBeUsedFailTheOpen) {
  std::string errors;
  path_ = brdtest::use_machine_file("overlap", "KORMAN 0x300 irq=5\nKORMANI 0x308 irq=6\n");
  EXPECT_EQ(open(&errors), 17);
  EXPECT_EQ(errors, "brdlib: " + path_ +
                        ":2: KORMANI 0x308 overlaps KORMAN 0x300 of line 1 at ports 0x308-0x30f\n");
  brdFree();

  std::string dir = ::testing::TempDir();
  setenv("BRDLIB_SIM_MACHINE", dir.c_str(), 1);
  EXPECT_EQ(open(&errors), 17);
  EXPECT_EQ(errors, "brdlib: " + dir + ": cannot read the machine file: Is a directory\n");
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_STREQ(last.Text, "BRDLIB driver is not installed");
}

TEST_F(SimEnvironmentApi, UnknownClockFailsTheOpen) {
  setenv("BRDLIB_PLATFORM", "sim", 1);
  setenv("BRDLIB_SIM_CLOCK", "fast", 1);
  std::string errors;
  EXPECT_EQ(open(&errors), 17);
  EXPECT_EQ(errors, "brdlib: BRDLIB_SIM_CLOCK=fast is neither virtual nor real\n");
}

// A bit that never comes (nothing answers at 0x300: every bit reads 1) ends in the
// 3000 ms time-out; on virtual time that time is the machine's, not the test's.
TEST_F(SimEnvironmentApi, VirtualClockRunsATimeOutOnSimulatedTime) {
  setenv("BRDLIB_PLATFORM", "sim", 1);
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  uint32_t before = 0, after = 0;
  ASSERT_EQ(brdGetTime(&before), 0);
  EXPECT_EQ(BRDWaitForBit(0x300, 7, 0, 3000), 20);
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_STREQ(last.Text, "OPERATION TIMED OUT");
  ASSERT_EQ(brdGetTime(&after), 0);
  EXPECT_GT(after - before, 3000u);
}

} // namespace
