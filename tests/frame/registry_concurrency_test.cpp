// registry_concurrency_test.cpp - slot allocation from several threads: a slot is
// never given twice, not even when a failed initialisation on another thread names
// in its block the slot an initialisation is still filling.
#include "core/errors.h"
#include "core/registry.h"
#include "frame/dispatcher.h"
#include "frame/routers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kFillingType = 12; // routed types; their routers are replaced
constexpr uint8_t kFailingType = 20;

std::latch *g_reserved = nullptr;
std::latch *g_go = nullptr;

// Takes a slot, then waits before it finishes the board, as a slow initialisation.
BRDERROR slow_init(uint16_t, uint16_t, void *record) {
  auto *block = static_cast<BRDINITPARAMS *>(record);
  uint16_t slot = brd::allocate_slot();
  if (slot == brd::kNoSlot) return brd::set_error(15, "MAXIMUM NUMBER OF BOARDS REACHED");
  block->Handle = slot;
  g_reserved->count_down();
  g_go->wait();
  brd::mark_in_use(brd::board_info(slot));
  return 0;
}

// Fails before it takes a slot, as a check of the block does.
BRDERROR early_failure(uint16_t, uint16_t, void *) {
  return brd::set_error(5, "INVALID BASE ADDRESS");
}

class RegistryThreads : public ::testing::Test {
protected:
  void SetUp() override { brd::clear_registry(); }
  void TearDown() override {
    brd::set_router(kFillingType, nullptr);
    brd::set_router(kFailingType, nullptr);
    brd::clear_registry();
  }
};

TEST_F(RegistryThreads, AFailedInitNamingASlotBeingFilledLeavesItReserved) {
  std::latch reserved(1), go(1);
  g_reserved = &reserved;
  g_go = &go;
  brd::set_router(kFillingType, slow_init);
  brd::set_router(kFailingType, early_failure);
  BRDINITPARAMS filling{};
  filling.BoardType = kFillingType;
  BRDERROR filling_rc = 0xFF;
  std::thread slow([&] { filling_rc = brd::Dispatch(0, BRDCMD_INITBOARD, &filling); });
  reserved.wait();
  const uint16_t filling_slot = filling.Handle; // packed: compared as a copy
  ASSERT_EQ(filling_slot, 0);

  BRDINITPARAMS stale{};
  stale.BoardType = kFailingType;
  stale.Handle = 0; // what an earlier initialisation left in this caller's block
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &stale), 5);
  EXPECT_EQ(brd::board_info(0)->Reserved, 1);
  EXPECT_EQ(brd::allocate_slot(), 1); // slot 0 is still the other thread's

  go.count_down();
  slow.join();
  EXPECT_EQ(filling_rc, 0);
  EXPECT_EQ(brd::board_info(0)->InUse, 1);
  EXPECT_EQ(brd::board_info(0)->Reserved, 0); // its own initialisation ended it
}

TEST_F(RegistryThreads, SixteenThreadsAllocatingAtOnceGetSixteenDifferentSlots) {
  constexpr int kThreads = 16;
  std::atomic<int> taken[brd::kMaxBoards] = {};
  std::atomic<int> none{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      uint16_t slot = brd::allocate_slot();
      if (slot == brd::kNoSlot)
        ++none;
      else
        ++taken[slot];
    });
  }
  for (auto &th : threads)
    th.join();
  EXPECT_EQ(none.load(), 0);
  for (int slot = 0; slot < brd::kMaxBoards; ++slot)
    EXPECT_EQ(taken[slot].load(), 1) << slot;
  EXPECT_EQ(brd::allocate_slot(), brd::kNoSlot);
}

} // namespace
