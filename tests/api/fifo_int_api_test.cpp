// fifo_int_api_test.cpp - interrupt-driven acquisition on a KORMANI of the machine file,
// through the C API only and on the wall clock, as the demo and tools run it: the
// pacer's scans arrive block by block in channel order, the callback runs once per
// threshold, and brdGetStatus reports and finally stops the operation.
#include "brdlib.h"
#include "support/api_board.h"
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

class FifoIntApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file(
        "fifo_int", "KORMANI 0x300 irq=5 rev=96 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625\n");
    ASSERT_NO_FATAL_FAILURE(brdtest::open_board(BRD_KORMANI, 0x300, 5, 1, &handle_)); // +-10 V
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
};

TEST_F(FifoIntApi, PacedScanFillsTheBufferOnTheWallClock) {
  g_calls = 0;
  BRDUSERINTFUNC f{count_call, 1, 0};
  ASSERT_EQ(brdSetUserInterruptFunctionType(handle_, &f, 1), 0);
  std::vector<uint16_t> buffer(1024 + 64, 0xDEAD);
  BRDINTXFER x{};
  x.NumConversions = 1024; // 256 scans of channels 0-3 at 2 kHz: 128 ms
  x.ConversionRate = 2000.0f;
  x.InternalClock = 1;
  x.HighChannel = 3;
  x.FifoEnable = 1;
  x.FifoDepth = 256;
  x.DumpThreshold = 256;
  x.SampleBuffer = buffer.data();
  ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 2000.0f);

  BRDOPSTATUS status{};
  for (int polls = 0; polls < 2000; ++polls) { // 10 s at most; 128 ms expected
    brdSleep(5);
    ASSERT_EQ(brdGetStatus(handle_, &status), 0);
    if (!(status.OpTypes & 1)) break;
  }
  EXPECT_EQ(status.OpTypes, 0u);
  EXPECT_EQ(status.TotalTransfers, 1024u);
  EXPECT_EQ(status.Overflows, 0u);
  EXPECT_EQ(g_calls.load(), 4);
  // +-10 V codes of 1.25, -2.5, 5 and -0.625 V, channel after channel.
  const uint16_t codes[4] = {4096, 0xE000, 16384, 0xF800};
  for (size_t i = 0; i < 1024; ++i)
    ASSERT_EQ(buffer[i], codes[i % 4]) << i;
  for (size_t i = 1024; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], 0xDEAD) << i;
}

} // namespace
