// conversions_test.cpp - code and voltage conversions per board type, with values
// worked out by hand from each family's resolution, range and polarity rules.
#include "core/errors.h"
#include "core/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr uint16_t kHandle = 2;

class Conversions : public ::testing::Test {
protected:
  void SetUp() override { brd::clear_registry(); }
  // The conversions read only the board type of the slot.
  void board_type(uint8_t type) { brd::board_info(kHandle)->Config.BoardType = type; }
};

BRDADSETTINGS ad(uint8_t polarity, uint8_t range, uint8_t gain) {
  BRDADSETTINGS s{};
  s.Polarity = polarity;
  s.Range = range;
  s.Gain = gain;
  return s;
}

BRDDASETTINGS da(uint8_t polarity, uint8_t da_range) {
  BRDDASETTINGS s{};
  s.Polarity = polarity;
  s.DARange = da_range;
  return s;
}

void expect_error(BRDERROR result, int code, const char *text) {
  EXPECT_EQ(result, code);
  EXPECT_EQ(brd::last_error_code(), code);
  EXPECT_STREQ(brd::last_error_text(), text);
}

constexpr const char *kShiftToVolts = "GAIN_1 is not valid for ZELDORIA or MIRADA unipolar";
constexpr const char *kShiftToCode = "GAIN_1 is not valid for ZELDORIA/MIRADA unipolar";

TEST_F(Conversions, AdCodeToVoltage) {
  static const struct {
    uint8_t type, polarity, range, gain;
    int16_t code;
    double volts;
  } cases[] = {
      {12, 0, 1, 0, 16384, 5.0}, // 16384/32768 x 10 V
      {12, 0, 1, 0, -32768, -10.0},
      {12, 1, 0, 1, 0, 1.25},             // (0+32768)/65536 x 5 V / 2
      {12, 0, 1, 3, 16384, 0.625},        // 5 V / 8
      {33, 1, 0, 1, 0, 5.0},              // fixed 10 V; gain code 1 divides by 1
      {33, 1, 0, 3, 0, 1.25},             // divides by factor(2) = 4
      {42, 1, 0, 0, 0, 5.0},              // no gain shift: gain 0 spans 0-10 V...
      {42, 1, 0, 1, 0, 2.5},              // ...gain 1 0-5 V: mid-scale 2.5 V
      {42, 1, 0, 3, -32768, 0.0},         // gain 3 spans 0-1.25 V
      {42, 1, 0, 3, 32767, 1.25 * 65535 / 65536},
      {20, 1, 0, 0, 0, 5.0},              // fixed 10 V, no gain shift
      {35, 0, 0, 0, 16384, 5.0},          // fixed 10 V in this direction only
      {41, 0, 1, 0, 16384, 5.0},          // converts, unlike the other direction
      {0, 0, 0, 0, 16384, 2.5},           // 16-bit class, 5 V
      {4, 0, 0, 0, 3072, 2.5},            // (3072-2048)/2048 x 5 V
      {4, 1, 0, 0, 2048, 5.0},            // unipolar 2048/4096 x 10 V: KORVA's own rule
      {15, 2, 0, 0, 1024, -5.0},          // Polarity 2 is not unipolar: (1024-2048)/2048 x 10 V
      {37, 1, 0, 0, 2048, 2.5},           // unipolar 2048/4096 x 5 V
      {44, 0, 1, 1, 4095, 4.99755859375}, // 2047/2048 x 10 V / 2
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " code " + std::to_string(c.code));
    board_type(c.type);
    double v = -99;
    ASSERT_EQ(brdADCodeToVoltage(kHandle, ad(c.polarity, c.range, c.gain), c.code, &v), 0);
    EXPECT_DOUBLE_EQ(v, c.volts);
  }
}

TEST_F(Conversions, VoltageToAdCode) {
  static const struct {
    uint8_t type, polarity, range, gain;
    double volts;
    int16_t code;
  } cases[] = {
      {12, 0, 0, 0, 6.0, 32767},    // 39321.6 clamps
      {12, 0, 0, 0, -1.0, -6553},   // -6553.6 truncates toward zero
      {12, 1, 1, 0, -10.0, -32768}, // -98304 clamps
      {12, 0, 1, 2, 1.25, 16384},   // x4 = 5 V of 10 V
      {35, 0, 0, 0, 2.5, 16384},    // 5 V full scale in this direction
      {42, 1, 0, 1, 2.5, 0},        // x2 = 5 V of 10 V unipolar: 32768 - 32768
      {33, 1, 0, 1, 2.5, 0},
      {42, 1, 0, 0, 1.0, -26214},   // gain 0 unipolar: 1/10 x 65536 - 32768 = -26214.4
      {4, 0, 0, 0, 2.5, 3072},      {4, 0, 0, 0, -6.0, 0}, // -409.6 clamps to 0
      {37, 1, 0, 0, 12.0, 4095},                           // 4915.2 clamps to 4095
      {15, 1, 0, 0, 2.5, 1024},                            // unipolar: x/10 x 4096
      {44, 0, 1, 0, 20.0, 6144},                           // 12-bit codes kept to the 16-bit limits
      {45, 0, 0, 0, -20.0, -6144},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " volts " + std::to_string(c.volts));
    board_type(c.type);
    int16_t code = 0x5555;
    ASSERT_EQ(brdVoltageToADCode(kHandle, ad(c.polarity, c.range, c.gain), c.volts, &code), 0);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(Conversions, AdRefusals) {
  double v = -99;
  int16_t code = 0x5555;
  board_type(12);
  expect_error(brdADCodeToVoltage(kHandle, ad(0, 0, 4), 0, &v), 5,
               "INVALID GAIN: MUST BE BETWEEN 0-3");
  expect_error(brdVoltageToADCode(kHandle, ad(0, 0, 4), 0.0, &code), 5,
               "INVALID GAIN: MUST BE BETWEEN 0-3");
  // Type 41 converts codes to volts but not volts to codes.
  board_type(41);
  EXPECT_EQ(brdADCodeToVoltage(kHandle, ad(0, 0, 0), 0, &v), 0);
  expect_error(brdVoltageToADCode(kHandle, ad(0, 0, 0), 1.0, &code), 4,
               "OPERATION NOT SUPPORTED BY SOFTWARE");
  board_type(24);
  expect_error(brdADCodeToVoltage(kHandle, ad(0, 0, 0), 0, &v), 4,
               "OPERATION NOT SUPPORTED BY SOFTWARE");
  EXPECT_EQ(code, 0x5555);
}

TEST_F(Conversions, UnipolarGainZeroOnTheGainShiftBoards) {
  double v = -99;
  int16_t code = 0x5555;
  board_type(33);
  // The voltage keeps the unscaled value: (0+32768)/65536 x 10 V.
  expect_error(brdADCodeToVoltage(kHandle, ad(1, 0, 0), 0, &v), 14, kShiftToVolts);
  EXPECT_DOUBLE_EQ(v, 5.0);
  expect_error(brdVoltageToADCode(kHandle, ad(1, 0, 0), 1.0, &code), 14, kShiftToCode);
  EXPECT_EQ(code, 0x5555);
  // Type 35 shifts the gain in the volts-to-code direction only.
  board_type(35);
  EXPECT_EQ(brdADCodeToVoltage(kHandle, ad(1, 0, 0), 0, &v), 0);
  expect_error(brdVoltageToADCode(kHandle, ad(1, 0, 0), 1.0, &code), 14, kShiftToCode);
}

TEST_F(Conversions, DaCodeToVoltage) {
  static const struct {
    uint8_t type, polarity, da_range;
    uint32_t code;
    double volts;
  } cases[] = {
      {12, 0, 10, 2048, 0.0},          // 2048/4096 x 20 - 10
      {12, 0, 10, 4095, 9.9951171875}, // 4095/4096 x 20 - 10
      {12, 1, 10, 1024, 2.5},
      {11, 1, 10, 0, 5.0},      // (0+32768)/65536 x 10
      {11, 0, 10, 32768, 10.0}, // 65536/65536 x 20 - 10
      {8, 1, 5, 128, 2.5},      // 128/256 x 5
      {35, 1, 10, 1024, 2.5},   // polarity read the usual way here
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " code " + std::to_string(c.code));
    board_type(c.type);
    double v = -99;
    ASSERT_EQ(brdDACodeToVoltage(kHandle, da(c.polarity, c.da_range), c.code, &v), 0);
    EXPECT_DOUBLE_EQ(v, c.volts);
  }
}

TEST_F(Conversions, VoltageToDaCode) {
  static const struct {
    uint8_t type, polarity, da_range;
    double volts;
    uint32_t code;
  } cases[] = {
      {11, 1, 10, 5.0, 0},            // 5/10 x 65536 - 32768
      {11, 1, 10, -5.0, 0xFFFF0000u}, // -32768 - 32768, kept to 32 bits
      {12, 0, 10, 0.0, 2048},         // (0+10)/20 x 4096
      {12, 0, 10, 5.0, 3072},
      {12, 0, 10, 20.0, 6144}, // not clamped
      {35, 0, 10, 5.0, 2048},  // QUILLA: polarity 0 is one-sided here
      {35, 1, 10, 5.0, 3072},  // and polarity 1 two-sided
      {8, 0, 10, 10.0, 256},   // (10+10)/20 x 256
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " volts " + std::to_string(c.volts));
    board_type(c.type);
    uint32_t code = 0x55555555;
    ASSERT_EQ(brdVoltageToDACode(kHandle, da(c.polarity, c.da_range), c.volts, &code), 0);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(Conversions, FreeSlotReadsAsType0AndHandle16IsRefused) {
  double v = -99;
  EXPECT_EQ(brdADCodeToVoltage(kHandle, ad(0, 1, 0), 16384, &v), 0);
  EXPECT_DOUBLE_EQ(v, 5.0);
  int16_t ad_code = 0;
  uint32_t da_code = 0;
  const char *text = "INVALID BOARD TYPE SPECIFIED";
  expect_error(brdADCodeToVoltage(16, ad(0, 0, 0), 0, &v), 14, text);
  expect_error(brdVoltageToADCode(16, ad(0, 0, 0), 0.0, &ad_code), 14, text);
  expect_error(brdDACodeToVoltage(16, da(0, 10), 0, &v), 14, text);
  expect_error(brdVoltageToDACode(16, da(0, 10), 0.0, &da_code), 14, text);
}

// Beyond the documented rules: inputs with no code to give are refused, not
// turned into an arbitrary integer.
TEST_F(Conversions, NoNumberGivesNoCode) {
  board_type(12);
  int16_t ad_code = 0x5555;
  uint32_t da_code = 0x55555555;
  expect_error(brdVoltageToADCode(kHandle, ad(0, 0, 0), std::nan(""), &ad_code), 5,
               "VOLTAGE IS NOT A NUMBER");
  expect_error(brdVoltageToDACode(kHandle, da(0, 0), 1.0, &da_code), 5, // DARange 0
               "VOLTAGE CANNOT BE CONVERTED TO A D/A CODE");
  EXPECT_EQ(ad_code, 0x5555);
  EXPECT_EQ(da_code, 0x55555555u);
  EXPECT_EQ(brdVoltageToADCode(kHandle, ad(0, 0, 0), INFINITY, &ad_code), 0);
  EXPECT_EQ(ad_code, 32767);
}

TEST_F(Conversions, NullOutputsAreRefused) {
  board_type(12);
  const char *text = "ARGUMENT CANNOT BE NULL!";
  expect_error(brdADCodeToVoltage(kHandle, ad(0, 0, 0), 0, nullptr), 5, text);
  expect_error(brdVoltageToADCode(kHandle, ad(0, 0, 0), 0.0, nullptr), 5, text);
  expect_error(brdDACodeToVoltage(kHandle, da(0, 10), 0, nullptr), 5, text);
  expect_error(brdVoltageToDACode(kHandle, da(0, 10), 0.0, nullptr), 5, text);
}

} // namespace
