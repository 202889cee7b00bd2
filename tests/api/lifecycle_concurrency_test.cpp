// lifecycle_concurrency_test.cpp - brdFree while an interrupt-driven acquisition runs on
// the machine brdInit made from the environment: the service and event threads are
// stopped before that machine goes, round after round.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

TEST(LifecycleConcurrency, CloseDuringAnAcquisitionStopsItsThreadsFirst) {
  std::string path = brdtest::use_machine_file("lifecycle_conc", "KORMANI 0x300 irq=5 ain0=1\n");
  std::vector<uint16_t> buffer(512);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    g_calls = 0;
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    BRDHANDLE handle = 0;
    ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0);
    BRDUSERINTFUNC f{count_call, 1, 0};
    ASSERT_EQ(brdSetUserInterruptFunctionType(handle, &f, 1), 0);
    BRDINTXFER x{};
    x.NumConversions = static_cast<uint32_t>(buffer.size());
    x.ConversionRate = 20000.0f;
    x.Cycle = 1; // runs until brdFree
    x.InternalClock = 1;
    x.FifoEnable = 1;
    x.FifoDepth = 128;
    x.DumpThreshold = 128;
    x.SampleBuffer = buffer.data();
    ASSERT_EQ(brdADScanInt(handle, &x), 0);
    for (int polls = 0; polls < 2000 && g_calls.load() < 2; ++polls) // 128 samples: 6.4 ms
      brdSleep(1);
    EXPECT_GE(g_calls.load(), 2);
    EXPECT_EQ(brdFree(), 0);
  }
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

} // namespace
