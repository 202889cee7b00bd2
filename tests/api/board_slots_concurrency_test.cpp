// board_slots_concurrency_test.cpp - sixteen threads initialising, using and freeing
// raw boards at once through the shared library: no handle is ever held by two
// threads at the same time, and every slot is free at the end.
#include "brdlib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kThreads = 16;
constexpr int kRounds = 150;
constexpr uint32_t kNobody = 0xFFFFFFFF;

class BoardSlotsThreads : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("BRDLIB_PLATFORM", "sim", 1);
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_TRACE");
  }
  void TearDown() override { brdFree(); }
};

TEST_F(BoardSlotsThreads, SixteenThreadsNeverShareAHandleAndLeaveEverySlotFree) {
  ASSERT_EQ(brdInit(0x0700), 0);
  std::atomic<uint32_t> holder[16];
  for (auto &h : holder)
    h = kNobody;
  std::atomic<int> shared{0}, failed{0}, out_of_range{0};

  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      BRDINITPARAMS block;
      std::memset(&block, 0, sizeof block);
      block.BaseAddress = static_cast<uint16_t>(0x200 + 0x10 * t);
      block.RangeLength = 16;
      for (int round = 0; round < kRounds; ++round) {
        BRDHANDLE handle = 0xFFFF;
        if (brdInitBoard(127, &block, &handle) != 0) {
          ++failed;
          continue;
        }
        if (handle >= 16) {
          ++out_of_range;
          continue;
        }
        uint32_t nobody = kNobody;
        if (!holder[handle].compare_exchange_strong(nobody, t)) ++shared;
        // A command under the board's lock while the others take and free slots.
        BRDUSERINTFUNC clear{nullptr, 0, 8};
        if (brdSetUserInterruptFunctionType(handle, &clear, 8) != 0) ++failed;
        // Given up before the free: from then on another thread may get the slot.
        holder[handle] = kNobody;
        if (brdFreeBoard(handle) != 0) ++failed;
      }
    });
  }
  for (auto &th : threads)
    th.join();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(out_of_range.load(), 0);

  // Every slot is free: sixteen boards get the handles 0 to 15 in order, a 17th none.
  BRDINITPARAMS block;
  std::memset(&block, 0, sizeof block);
  block.BaseAddress = 0x300;
  block.RangeLength = 4;
  for (BRDHANDLE expected = 0; expected < 16; ++expected) {
    BRDHANDLE handle = 0xFFFF;
    ASSERT_EQ(brdInitBoard(127, &block, &handle), 0);
    EXPECT_EQ(handle, expected);
  }
  BRDHANDLE handle = 0xFFFF;
  EXPECT_EQ(brdInitBoard(127, &block, &handle), 15);
  EXPECT_EQ(brdFree(), 0);
}

} // namespace
