// direct_digital_api_concurrency_test.cpp - WISPDIOQ edge interrupts serviced on the
// service thread (page 0, sub-page 3) while the program works on pages 1 and 2 and on
// the lock bits of register 7: every read-back reaches the page the program selected,
// the callbacks run on the event thread, and none comes after the cancel. Through the
// C API only, on a machine file.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

TEST(DirectDigitalThreads, EdgeServiceKeepsTheProgramsPageAndLocks) {
  std::string path = brdtest::use_machine_file("direct_digital_threads", "WISPDIOQ 0x300 irq=5\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  params.BoardType = BRDTYPE_WISPDIOQ;
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  WISPDIOQINFO info{};
  ASSERT_EQ(WISPDIOQInitBoard(&params, &info), 0);
  BoardInfo *b = BRDGetBoardInfo(params.Handle);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(WISPDIOQDIOConfig(b, 0, 0xFF), 0);
  WISPDIOQDINT d{};
  d.UserFunc = count_call;
  d.IntEnable[0] = 0x01;
  d.IntConfig[0] = 0x01; // rising
  ASSERT_EQ(WISPDIOQDigitalInterrupt(b, &d), 0);

  int edges = 0;
  for (uint32_t i = 0; i < 2000; ++i) {
    uint32_t bit = i & 1, value = 0;
    ASSERT_EQ(WISPDIOQDIOOutputBit(b, 0, 0, bit), 0);
    edges += bit;
    ASSERT_EQ(WISPDIOQRegisterRead(b, 1, 11, &value), 0);
    ASSERT_EQ(value, 0x10u) << i;
    ASSERT_EQ(WISPDIOQRegisterWrite(b, 2, 5, i & 0xFF), 0); // port 5: never locked
    ASSERT_EQ(WISPDIOQRegisterRead(b, 2, 5, &value), 0);
    ASSERT_EQ(value, i & 0xFF) << i;
    ASSERT_EQ(WISPDIOQDIOLock(b, (i >> 1) & 0x1E), 0);
    ASSERT_EQ(WISPDIOQRegisterRead(b, 0, 7, &value), 0);
    ASSERT_EQ(value, 0x80u | ((i >> 1) & 0x1E)) << i; // sub-page 2 as the arm left it
  }
  for (int i = 0; i < 200 && g_calls.load() == 0; ++i)
    brdSleep(1);
  EXPECT_GE(g_calls.load(), 1);
  EXPECT_LE(g_calls.load(), edges);
  ASSERT_EQ(WISPDIOQDigitalInterruptCancel(b), 0);
  int after = g_calls.load();
  ASSERT_EQ(WISPDIOQDIOOutputBit(b, 0, 0, 0), 0);
  ASSERT_EQ(WISPDIOQDIOOutputBit(b, 0, 0, 1), 0);
  for (int i = 0; i < 20; ++i)
    brdSleep(1);
  EXPECT_EQ(g_calls.load(), after);
  EXPECT_EQ(WISPDIOQFreeBoard(params.Handle), 0);
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  unsetenv("BRDLIB_SIM_CLOCK");
  std::remove(path.c_str());
}

} // namespace
