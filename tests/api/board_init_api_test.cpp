// board_init_api_test.cpp - FIFO boards named in the machine file come up through
// brdInitBoard with the revision the board reports; where no board answers the
// initialisation fails with a hardware failure and leaves its slot free.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class BoardInitApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file("board_init",
                                      "KORMANI 0x300 irq=5 rev=97\nKORMAN 0x340 irq=10 rev=0x2F\n");
    ASSERT_EQ(brdInit(0x0700), 0);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }
  static BRDINITPARAMS block(uint16_t base, uint8_t irq) {
    BRDINITPARAMS params;
    std::memset(&params, 0, sizeof params);
    params.BaseAddress = base;
    params.IntLevel = irq;
    return params;
  }
  std::string path_;
};

TEST_F(BoardInitApi, BoardsComeUpWithTheirRevisions) {
  BRDINITPARAMS first = block(0x300, 5), second = block(0x340, 10);
  BRDHANDLE h1 = 0xFFFF, h2 = 0xFFFF;
  ASSERT_EQ(brdInitBoard(BRD_KORMANI, &first, &h1), 0);
  ASSERT_EQ(brdInitBoard(BRD_KORMAN, &second, &h2), 0);
  EXPECT_EQ(h1, 0);
  EXPECT_EQ(h2, 1);
  uint16_t rev = 0;
  ASSERT_EQ(brdGetFPGARev(h1, &rev), 0);
  EXPECT_EQ(rev, 97);
  ASSERT_EQ(brdGetFPGARev(h2, &rev), 0);
  EXPECT_EQ(rev, 0x2F);
  EXPECT_EQ(brdEnhancedFeaturesEnable(h1, 1), 0);
  EXPECT_EQ(brdEnhancedFeaturesEnable(h2, 1), 4); // KORMAN has no enhanced features
  EXPECT_EQ(brdFreeBoard(h1), 0);
  EXPECT_EQ(brdFreeBoard(h2), 0);
}

TEST_F(BoardInitApi, NoBoardAtTheAddress) {
  BRDINITPARAMS params = block(0x380, 5);
  params.ClockFrequency = 1;
  BRDHANDLE handle = 0xFFFF;
  EXPECT_EQ(brdInitBoard(BRD_KORMAN, &params, &handle), 1);
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_EQ(last.Code, 1);
  EXPECT_STREQ(last.Text, "HARDWARE FAILURE");
  EXPECT_EQ(+params.ClockFrequency, 10000000u);
  // The slot is free again: the board at 0x300 gets it.
  BRDINITPARAMS present = block(0x300, 5);
  ASSERT_EQ(brdInitBoard(BRD_KORMANI, &present, &handle), 0);
  EXPECT_EQ(handle, 0);
}

} // namespace
