// sim_environment_test.cpp - the simulated platform a library open makes from the
// environment: its clock as BRDLIB_SIM_CLOCK names it, and no record of its traffic
// growing however many boards come and go.
#include "brdlib.h"
#include "hw/platform/sim_platform.h"
#include "sim/devices/fifo_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

class SimEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "sim_environment_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".machine";
    std::ofstream(path_) << "KORMANI 0x300 irq=5\n";
    setenv("BRDLIB_PLATFORM", "sim", 1);
    setenv("BRDLIB_SIM_MACHINE", path_.c_str(), 1);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }
  // The platform brdInit made (the environment names the simulated one).
  static brd::SimPlatform &sim() {
    return *static_cast<brd::SimPlatform *>(brd::installed_platform());
  }

  std::string path_;
};

TEST_F(SimEnvironment, ClockIsTheOneNamedAndRealByDefault) {
  struct Case {
    const char *value; // null: unset
    sim::Clock::Mode mode;
  };
  const Case cases[] = {{nullptr, sim::Clock::Mode::Real},
                        {"", sim::Clock::Mode::Real},
                        {"real", sim::Clock::Mode::Real},
                        {"virtual", sim::Clock::Mode::Virtual}};
  for (const Case &c : cases) {
    if (c.value)
      setenv("BRDLIB_SIM_CLOCK", c.value, 1);
    else
      unsetenv("BRDLIB_SIM_CLOCK");
    ASSERT_EQ(brdInit(0x0700), 0) << (c.value ? c.value : "unset");
    EXPECT_EQ(sim().machine().clock().mode(), c.mode) << (c.value ? c.value : "unset");
    brdFree();
  }
}

// Round after round of initialise, start an acquisition, free: neither the board's
// access log nor the platform's messages take anything, until a test asks for them.
TEST_F(SimEnvironment, BoardRoundsGrowNoRecordOfTheTraffic) {
  ASSERT_EQ(brdInit(0x0700), 0);
  auto *board = dynamic_cast<sim::FifoBoard *>(sim().machine().io().device_at(0x300));
  ASSERT_NE(board, nullptr);
  static uint16_t buffer[1024];
  auto round = [&] {
    BRDINITPARAMS params;
    std::memset(&params, 0, sizeof params);
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    BRDHANDLE handle = 0;
    ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0);
    BRDINTXFER x;
    std::memset(&x, 0, sizeof x);
    x.NumConversions = 1024;
    x.ConversionRate = 2000.0f;
    x.InternalClock = 1;
    x.HighChannel = 3;
    x.FifoEnable = 1;
    x.FifoDepth = 256;
    x.DumpThreshold = 256;
    x.Cycle = 1;
    x.SampleBuffer = buffer;
    ASSERT_EQ(brdADScanInt(handle, &x), 0);
    ASSERT_EQ(brdFreeBoard(handle), 0);
  };
  for (int i = 0; i < 200; ++i) {
    round();
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(board->log().empty());
  EXPECT_EQ(board->log_dropped(), 0u);
  EXPECT_TRUE(board->faults().empty());
  EXPECT_TRUE(sim().messages().empty());
  EXPECT_EQ(sim().messages_dropped(), 0u);

  // The same round does leave a record once one is asked for.
  board->keep_log(true);
  sim().record_messages(true);
  round();
  EXPECT_FALSE(board->log().empty());
  EXPECT_FALSE(sim().messages().empty());
}

} // namespace
