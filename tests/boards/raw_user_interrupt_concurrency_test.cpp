// raw_user_interrupt_concurrency_test.cpp - a raw board's user interrupt with the real
// threads: the service thread hears the line, the event thread calls the callback
// while the application thread waits; the third callback cancels the interrupt.
#include "brdlib.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

constexpr uint8_t kIrq = 7;

std::mutex g_mutex;
std::condition_variable g_called;
int g_calls = 0;
BRDHANDLE g_handle = 0xFFFF;
BRDERROR g_cancel = 0xFF;

// The callback runs on the event thread. The cancel is made here, on that thread,
// because the engine's operation fields are plain fields that the event thread reads
// for every event without a lock: a cancel from another thread while an event is in
// flight would race with it.
void on_interrupt(void *) {
  std::lock_guard lock(g_mutex);
  if (++g_calls == 3) g_cancel = brdCancelOpType(g_handle, 8);
  g_called.notify_all();
}

// Waits for the callback count to reach `n`; the bound only guards against a hang.
bool wait_calls(int n) {
  std::unique_lock lock(g_mutex);
  return g_called.wait_for(lock, std::chrono::seconds(20), [n] { return g_calls >= n; });
}

class RawUserInterruptThreads : public brdtest::SimTest {};

TEST_F(RawUserInterruptThreads, EachRisingEdgeCallsTheCallbackOnTheEventThread) {
  ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0);
  BRDINITPARAMS block;
  std::memset(&block, 0, sizeof block);
  block.BaseAddress = 0x2A0;
  block.IntLevel = kIrq;
  block.RangeLength = 4;
  ASSERT_EQ(brdInitBoard(127, &block, &g_handle), 0);
  BRDUSERINT r;
  std::memset(&r, 0, sizeof r);
  ASSERT_EQ(brdUserInt(g_handle, &r, on_interrupt), 0);
  EXPECT_EQ(uint32_t{r.IntType}, 8u);

  for (int n = 1; n <= 3; ++n) {
    machine().irq_line(kIrq).raise();
    ASSERT_TRUE(wait_calls(n)) << "interrupt " << n;
    machine().irq_line(kIrq).lower();
  }
  {
    std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_cancel, 0);
  }
  EXPECT_EQ(brdFree(), 0);
}

} // namespace
