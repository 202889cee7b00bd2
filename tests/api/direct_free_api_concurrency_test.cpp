// direct_free_api_concurrency_test.cpp - a TAVOR freed while the service thread drains
// its FIFO into the program's buffer: once TAVORFreeBoard returns, nothing writes to
// the buffer any more, so the program may reuse it at once. Through the C API only.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(DirectFreeThreads, NoSampleReachesTheBufferAfterTheFree) {
  std::string path = brdtest::use_machine_file("direct_free_threads",
                                               "TAVOR 0x300 irq=5 ain0=1.25 ain1=-2.5\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  for (int round = 0; round < 20; ++round) {
    BRDINITPARAMS params{};
    params.BoardType = BRDTYPE_TAVOR;
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    TAVORINFO info{};
    ASSERT_EQ(TAVORInitBoard(&params, &info), 0);
    BoardInfo *b = BRDGetBoardInfo(params.Handle);
    TAVORADSETTINGS s{};
    s.Highch = 1;
    s.ScanEnable = 1;
    ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
    std::vector<int16_t> buffer(1024);
    TAVORADINT r{1, 64, 1, 0, 1024, buffer.data()};
    ASSERT_EQ(TAVORADInt(b, &r), 0);
    // Program accesses move virtual time on: the board converts and interrupts.
    uint32_t value = 0;
    for (int i = 0; i < 200 + 37 * round; ++i)
      ASSERT_EQ(TAVORDARead(b, 0, 0x08, &value), 0);
    ASSERT_EQ(TAVORFreeBoard(params.Handle), 0);
    // The buffer is the program's again: it writes it while the threads go on.
    for (int16_t &cell : buffer)
      cell = 0x5555;
    brdSleep(2);
    for (size_t i = 0; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0x5555) << "round " << round << " cell " << i;
  }
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  unsetenv("BRDLIB_SIM_CLOCK");
  std::remove(path.c_str());
}

} // namespace
