// watchdog_api_test.cpp - every board watchdog of the machine file driven through
// brdlib.h only, on virtual time: enabled and left alone it resets the machine (its one
// `sim: watchdog reset` line on standard error), triggered in time it does not, and
// disabled it never does. Then the type-40 board's digital ports.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

int resets(const std::string &err) {
  int n = 0;
  for (size_t at = 0; (at = err.find("sim: watchdog reset", at)) != std::string::npos; ++at)
    ++n;
  return n;
}

std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

// One board with a watchdog, and the values that give it a period of 100 ms.
struct Watchdog {
  const char *name;
  const char *machine;
  uint8_t type;
  bool pci;
  uint16_t base;
  uint16_t timer16;
  uint8_t timer8;
  uint8_t options;
  const char *label; // how its reset line names it
};

const Watchdog kWatchdogs[] = {
    // Timer value 1 in bits 7-4 of 0x25D: a tenth of a second.
    {"MIRADAIII", "MIRADAIII 0x280 irq=5\n", BRD_MIRADAIII, false, 0x280, 1, 0, 0,
     "MIRADAIII watchdog at 0x25c"},
    {"MIRADA", "MIRADA 0x300 irq=5\n", BRD_MIRADA, false, 0x300, 1, 0, 0,
     "MIRADA watchdog at 0x25c"},
    {"VANTIS", "VANTIS 0x300 irq=5\n", BRD_VANTIS, false, 0x300, 1, 0, 0,
     "VANTIS watchdog at 0x25c"},
    // A first stage of 100 ms and no second one.
    {"ZELD", "ZELD 0x300 irq=5\n", BRD_ZELD, false, 0x300, 100, 0, 0, "ZELD watchdog at 0x218"},
    {"JANTOR", "JANTOR 0x300 irq=5\n", BRD_JANTOR, false, 0x300, 100, 0, 0,
     "JANTOR watchdog at 0x300"},
    // Timer16 x 16 to offset 5: a tenth of a second.
    {"RUFEL", "RUFEL 0x300 irq=5\n", BRD_RUFEL, false, 0x300, 1, 0, 0, "RUFEL watchdog"},
    {"TESSIN", "TESSIN 0xE000 slot=4 irq=11\n", BRD_TESSIN, true, 0, 1, 0, 3,
     "TESSIN watchdog at 0xe000"},
    // Timer value 1: 32000 counts of the 320 kHz clock; the options start the timer.
    {"QUILLAZ1", "QUILLAZ 0\n", 40, false, 0, 1, 0, 1, "QUILLAZ timer 1 at 0x22"},
    {"QUILLAZ2", "QUILLAZ 0\n", 40, false, 0, 0, 1, 1, "QUILLAZ timer 2 at 0x67"},
};

void PrintTo(const Watchdog &w, std::ostream *os) {
  *os << w.name;
}

class WatchdogApi : public ::testing::TestWithParam<Watchdog> {
protected:
  void SetUp() override {
    const Watchdog &w = GetParam();
    path_ = brdtest::use_machine_file(std::string("wd_") + w.name, w.machine);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    BRDERROR rc;
    if (w.pci) {
      reinterpret_cast<BRDPCIINITPARAMS *>(&params)->SlotSelector = 4;
      rc = brdPCIInitBoard(w.type, &params, &handle_);
    } else {
      params.BaseAddress = w.base;
      params.IntLevel = 5;
      rc = brdInitBoard(w.type, &params, &handle_);
    }
    ASSERT_EQ(rc, 0) << last_text();
    testing::internal::CaptureStderr();
    capturing_ = true;
  }
  void TearDown() override {
    if (capturing_) testing::internal::GetCapturedStderr();
    brdFree();
    unsetenv("BRDLIB_SIM_CLOCK");
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }
  void enable() {
    const Watchdog &w = GetParam();
    ASSERT_EQ(brdWatchdogEnable(handle_, w.timer16, w.timer8, w.options), 0) << last_text();
  }
  std::string err() {
    capturing_ = false;
    return testing::internal::GetCapturedStderr();
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
  bool capturing_ = false;
};

TEST_P(WatchdogApi, LeftAloneItResetsOnceAndTheRunGoesOn) {
  enable();
  ASSERT_EQ(brdSleep(99), 0);
  EXPECT_EQ(resets(err()), 0); // not before its period
  testing::internal::CaptureStderr();
  capturing_ = true;
  ASSERT_EQ(brdSleep(300), 0);
  std::string out = err();
  EXPECT_EQ(resets(out), 1) << out;
  EXPECT_NE(out.find(std::string("sim: watchdog reset by ") + GetParam().label), std::string::npos)
      << out;
  EXPECT_EQ(brdWatchdogDisable(handle_), 0); // the library goes on
}

TEST_P(WatchdogApi, TriggeredWithinItsPeriodItNeverResets) {
  enable();
  for (int i = 0; i < 40; ++i) { // two seconds, a trigger every 60 ms
    ASSERT_EQ(brdSleep(60), 0);
    ASSERT_EQ(brdWatchdogTrigger(handle_), 0);
  }
  std::string out = err();
  EXPECT_EQ(resets(out), 0) << out;
  ASSERT_EQ(brdWatchdogDisable(handle_), 0);
}

TEST_P(WatchdogApi, DisabledItNeverResets) {
  enable();
  ASSERT_EQ(brdSleep(50), 0);
  ASSERT_EQ(brdWatchdogDisable(handle_), 0);
  ASSERT_EQ(brdSleep(2000), 0);
  std::string out = err();
  EXPECT_EQ(resets(out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Boards, WatchdogApi, ::testing::ValuesIn(kWatchdogs),
                         [](const auto &info) { return std::string(info.param.name); });

// Enabling again with the first timer's value 0 stops the first timer; the second runs
// its own period (value 2: 64000 counts, a fifth of a second).
TEST(QuillazApi, EnableWithTimer16ZeroLeavesOnlyTheSecondTimer) {
  std::string path = brdtest::use_machine_file("quillaz_wd", "QUILLAZ 0\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  BRDHANDLE h = 0;
  ASSERT_EQ(brdInitBoard(40, &params, &h), 0) << last_text();
  testing::internal::CaptureStderr();
  ASSERT_EQ(brdWatchdogEnable(h, 1, 0, 1), 0) << last_text();
  ASSERT_EQ(brdSleep(50), 0);
  ASSERT_EQ(brdWatchdogEnable(h, 0, 2, 1), 0) << last_text();
  ASSERT_EQ(brdSleep(150), 0); // the first timer's 100 ms are long past
  ASSERT_EQ(brdSleep(100), 0); // the second's 200 ms end
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(resets(out), 1) << out;
  EXPECT_NE(out.find("sim: watchdog reset by QUILLAZ timer 2 at 0x67"), std::string::npos) << out;
  brdFree();
  unsetenv("BRDLIB_SIM_CLOCK");
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

// The type-40 board: port 0 at 0x78, ports 1 and 2 both at 0x79; configuration ID 1
// makes 0x78 an output, ID 2 with a zero flag keeps 0x79 an input.
TEST(QuillazApi, DigitalPortsThroughTheirFixedAddresses) {
  std::string path = brdtest::use_machine_file("quillaz_dio", "QUILLAZ 0 din0=0x3C din1=0xC3\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  BRDHANDLE h = 0;
  ASSERT_EQ(brdInitBoard(40, &params, &h), 0) << last_text();

  uint8_t value = 0;
  ASSERT_EQ(brdDIOInputByte(h, 0, &value), 0); // an input at power-on: its lines
  EXPECT_EQ(value, 0x3C);
  uint8_t to_output[2] = {1, 1};
  ASSERT_EQ(brdDIOSetConfig(h, to_output), 0) << last_text();
  ASSERT_EQ(brdDIOOutputByte(h, 0, 0xA5), 0);
  ASSERT_EQ(brdDIOInputByte(h, 0, &value), 0);
  EXPECT_EQ(value, 0xA5);
  ASSERT_EQ(brdDIOOutputBit(h, 0, 1, 1), 0);
  ASSERT_EQ(brdDIOOutputBit(h, 0, 7, 0), 0);
  ASSERT_EQ(brdDIOInputByte(h, 0, &value), 0);
  EXPECT_EQ(value, 0x27);
  ASSERT_EQ(brdDIOInputBit(h, 0, 2, &value), 0);
  EXPECT_EQ(value, 1);

  uint8_t to_input[2] = {2, 0};
  ASSERT_EQ(brdDIOSetConfig(h, to_input), 0) << last_text();
  for (uint8_t port : {1, 2}) {
    ASSERT_EQ(brdDIOInputByte(h, port, &value), 0);
    EXPECT_EQ(value, 0xC3) << +port;
    ASSERT_EQ(brdDIOInputBit(h, port, 2, &value), 0);
    EXPECT_EQ(value, 0) << +port;
  }

  EXPECT_EQ(brdDIOOutputByte(h, 3, 0xFF), 5);
  EXPECT_EQ(last_text(), "INVALID DIO PORT..");
  uint8_t bad_id[2] = {0, 1};
  EXPECT_EQ(brdDIOSetConfig(h, bad_id), 5);
  EXPECT_EQ(last_text(), "Invalid Port ID. For QUILLAZ only ID 1 or 2 can be used.");
  int16_t sample = 0;
  EXPECT_EQ(brdADSample(h, &sample), 4);
  EXPECT_EQ(last_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

} // namespace
