// watchdog_machine_api_test.cpp - a board watchdog named in the machine file, driven
// through the shared library's raw port exports on the real clock: left alone it writes
// its one `sim: watchdog reset` line to standard error and the program goes on.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int resets(const std::string &err) {
  int n = 0;
  for (size_t at = 0; (at = err.find("sim: watchdog reset", at)) != std::string::npos; ++at)
    ++n;
  return n;
}

TEST(WatchdogMachineApi, ExpiryWritesOneLineAndTheRunGoesOn) {
  std::string path = brdtest::use_machine_file("watchdog", "MIRADAIII 0x280 irq=5\nQUILLAZ 0\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  testing::internal::CaptureStderr();
  brdOutp(0x25D, 0x10); // a tenth of a second
  brdOutp(0x25F, 0x10);
  brdOutp(0x6B, 0x7D); // QUILLAZ timer 2: 32000 counts, left disabled
  brdSleep(20);
  brdSleep(200);
  uint8_t control = 0xFF;
  EXPECT_EQ(brdInp(0x25F, &control), 0); // the machine goes on, the watchdog at power-on
  EXPECT_EQ(control, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(resets(err), 1) << err;
  EXPECT_NE(err.find("sim: watchdog reset by MIRADAIII"), std::string::npos) << err;
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

} // namespace
