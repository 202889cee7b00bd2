// sbc_board_config_test.cpp - machine-file lines of the single-board computers: their
// keys reach the model, their watchdog answers at its fixed ports, bad values are
// refused.
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string load(sim::Machine &m, const std::string &text, bool *ok) {
  std::FILE *errors = std::tmpfile();
  *ok = sim::load_machine_text(text, "sbc.machine", m, errors);
  std::string out;
  std::rewind(errors);
  for (int c; (c = std::fgetc(errors)) != EOF;)
    out += static_cast<char>(c);
  std::fclose(errors);
  return out;
}

// One conversion of `channel` through the bus, bipolar +-10 V single-ended (power-on).
uint16_t convert(sim::Machine &m, uint32_t base, int channel) {
  // Times 17 puts the channel in both halves of the range register, low and high end alike:
  // channel 3 gives 0x33, a range of one channel.
  m.io().out8(base + 2, static_cast<uint8_t>(channel * 17));
  // The input must settle after the range write before 0x80 starts a conversion; the second
  // advance lets that finish, so the read finds its sample. Only the simulated clock moves.
  m.clock().advance_ns(100000);
  m.io().out8(base, 0x80);
  m.clock().advance_ns(100000);
  return m.io().in16(base);
}

TEST(SbcMachineFile, LineSetsInputsRevisionAndDigitalInputs) {
  sim::Machine m;
  bool ok = false;
  EXPECT_EQ(load(m, "MIRADAIII 0x280 irq=5 ain3=2.5 ain15=-1.25 din1=0x5a rev=7 noise=0\n", &ok),
            "");
  ASSERT_TRUE(ok);
  EXPECT_EQ(convert(m, 0x280, 3), 0x2000);  // 2.5/10 x 32768
  EXPECT_EQ(convert(m, 0x280, 15), 0xF000); // -4096
  EXPECT_EQ(convert(m, 0x280, 0), 0);
  EXPECT_EQ(m.io().in8(0x289), 0x5A);
  EXPECT_EQ(m.io().in8(0x28F), 7); // page 0, offset 15
  m.io().out8(0x25D, 0x30);        // the watchdog at its fixed ports
  EXPECT_EQ(m.io().in8(0x25D), 0x30);
}

TEST(SbcMachineFile, EveryMemberIsKnownAndZeldHasItsIndexedWatchdog) {
  for (const char *model : {"MIRADA", "MIRADAII", "MIRADAIII", "ZELD", "VANTIS"}) {
    sim::Machine m;
    bool ok = false;
    EXPECT_EQ(load(m, std::string(model) + " 0x300\n", &ok), "") << model;
    EXPECT_TRUE(ok) << model;
    m.io().out8(0x302, 0x55);
    EXPECT_EQ(m.io().in8(0x302), 0x55) << model;
    // Compared as a string, since == between two char pointers compares addresses.
    bool zeld = std::string(model) == "ZELD";
    // ZELD reads the 12 back from 0x218 and has nothing at 0x25F; for the others it is the
    // reverse, and 0xFF marks a port where nothing answers.
    m.io().out8(0x218, 12);
    EXPECT_EQ(m.io().in8(0x218), zeld ? 12 : 0xFF) << model;
    EXPECT_EQ(m.io().in8(0x25F), zeld ? 0xFF : 0x00) << model;
  }
}

TEST(SbcMachineFile, NoiseSpreadsTheCodes) {
  sim::Machine m;
  bool ok = false;
  load(m, "MIRADAIII 0x280 ain0=1 noise=0.01\n", &ok);
  ASSERT_TRUE(ok);
  // The bounds start crossed, so the first code replaces both.
  uint16_t low = 0xFFFF, high = 0;
  for (int k = 0; k < 50; ++k) {
    uint16_t c = convert(m, 0x280, 0);
    low = std::min(low, c);
    high = std::max(high, c);
  }
  EXPECT_GT(high, low);
  EXPECT_NEAR((low + high) / 2.0, 3276.8, 200); // 10 mV rms is about 33 codes
}

TEST(SbcMachineFile, BadKeysAndValuesAreRefused) {
  // Some values lie just past a limit: channels end at 15 and the revision is one byte. Digital
  // ports depend on the model: din3 is refused for MIRADAIII, though QUILLA takes din3 and din4
  // and is refused only din5 here.
  const char *lines[] = {
      "MIRADAIII 0x280 ain16=1\n",  "MIRADAIII 0x280 din3=1\n", "MIRADAIII 0x280 rev=256\n",
      "MIRADAIII 0x280 noise=-1\n", "MIRADAIII 0x280 ain0=x\n", "ZELD 0x300 slot=1\n",
      "VANTIS 0x300 seed=x\n",      "QUILLA 0x300 din5=1\n",
  };
  for (const char *line : lines) {
    sim::Machine m;
    // Starts true, so the check below passes only if the loader reports the refusal.
    bool ok = true;
    std::string err = load(m, line, &ok);
    EXPECT_FALSE(ok) << line;
    EXPECT_EQ(err.rfind("brdlib: sbc.machine:1: ", 0), 0u) << err;
  }
}

} // namespace
