// generic_exports_api_test.cpp - the generic exports as an application reaches them
// through the shared library: the checks made before anything is sent, and the
// conversions, which need no board.
#include "brdlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string last_text(uint8_t *code) {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  *code = last.Code;
  const char *text = last.Text; // packed record
  return text;
}

TEST(GenericExportsApi, NullPointersAreRefusedWithTheirTexts) {
  uint8_t code = 0;
  EXPECT_EQ(brdADSample(0, NULL), 5);
  EXPECT_EQ(last_text(&code), "ARGUMENT CANNOT BE NULL!");
  EXPECT_EQ(code, 5);
  EXPECT_STREQ(brdGetErrorString(5), "INVALID PARAMETER");
  int16_t samples[2];
  EXPECT_EQ(brdADScan(0, NULL, samples), 5);
  EXPECT_EQ(last_text(&code), "ARGUMENTS CANNOT BE NULL!");
  EXPECT_EQ(brdPWMFnc(0, NULL), 5);
  EXPECT_EQ(last_text(&code), "POINTER TO BRDPWM IS NULL!");
}

TEST(GenericExportsApi, AnsweredWithoutABoard) {
  EXPECT_EQ(brdADSampleSleep(16, 10), 0);
  uint16_t revision = 0;
  uint8_t code = 0;
  EXPECT_EQ(brdGetFPGARev(16, &revision), 14);
  EXPECT_EQ(revision, 0xFFFF);
  EXPECT_EQ(last_text(&code), "INVALID BOARD TYPE SPECIFIED");
  BRDPWM pwm{};
  EXPECT_EQ(brdPWMFunction(16, &pwm), 5);
  EXPECT_EQ(last_text(&code), "UNABLE TO RETRIEVE BOARD INFORMATION!");
}

// A free slot reads as board type 0: 16-bit A/D codes, 4096-step D/A codes.
TEST(GenericExportsApi, ConversionsOnAFreeSlot) {
  // A close keeps the type of the last board a slot held; an open zeroes every slot.
  setenv("BRDLIB_PLATFORM", "sim", 1);
  unsetenv("BRDLIB_SIM_MACHINE");
  ASSERT_EQ(brdInit(0x0700), 0);
  brdFree();
  BRDADSETTINGS ad{};
  ad.Range = 1;
  double volts = 0;
  ASSERT_EQ(brdADCodeToVoltage(0, ad, -16384, &volts), 0);
  EXPECT_DOUBLE_EQ(volts, -5.0);
  int16_t code = 0;
  ASSERT_EQ(brdVoltageToADCode(0, ad, 2.5, &code), 0);
  EXPECT_EQ(code, 8192);
  BRDDASETTINGS da{};
  da.DARange = 5;
  uint32_t da_code = 0;
  ASSERT_EQ(brdVoltageToDACode(0, da, 2.5, &da_code), 0); // (2.5+5)/10 x 4096
  EXPECT_EQ(da_code, 3072u);
  ASSERT_EQ(brdDACodeToVoltage(0, da, 1024, &volts), 0); // 1024/4096 x 10 - 5
  EXPECT_DOUBLE_EQ(volts, -2.5);
}

} // namespace
