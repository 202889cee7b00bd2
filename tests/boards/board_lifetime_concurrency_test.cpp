// board_lifetime_concurrency_test.cpp - a raw board's user interrupt with the real
// service and event threads, freed or removed while its interrupt work runs: hooks
// never run beside a command on the board nor after its free, a free returns only once
// the board's callback under way has, a board-removed event waits for the command that
// holds the lock, and nothing of the board is left behind.
#include "brdlib.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/shared_queue.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr uint8_t kIrq = 7;
constexpr uint32_t kUserType = 8;

// Polls until `done` holds; the bound only guards against a hang.
template <typename F> bool eventually(F done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// What the hooks and callbacks of one test see; they are plain functions.
struct State {
  BRDHANDLE handle = 0xFFFF;
  brd::SimPlatform *platform = nullptr;
  std::thread::id app;
  std::atomic<int> callbacks{0};
  std::atomic<bool> free_started{false};
  std::atomic<bool> freed{false};
  std::atomic<int> unexpected{0}; // export results other than 0 and 14
  std::atomic<int> event_hooks{0};
  std::atomic<int> app_hooks{0};
  std::atomic<int> hooks_after_free{0};
  std::atomic<bool> inside{false};
  std::atomic<int> overlaps{0};
  int plain = 0; // touched by hooks only: the board lock must order every access
  std::thread waiter;
  std::atomic<bool> waiter_started{false};
  std::atomic<int> waiter_result{-1};
};
State *g_state = nullptr;

void note_hook() {
  State &s = *g_state;
  if (s.freed.load(std::memory_order_acquire)) ++s.hooks_after_free;
  ++(std::this_thread::get_id() == s.app ? s.app_hooks : s.event_hooks);
}

BRDERROR counting_hook(BoardInfo *, uint32_t) {
  note_hook();
  return 0;
}

// Stays a while, so that an unlocked hook elsewhere would overlap it.
BRDERROR exclusive_hook(BoardInfo *, uint32_t) {
  State &s = *g_state;
  if (s.inside.exchange(true)) ++s.overlaps;
  ++s.plain;
  for (int i = 0; i < 50; ++i)
    std::this_thread::yield();
  s.inside = false;
  note_hook();
  return 0;
}

void no_callback(void *) {}

// The callback calls an export on its own board; one of them is still running when
// the free begins.
void call_the_board(void *) {
  State &s = *g_state;
  if (++s.callbacks == 5) {
    while (!s.free_started.load())
      std::this_thread::yield();
  }
  BRDUSERINTFUNC f{&call_the_board, 2, kUserType};
  BRDERROR rc = brdSetUserInterruptFunctionType(s.handle, &f, kUserType);
  if (rc != 0 && rc != 14) ++s.unexpected;
}

// Waits, on the event thread, for another thread's free to release this very board:
// that release can only happen if the event thread holds no board lock during the
// callback. The free itself returns only once the callback has: a while after the
// release the callback looks whether it did already.
void wait_for_the_release(void *) {
  State &s = *g_state;
  if (++s.callbacks != 1) return;
  while (brd::slot_in_use(brd::board_info(s.handle)))
    std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) {
    if (s.freed.load(std::memory_order_acquire)) ++s.unexpected;
    std::this_thread::yield();
  }
  BRDUSERINTFUNC f{&wait_for_the_release, 2, kUserType};
  s.waiter_result = brdSetUserInterruptFunctionType(s.handle, &f, kUserType);
}

// Runs inside a command, under the board lock: the board is removed meanwhile, and a
// second thread tries to take the lock.
BRDERROR hold_while_removed(BoardInfo *, uint32_t) {
  State &s = *g_state;
  brd::service::Service &service = *s.platform->service();
  service.inject_event(s.handle, 0, brd::kEventBoardRemoved);
  // Once the queue is empty the event thread has the event and waits for this lock.
  brd::QueueHeader *queue = service.event_queue();
  eventually([queue] { return brd::filled_of(queue).load() == 0; });
  s.waiter = std::thread([&s] {
    s.waiter_started = true;
    BRDUSERINTFUNC clear{nullptr, 0, kUserType};
    s.waiter_result = brdSetUserInterruptFunctionType(s.handle, &clear, kUserType);
  });
  eventually([&s] { return s.waiter_started.load(); });
  for (int i = 0; i < 1000; ++i)
    std::this_thread::yield();
  note_hook();
  return 0;
}

class BoardLifetimeThreads : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp(); // a real service thread and a real event thread
    state_ = std::make_unique<State>();
    g_state = state_.get();
    state_->platform = &platform();
    state_->app = std::this_thread::get_id();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0);
    BRDINITPARAMS block;
    std::memset(&block, 0, sizeof block);
    block.BaseAddress = 0x2A0;
    block.IntLevel = kIrq;
    block.RangeLength = 4;
    ASSERT_EQ(brdInitBoard(127, &block, &state_->handle), 0);
    board_ = brd::board_info(state_->handle);
  }
  void TearDown() override {
    stop_driver();
    if (state_->waiter.joinable()) state_->waiter.join();
    brdFree();
    g_state = nullptr;
    SimTest::TearDown();
  }

  void hooks(brd::IntHook hook) {
    board_->IntEnableHook = hook;
    board_->IntDisableHook = hook;
  }
  void start_user_interrupt(BRDUSERFUNC callback) {
    BRDUSERINT r;
    std::memset(&r, 0, sizeof r);
    ASSERT_EQ(brdUserInt(state_->handle, &r, callback), 0);
  }
  // Another thread keeps the board busy: edges on its line (each calls the callback)
  // and the events that turn its sources off and on (each calls a hook).
  void start_driver(bool edges) {
    driver_ = std::thread([this, edges] {
      brd::service::Service &service = *platform().service();
      sim::IrqLine &line = machine().irq_line(kIrq);
      while (!stop_) {
        if (edges) line.raise();
        service.inject_event(state_->handle, 0, brd::kEventSourcesOff);
        service.inject_event(state_->handle, 0, brd::kEventSourcesOn);
        if (edges) line.lower();
        std::this_thread::yield();
      }
    });
  }
  void stop_driver() {
    stop_ = true;
    if (driver_.joinable()) driver_.join();
  }
  void settle() { brd::ConnectionEventThread()->wait_idle(); }

  void expect_released() {
    EXPECT_FALSE(brd::slot_in_use(board_));
    EXPECT_EQ(board_->Reserved, 0);
    EXPECT_EQ(board_->DriverContext, nullptr);
    EXPECT_EQ(platform().card_count(), 0u);
    EXPECT_FALSE(platform().service()->snapshot(static_cast<uint8_t>(state_->handle)).known);
    EXPECT_EQ(brdFreeBoard(state_->handle), 14);
  }

  std::unique_ptr<State> state_;
  BoardInfo *board_ = nullptr;
  std::thread driver_;
  std::atomic<bool> stop_{false};
};

TEST_F(BoardLifetimeThreads, AFreeWaitsForTheHookUnderWayAndNoHookRunsAfterIt) {
  State &s = *state_;
  hooks(&counting_hook);
  start_user_interrupt(&call_the_board);
  start_driver(true);
  ASSERT_TRUE(eventually([&s] { return s.callbacks.load() >= 5 && s.event_hooks.load() > 0; }));
  s.free_started = true; // the fifth callback goes on into its export now
  EXPECT_EQ(brdFreeBoard(s.handle), 0);
  s.freed.store(true, std::memory_order_release);
  stop_driver();
  settle();
  EXPECT_EQ(s.hooks_after_free.load(), 0);
  EXPECT_EQ(s.unexpected.load(), 0);
  expect_released();
}

TEST_F(BoardLifetimeThreads, ACallbackCanWaitForTheReleaseOfItsOwnBoardOnAnotherThread) {
  State &s = *state_;
  start_user_interrupt(&wait_for_the_release);
  machine().irq_line(kIrq).raise();
  ASSERT_TRUE(eventually([&s] { return s.callbacks.load() == 1; }));
  EXPECT_EQ(brdFreeBoard(s.handle), 0);
  s.freed.store(true, std::memory_order_release);
  // The callback is over: it found the board gone and never saw the free return.
  EXPECT_EQ(s.waiter_result.load(), 14);
  EXPECT_EQ(s.unexpected.load(), 0);
  machine().irq_line(kIrq).lower();
  settle();
  expect_released();
}

TEST_F(BoardLifetimeThreads, ABoardRemovedUnderACommandIsReleasedWhenTheCommandEnds) {
  State &s = *state_;
  hooks(&hold_while_removed);
  start_user_interrupt(&no_callback);
  // The cancel disarms the source with the hook, under the board lock.
  EXPECT_EQ(brdCancelOpType(s.handle, kUserType), 0);
  EXPECT_EQ(s.app_hooks.load(), 1);
  s.waiter.join();
  // The waiter ran before the release (0) or found the board gone (14).
  int rc = s.waiter_result.load();
  EXPECT_TRUE(rc == 0 || rc == 14) << rc;
  settle();
  expect_released();
}

TEST_F(BoardLifetimeThreads, HooksOnTheEventThreadNeverRunBesideACommandOnTheBoard) {
  State &s = *state_;
  hooks(&exclusive_hook);
  start_driver(false);
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    start_user_interrupt(&no_callback);
    // The event thread's hooks run for the started source before it is cancelled.
    int seen = s.event_hooks.load();
    ASSERT_TRUE(eventually([&] { return s.event_hooks.load() > seen; }));
    ASSERT_EQ(brdCancelOpType(s.handle, kUserType), 0); // its hook runs on this thread
  }
  stop_driver();
  settle();
  EXPECT_EQ(s.overlaps.load(), 0);
  EXPECT_EQ(s.app_hooks.load(), kRounds);
  EXPECT_GE(s.event_hooks.load(), kRounds);
}

} // namespace
