// direct_analog_api_concurrency_test.cpp - a TAVOR acquisition drained by the service
// thread (pages 4 and 0) while the program talks to the D/A converter on page 1: every
// read-back reaches the page the program selected, and the buffer keeps its channel
// order. Through the C API only, on a machine file.
#include "brdlib.h"
#include "direct_api_support.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(DirectAnalogThreads, ReadBacksAndSamplesStayRightWhileTheFifoIsDrained) {
  std::string path = brdtest::use_machine_file(
      "direct_analog_threads", "TAVOR 0x300 irq=5 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  BoardInfo *b = brdtest::init_direct(false, 0x300, 5);
  ASSERT_NE(b, nullptr);
  TAVORADSETTINGS s{};
  s.Highch = 3;
  s.ScanEnable = 1;
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  std::vector<int16_t> buffer(1024);
  TAVORADINT r{1, 64, 1, 0, 1024, buffer.data()};
  ASSERT_EQ(TAVORADInt(b, &r), 0);

  // Each pass is some 30 accesses of the program: virtual time moves on by them, the
  // board converts and interrupts, and the service thread drains it meanwhile.
  for (uint32_t i = 0; i < 3000; ++i) {
    uint32_t ch = i & 3, value = 0;
    ASSERT_EQ(TAVORSetGain(b, ch, i), 0);
    ASSERT_EQ(TAVORDARead(b, 0, 0x08 + ch, &value), 0);
    ASSERT_EQ(value, i) << i;
  }
  TAVORADINTSTATUS st{};
  ASSERT_EQ(TAVORADIntStatus(b, &st), 0);
  EXPECT_GT(st.TotalTransfers, 4096u);
  ASSERT_EQ(TAVORADIntCancel(b), 0);
  const int16_t codes[4] = {4096, -8192, 16384, -2048};
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], codes[i % 4]) << i;
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  unsetenv("BRDLIB_SIM_CLOCK");
  std::remove(path.c_str());
}

} // namespace
