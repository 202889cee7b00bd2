// machine_choice_api_test.cpp - each brdInit makes the simulated machine that the
// environment names at that moment, and brdFree lets it go: a program can name
// another machine between the two.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MachineChoiceApi : public ::testing::Test {
protected:
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    for (const std::string &path : paths_)
      std::remove(path.c_str());
  }
  void use(const char *stem, const char *text) {
    paths_.push_back(brdtest::use_machine_file(stem, text));
  }
  static BRDERROR init(uint8_t type, uint16_t base, uint8_t irq, BRDHANDLE *handle) {
    BRDINITPARAMS params;
    std::memset(&params, 0, sizeof params);
    params.BaseAddress = base;
    params.IntLevel = irq;
    return brdInitBoard(type, &params, handle);
  }

  std::vector<std::string> paths_;
};

TEST_F(MachineChoiceApi, SecondOpenGetsTheMachineNamedThen) {
  BRDHANDLE handle = 0xFFFF;
  use("first", "KORMAN 0x300 irq=5\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  EXPECT_EQ(init(BRD_KORMAN, 0x300, 5, &handle), 0);
  EXPECT_EQ(brdFree(), 0);

  use("second", "KORMANI 0x340 irq=10 rev=97\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  ASSERT_EQ(init(BRD_KORMANI, 0x340, 10, &handle), 0);
  uint16_t rev = 0;
  ASSERT_EQ(brdGetFPGARev(handle, &rev), 0);
  EXPECT_EQ(rev, 97);
  // The first machine's board went with it.
  EXPECT_EQ(init(BRD_KORMAN, 0x300, 5, &handle), 1);
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_STREQ(last.Text, "HARDWARE FAILURE");
}

// A failed open counts as open until brdFree; the open after that reads the
// environment again.
TEST_F(MachineChoiceApi, OpenAfterAFailedOneAndItsCloseTakesTheNewMachine) {
  use("bad", "KORMAN 0x300 irq=5 colour=red\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(brdInit(0x0700), 17);
  EXPECT_NE(testing::internal::GetCapturedStderr(), ""); // the bad line is reported
  use("good", "KORMAN 0x300 irq=5\n");
  EXPECT_EQ(brdInit(0x0700), 2);
  EXPECT_EQ(brdFree(), 0);
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDHANDLE handle = 0xFFFF;
  EXPECT_EQ(init(BRD_KORMAN, 0x300, 5, &handle), 0);
}

} // namespace
