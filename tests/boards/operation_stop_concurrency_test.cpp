// operation_stop_concurrency_test.cpp - an A/D acquisition stopped while its callback
// holds up the event thread and blocks of it queue up behind: once the stop returns
// nothing more is written to its buffer, though another operation keeps the board's
// interrupts active; an acquisition started right after a cancel, a cancel of every
// type or a free and new initialisation of the board gets exactly its own samples,
// counts and notification; a callback that cancels its own operation does not wait for
// itself.
//
// The model's conversion record stands for what the hardware converted.
#include "kormani_threads.h"

#include "hw/event_marks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kSentinel = 0xDEAD;

struct Script {
  BRDHANDLE handle = 0xFFFF;
  std::atomic<bool> holding{false}; // the first notification holds up the event thread
  std::atomic<bool> proceed{false}; // the test lets it go
  std::atomic<bool> stopped{false}; // the callback cancelled its own operation
  std::atomic<int> cancel_rc{-1};
  std::atomic<int> calls{0}; // of the callback counting
};
Script *g = nullptr;

// The first notification waits until the test lets it go or a stop waits for it.
void hold_up(void *) {
  Script &s = *g;
  if (s.holding.exchange(true)) return;
  while (!s.proceed.load() && brd::MarkedBoardWaiters() == 0)
    std::this_thread::yield();
}

void cancel_own(void *) {
  Script &s = *g;
  if (s.stopped.load()) return;
  s.cancel_rc = brdCancelOpType(s.handle, 1); // must not wait for this very callback
  s.stopped = true;
}

void count(void *) {
  ++g->calls;
}

// True when `buffer` is conversions k, k+1, ... of `made` for a channel-0 conversion k
// at `from` or later.
bool holds_run(const std::vector<sim::FifoBoard::Conversion> &made, size_t from,
               const std::vector<uint16_t> &buffer) {
  for (size_t k = from; k + buffer.size() <= made.size(); ++k) {
    if (made[k].channel != 0) continue;
    size_t i = 0;
    while (i < buffer.size() && made[k + i].word == buffer[i])
      ++i;
    if (i == buffer.size()) return true;
  }
  return false;
}

class OperationStop : public brdtest::KormaniThreads {
protected:
  void SetUp() override {
    KormaniThreads::SetUp();
    script_ = std::make_unique<Script>();
    g = script_.get();
    model_ = &model(0x300, 5);
    g->handle = init(0x300, 5);
  }
  void TearDown() override {
    g->proceed = true;
    KormaniThreads::TearDown();
    g = nullptr;
  }

  // A continuous scan into `buffer` notifying `func` at every block; returns once the
  // first notification has come and 300 ms more of blocks (about six) have queued up
  // behind it.
  void acquire_and_queue(std::vector<uint16_t> &buffer, BRDUSERFUNC func) {
    callback(g->handle, func, 1, 1);
    BRDINTXFER x = scan(buffer.data(), static_cast<uint32_t>(buffer.size()), 512, true);
    ASSERT_EQ(brdADScanInt(g->handle, &x), 0);
    ASSERT_TRUE(sleep_until([] { return g->holding.load() || g->stopped.load(); }));
    brdSleep(300);
  }
  // Runs until brdGetStatus no longer reports type 1; that status in `*last`.
  bool run_until_stopped(BRDOPSTATUS *last) {
    for (int t = 0; t < 3000; t += 5) {
      run_ms(5);
      if (brdGetStatus(g->handle, last) != 0) return false;
      if (!(last->OpTypes & 1)) return true;
    }
    return false;
  }

  std::unique_ptr<Script> script_;
  sim::FifoBoard *model_ = nullptr;
};

TEST_F(OperationStop, NothingIsWrittenToTheBufferOnceTheCancelReturns) {
  Script &s = *g;
  BRDUSERINT timer{};
  timer.ClockSource = 1; // counter 0 on its 10 MHz clock: type 16 keeps the board active
  timer.Rate = 1000.0f;
  ASSERT_EQ(brdUserInt(s.handle, &timer, count), 0);
  uint32_t type = timer.IntType; // a packed field
  ASSERT_EQ(type, 16u);
  std::vector<uint16_t> buffer(8192);
  acquire_and_queue(buffer, hold_up);
  // Held up in the callback, the event thread writes nothing now; the caller may as
  // well free the buffer once the cancel has returned.
  std::fill(buffer.begin(), buffer.end(), kSentinel);
  EXPECT_EQ(brdCancelOpType(s.handle, 1), 0);
  s.proceed = true;
  int timer_calls = s.calls.load();
  run_ms(100);
  EXPECT_GT(s.calls.load(), timer_calls); // the user interrupt is handled on
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kSentinel), 8192);
  BRDOPSTATUS status{};
  EXPECT_EQ(brdGetStatus(s.handle, &status), 0);
  EXPECT_EQ(status.OpTypes, 16u);
}

enum class Stop { CancelType, CancelOp, FreeAndInitAgain, OwnCallback };

class StartAfterStop : public OperationStop, public ::testing::WithParamInterface<Stop> {};

TEST_P(StartAfterStop, GetsOnlyItsOwnSamplesCountsAndNotification) {
  Script &s = *g;
  model_->record_conversions(true);
  std::vector<uint16_t> old_buffer(8192);
  acquire_and_queue(old_buffer, GetParam() == Stop::OwnCallback ? cancel_own : hold_up);
  size_t before = model_->conversions().size(); // what the stopped run may have had
  switch (GetParam()) {
  case Stop::CancelType:
    EXPECT_EQ(brdCancelOpType(s.handle, 1), 0);
    break;
  case Stop::CancelOp:
    EXPECT_EQ(brdCancelOp(s.handle), 0);
    break;
  case Stop::FreeAndInitAgain:
    EXPECT_EQ(brdFreeBoard(s.handle), 0);
    EXPECT_EQ(init(0x300, 5), s.handle);
    break;
  case Stop::OwnCallback:
    EXPECT_EQ(s.cancel_rc.load(), 0);
    break;
  }

  callback(s.handle, count, 1, 1);
  std::vector<uint16_t> buffer(4096, kSentinel);
  BRDINTXFER x = scan(buffer.data(), 4096, 0, false); // one notification, at the end
  ASSERT_EQ(brdADScanInt(s.handle, &x), 0);
  s.proceed = true;
  BRDOPSTATUS last{};
  ASSERT_TRUE(run_until_stopped(&last));
  EXPECT_EQ(last.TotalTransfers, 4096u);
  EXPECT_EQ(s.calls.load(), 1);

  // The buffer holds 4096 conversions in a row, from a channel-0 conversion made after
  // the stop on.
  EXPECT_TRUE(holds_run(model_->conversions(), before, buffer));
}

std::string stop_name(const ::testing::TestParamInfo<Stop> &info) {
  static const char *const kNames[] = {"CancelType", "CancelOp", "FreeAndInitAgain", "OwnCallback"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryStop, StartAfterStop,
                         ::testing::Values(Stop::CancelType, Stop::CancelOp, Stop::FreeAndInitAgain,
                                           Stop::OwnCallback),
                         stop_name);

} // namespace
