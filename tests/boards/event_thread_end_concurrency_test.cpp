// event_thread_end_concurrency_test.cpp - the library closed, or a board freed, while a
// continuous acquisition's callback runs on the event thread: the close lets the
// callback finish with every board still there before it releases any; a callback
// cannot close the library (it is refused at once, also while another thread closes);
// a callback that queries its board while another thread frees it finds it whole or
// gone, never half released.
#include "kormani_threads.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using brdtest::eventually;

constexpr const char *kCloseRefused = "CANNOT CLOSE THE LIBRARY FROM A USER INTERRUPT FUNCTION";

// What the callbacks of one test see and do; they are plain functions.
struct Script {
  BRDHANDLE a = 0xFFFF; // the board whose acquisition calls back
  BRDHANDLE b = 0xFFFF; // another board
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};  // the callback under test has begun
  std::atomic<bool> closing{false}; // the main thread is about to close or free
  std::atomic<bool> done{false};    // the callback under test has ended
  std::atomic<int> failures{0};
  std::atomic<int> opened{-1};  // brdInitBoard in the callback
  std::atomic<int> free_rc{-1}; // brdFree in the callback
  std::atomic<int> init_rc{-1}; // brdInit in the callback
  std::atomic<int> last_code{-1};
  char last_text[128] = {}; // read once the callback is done
};
Script *g = nullptr;

void wait_for_close() {
  while (!g->closing.load())
    std::this_thread::yield();
}

// Its second call, once the close has begun, goes on using both boards and opens a
// third: all of it while the close waits.
void use_boards_during_close(void *) {
  Script &s = *g;
  if (++s.calls != 2) return;
  s.inside = true;
  wait_for_close();
  for (int i = 0; i < 300; ++i) {
    int16_t sample;
    BRDOPSTATUS status{};
    if (brdADSample(s.b, &sample) != 0) ++s.failures;
    if (brdGetStatus(s.a, &status) != 0 || status.OpTypes != 1) ++s.failures;
  }
  BRDINITPARAMS params{};
  params.BaseAddress = 0x340;
  params.IntLevel = 10;
  BRDHANDLE handle;
  s.opened = brdInitBoard(BRD_KORMANI, &params, &handle);
  s.done = true;
}

void close_and_open() {
  Script &s = *g;
  s.free_rc = brdFree();
  BRDLASTERROR last{};
  brdGetLastError(&last);
  s.last_code = last.Code;
  std::strncpy(s.last_text, last.Text, sizeof s.last_text - 1);
  s.init_rc = brdInit(0x0700);
}

void close_from_callback(void *) {
  if (++g->calls == 2) close_and_open();
}

// The same while the main thread's close waits for this callback: neither export may
// wait for the close.
void close_during_close(void *) {
  Script &s = *g;
  if (++s.calls != 2) return;
  s.inside = true;
  wait_for_close();
  for (int i = 0; i < 2000; ++i)
    std::this_thread::yield(); // the close is waiting for this thread by now
  close_and_open();
  s.done = true;
}

// Queries its own board until it is gone: every answer before is a whole status, and
// once gone it stays gone.
void query_while_freed(void *) {
  Script &s = *g;
  if (++s.calls != 2) return;
  s.inside = true;
  bool gone = false;
  for (int i = 0; i < 1000000 && !gone; ++i) {
    BRDOPSTATUS status{};
    BRDERROR rc = brdGetStatus(s.a, &status);
    gone = rc == 14;
    if (!gone && (rc != 0 || status.OpTypes != 1)) ++s.failures;
  }
  s.opened = gone ? 14 : 0;
  s.done = true;
}

class EventThreadEnd : public brdtest::KormaniThreads {
protected:
  void SetUp() override {
    KormaniThreads::SetUp();
    script_ = std::make_unique<Script>();
    g = script_.get();
    g->a = board(0x300, 5);
    g->b = board(0x320, 7);
    model(0x340, 10); // not initialised yet
  }
  void TearDown() override {
    KormaniThreads::TearDown();
    g = nullptr;
  }

  // A's continuous scan, which calls `func` at every 512-sample block.
  void acquire(BRDUSERFUNC func) {
    callback(g->a, func, 1, 1);
    BRDINTXFER x = scan(buffer_.data(), static_cast<uint32_t>(buffer_.size()), 512, true);
    ASSERT_EQ(brdADScanInt(g->a, &x), 0);
  }

  void expect_nothing_left() {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      EXPECT_FALSE(brd::slot_in_use(brd::board_info(h))) << h;
      EXPECT_EQ(brd::board_info(h)->DriverContext, nullptr) << h;
    }
    EXPECT_EQ(platform().card_count(), 0u);
  }

  std::unique_ptr<Script> script_;
  std::vector<uint16_t> buffer_ = std::vector<uint16_t>(4096);
};

TEST_F(EventThreadEnd, CloseLetsTheCallbackFinishWithEveryBoardStillThere) {
  Script &s = *g;
  acquire(use_boards_during_close);
  ASSERT_TRUE(sleep_until([&s] { return s.inside.load(); }));
  s.closing = true;
  EXPECT_EQ(brdFree(), 0);
  EXPECT_TRUE(s.done.load());
  EXPECT_EQ(s.failures.load(), 0);
  EXPECT_EQ(s.opened.load(), 0);
  expect_nothing_left(); // the board the callback opened was freed as well
}

TEST_F(EventThreadEnd, ACallbackCannotCloseTheLibraryAndTheAcquisitionGoesOn) {
  Script &s = *g;
  acquire(close_from_callback);
  ASSERT_TRUE(sleep_until([&s] { return s.calls.load() >= 4; }));
  caught_up();
  EXPECT_EQ(s.free_rc.load(), 2);
  EXPECT_EQ(s.last_code.load(), 2);
  EXPECT_STREQ(s.last_text, kCloseRefused);
  EXPECT_EQ(s.init_rc.load(), 2); // the library is open
  BRDOPSTATUS status{};
  EXPECT_EQ(brdGetStatus(s.a, &status), 0);
  EXPECT_EQ(status.OpTypes, 1u);
  EXPECT_EQ(brdFree(), 0);
  expect_nothing_left();
}

TEST_F(EventThreadEnd, ACallbackClosingWhileAnotherThreadClosesIsRefusedAtOnce) {
  Script &s = *g;
  acquire(close_during_close);
  ASSERT_TRUE(sleep_until([&s] { return s.inside.load(); }));
  s.closing = true;
  EXPECT_EQ(brdFree(), 0);
  EXPECT_TRUE(s.done.load());
  EXPECT_EQ(s.free_rc.load(), 2);
  EXPECT_STREQ(s.last_text, kCloseRefused);
  EXPECT_EQ(s.init_rc.load(), 2);
  expect_nothing_left();
}

TEST_F(EventThreadEnd, ACallbackQueryingItsBoardWhileItIsFreedFindsItWholeOrGone) {
  Script &s = *g;
  acquire(query_while_freed);
  ASSERT_TRUE(sleep_until([&s] { return s.inside.load(); }));
  EXPECT_EQ(brdFreeBoard(s.a), 0);
  EXPECT_TRUE(s.done.load()); // the free returned after the board's callback
  EXPECT_EQ(s.opened.load(), 14);
  EXPECT_EQ(s.failures.load(), 0);
  EXPECT_EQ(brdFreeBoard(s.a), 14);
}

} // namespace
