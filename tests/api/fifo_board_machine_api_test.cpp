// fifo_board_machine_api_test.cpp - a FIFO board named in the machine file answers
// through the shared library's raw port exports with the inputs its line set, once
// brdInit has made that machine.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(FifoBoardMachineApi, LineSetsTheBoardAndItsInputs) {
  std::string path = brdtest::use_machine_file(
      "fifo_board", "KORMAN 0x300 irq=5 ain3=1.25 ain30=-2.5 din1=0x5A\n");
  ASSERT_EQ(brdInit(0x0700), 0); // the machine is made here

  uint8_t b = 0;
  ASSERT_EQ(brdOutp(0x300 + 11, 0x0A), 0); // the detection nibble reads back
  ASSERT_EQ(brdInp(0x300 + 11, &b), 0);
  EXPECT_EQ(b & 0x0F, 0x0A);

  // +-10 V, scan of channels 30 to 3 wrapping past 31: 30, 31, 0, 1, 2, 3.
  brdOutp(0x300 + 11, 0x08);
  brdOutp(0x300 + 2, 30);
  brdOutp(0x300 + 3, 3);
  brdOutp(0x300 + 7, 6);
  brdOutp(0x300 + 0, 0xFF);
  int polls = 0;
  do
    brdInp(0x300 + 8, &b);
  while ((b & 0x80) && ++polls < 1000);
  uint16_t words[6] = {};
  ASSERT_EQ(brdInpws(0x300, words, 6), 0);
  EXPECT_EQ(words[0], 0xE000); // -2.5 / 10 x 32768 = -8192
  EXPECT_EQ(words[1], 0);      // inputs not set are 0 V
  EXPECT_EQ(words[5], 4096);   // 1.25 / 10 x 32768

  brdOutp(0x300 + 8, 1);
  brdInp(0x300 + 13, &b);
  EXPECT_EQ(b, 0x5A);
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

} // namespace
