// raw_user_interrupt_test.cpp - a raw board's user interrupt end to end on the
// simulated machine, step by step: the line rises, the service posts the event, the
// event thread calls the callback; cancel stops it. Also init and release of the board.
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/driver_fixture.h"
#include "hw/event_thread.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint8_t kIrq = 5;
int g_calls = 0;
void count_call(void *argument) {
  EXPECT_EQ(argument, nullptr);
  ++g_calls;
}

class RawUserInterrupt : public brdtest::DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp(); // no threads: the test delivers interrupts and runs events
    g_calls = 0;
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << brd::last_error_text();
    BRDINITPARAMS block;
    std::memset(&block, 0, sizeof block);
    block.BaseAddress = 0x280;
    block.IntLevel = kIrq;
    block.RangeLength = 8;
    ASSERT_EQ(brdInitBoard(127, &block, &handle_), 0) << brd::last_error_text();
  }
  void TearDown() override {
    brdFree();
    DriverTest::TearDown();
  }

  // One pulse of the board's line, with every interrupt and event it causes handled.
  void pulse() {
    machine().irq_line(kIrq).raise();
    settle();
    machine().irq_line(kIrq).lower();
    settle();
  }
  BoardInfo *board() { return brd::board_info(handle_); }

  BRDHANDLE handle_ = 0xFFFF;
};

TEST_F(RawUserInterrupt, InitCopiesTheBlockAndRegistersTheRangeAsGiven) {
  BoardInfo *b = board();
  EXPECT_EQ(handle_, 0);
  EXPECT_EQ(b->InUse, 1);
  EXPECT_EQ(b->Reserved, 0);
  EXPECT_EQ(b->Config.BoardType, 127);
  EXPECT_EQ(int(b->Config.BaseAddress), 0x280);
  EXPECT_EQ(int(b->Config.RangeLength), 8);
  EXPECT_EQ(b->IntActive, 0);
  ASSERT_NE(b->DriverContext, nullptr);
  ASSERT_EQ(platform().card_count(), 1u);
  EXPECT_EQ(platform().enabled_interrupts().size(), 1u);
}

TEST_F(RawUserInterrupt, CallbackRunsOncePerInterruptUntilCancelled) {
  BRDUSERINT r;
  std::memset(&r, 0, sizeof r);
  ASSERT_EQ(brdUserInt(handle_, &r, count_call), 0) << brd::last_error_text();
  EXPECT_EQ(uint32_t{r.IntType}, 8u);
  EXPECT_EQ(board()->ActiveInts, 8u);
  EXPECT_EQ(board()->IntActive, 1);
  EXPECT_EQ(board()->IntOperation[3].UserMode, 2);

  pulse();
  EXPECT_EQ(g_calls, 1);
  machine().irq_line(kIrq).raise();
  settle();
  settle(); // a line held high is heard once
  EXPECT_EQ(g_calls, 2);
  machine().irq_line(kIrq).lower();
  pulse();
  EXPECT_EQ(g_calls, 3);

  BRDOPSTATUS status{};
  ASSERT_EQ(brdGetStatus(handle_, &status), 4); // the raw board has no status command
  BRDUSERINTFUNC clear{nullptr, 0, 8};
  EXPECT_EQ(brdSetUserInterruptFunctionType(handle_, &clear, 8), 5);
  EXPECT_STREQ(brd::last_error_text(), "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING");

  ASSERT_EQ(brdCancelOpType(handle_, 8), 0) << brd::last_error_text();
  EXPECT_EQ(board()->ActiveInts, 0u);
  pulse();
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(brdCancelOpType(handle_, 8), 7);
  EXPECT_EQ(brdClearUserInterruptFunctionType(handle_, 8), 0);
}

TEST_F(RawUserInterrupt, NullCallbackIsRefusedAfterTheBoardIsMarkedActive) {
  BRDUSERINT r;
  std::memset(&r, 0, sizeof r);
  EXPECT_EQ(brdUserInt(handle_, &r, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS");
  EXPECT_EQ(uint32_t{r.IntType}, 8u);
  EXPECT_EQ(board()->IntActive, 1); // the work already done stays
  pulse();
  EXPECT_EQ(g_calls, 0);
}

TEST_F(RawUserInterrupt, ReleaseWhileRunningFreesTheSlotAndSilencesTheLine) {
  BRDUSERINT r;
  std::memset(&r, 0, sizeof r);
  ASSERT_EQ(brdUserInt(handle_, &r, count_call), 0);
  ASSERT_EQ(brdFreeBoard(handle_), 0) << brd::last_error_text();
  EXPECT_EQ(board()->InUse, 0);
  EXPECT_EQ(board()->DriverContext, nullptr);
  EXPECT_EQ(platform().card_count(), 0u);
  pulse();
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(brdFreeBoard(handle_), 14);
}

TEST_F(RawUserInterrupt, ReleaseThatFailsKeepsTheBoard) {
  platform().faults().int_disable_refused = true;
  EXPECT_EQ(brdFreeBoard(handle_), 2);
  EXPECT_STREQ(brd::last_error_text(), "WD_IntDisable FAILED");
  EXPECT_EQ(board()->InUse, 1);
  EXPECT_NE(board()->DriverContext, nullptr);
  platform().faults().int_disable_refused = false;
  EXPECT_EQ(brdFreeBoard(handle_), 0);
}

} // namespace
