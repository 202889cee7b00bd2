// nuvik_api_concurrency_test.cpp - the NUVIK's one serial line used through two
// handles from two threads at once, and the firmware model's thread started and
// stopped by each brdInit and brdFree.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

BRDERROR init_nuvik(BRDHANDLE *handle) {
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  return brdInitBoard(BRD_NUVIK, &params, handle);
}

class NuvikApiConcurrency : public ::testing::Test {
protected:
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }
  std::string path_;
};

// Each request gets its own reply, though the board lock of one handle does not
// keep out the other's.
TEST_F(NuvikApiConcurrency, TwoHandlesOnTheOneLineGetTheirOwnReplies) {
  path_ = brdtest::use_machine_file("nuvik", "NUVIK 0 din0=0x11 din1=0x22\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDHANDLE first = 0xFFFF, second = 0xFFFF;
  ASSERT_EQ(init_nuvik(&first), 0);
  ASSERT_EQ(init_nuvik(&second), 0);
  constexpr int kRounds = 100;
  auto reader = [](BRDHANDLE handle, uint8_t port, uint8_t expected, int *wrong) {
    for (int i = 0; i < kRounds; ++i) {
      uint8_t value = 0;
      if (brdDIOInputByte(handle, port, &value) != 0 || value != expected) ++*wrong;
      brdDIOOutputByte(handle, port, static_cast<uint8_t>(i)); // no reply between the reads
    }
  };
  int wrong_first = 0, wrong_second = 0;
  std::thread a(reader, first, uint8_t{0}, uint8_t{0x11}, &wrong_first);
  std::thread b(reader, second, uint8_t{1}, uint8_t{0x22}, &wrong_second);
  a.join();
  b.join();
  EXPECT_EQ(wrong_first, 0);
  EXPECT_EQ(wrong_second, 0);
}

TEST_F(NuvikApiConcurrency, EveryOpenStartsTheFirmwareAndEveryCloseStopsIt) {
  path_ = brdtest::use_machine_file("nuvik", "NUVIK 0 din0=0x5a\n");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDHANDLE handle = 0xFFFF;
    ASSERT_EQ(init_nuvik(&handle), 0);
    uint8_t value = 0;
    EXPECT_EQ(brdDIOInputByte(handle, 0, &value), 0);
    EXPECT_EQ(value, 0x5A);
    brdDIOOutputByte(handle, 1, 0xA5); // left unread by anyone as the firmware stops
    ASSERT_EQ(brdFree(), 0);
  }
}

} // namespace
