// sbc_api_fixture.h - the MIRADAIII of the black-box tests: a machine file with its
// inputs, the library opened on virtual time and the board initialised at 0x280.
#pragma once

#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sbcapi {

// Inputs 0-7 are the paced scan's; 9-14 serve the spans.
inline constexpr const char *kMachine = "MIRADAIII 0x280 irq=5 "
                                        "ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625 "
                                        "ain4=0.3125 ain5=-5 ain6=2.5 ain7=-1.25 "
                                        "ain9=3.75 ain10=0.625 ain11=1.0 ain12=-2.5 ain13=7.5 "
                                        "ain14=0.625\n";

// Inputs 0-7 on the +-10 V span: volts / 10 x 32768.
inline constexpr uint16_t kScanCodes[8] = {0x1000, 0xE000, 0x4000, 0xF800,
                                           0x0400, 0xC000, 0x2000, 0xF000};

inline std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

class SbcApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file("sbc", kMachine);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x280;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(BRD_MIRADAIII, &params, &handle_), 0) << last_text();
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_CLOCK");
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }

  void settings(uint8_t channel, uint8_t gain, uint8_t polarity, uint8_t diff = 0) {
    BRDADSETTINGS s{};
    s.CurrentChannel = channel;
    s.Gain = gain;
    s.Polarity = polarity;
    s.AdDiff = diff;
    ASSERT_EQ(brdADSetSettings(handle_, &s), 0) << last_text();
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
};

} // namespace sbcapi
