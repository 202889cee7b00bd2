// event_marks.cpp - numbering the events taken, the marks of stopped types and released
// boards, and the wait for the event thread's current event.
//
// The event thread takes no lock for any of it (its path makes no system call and waits
// for no other thread): a take runs under a sequence count, odd while it is under way,
// and a mark reads the count of events taken and the queue's filled count again until
// no take came between, so that the two add up to the events queued so far.
#include "event_marks.h"

#include "board_lock.h"
#include "driver.h"
#include "event_thread.h"
#include "service/shared_queue.h"

#include "core/board_info.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brd {
namespace {

std::atomic<uint32_t> g_sequence{0}; // written by the event thread only
std::atomic<uint64_t> g_taken{0};    // events taken since the library was loaded
// The event taken last, while the event thread handles it.
struct Current {
  std::atomic<bool> active{false};
  std::atomic<uint32_t> board{0};
  std::atomic<uint32_t> kind{0};
  std::atomic<uint32_t> type{0};
  std::atomic<uint64_t> number{0};
} g_current;

// The marks are written under the mutex, one stop at a time, and read without it: the
// event thread reads them under the board lock, which every stop holds while it marks.
std::atomic<uint64_t> g_board_mark[kMaxBoards] = {};
std::atomic<uint64_t> g_type_mark[kMaxBoards][kIntTypes] = {};

std::mutex g_mutex; // the marks' writers and the waiters
std::condition_variable g_done;
std::atomic<uint32_t> g_waiters{0};
// A waiter looks again this often: the event thread's EventDone may miss a waiter that
// counted itself a moment before, as it orders nothing to spare its path a fence.
constexpr auto kLookAgain = std::chrono::milliseconds(1);

// Boards this thread marked and has not waited for yet.
thread_local uint32_t t_marked = 0;

bool typed(uint32_t kind) {
  return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

bool stale(uint32_t board, uint32_t kind, uint32_t type, uint64_t number) {
  if (board >= kMaxBoards) return false;
  if (number < g_board_mark[board].load(std::memory_order_relaxed)) return true;
  return typed(kind) && type < kIntTypes &&
         number < g_type_mark[board][type].load(std::memory_order_relaxed);
}

// Reads `read` with no take under way meanwhile.
template <typename F> void between_takes(F read) {
  for (;;) {
    uint32_t before = g_sequence.load(std::memory_order_acquire);
    if (before & 1) {
      std::this_thread::yield();
      continue;
    }
    read(); // with acquire loads: a value of a take under way shows its odd count below
    if (g_sequence.load(std::memory_order_relaxed) == before) return;
  }
}

// One past the number of the last event queued so far.
uint64_t queued() {
  QueueHeader *queue = ConnectionEventQueue();
  uint64_t total = 0;
  between_takes([&] {
    total = g_taken.load(std::memory_order_acquire);
    if (queue) total += filled_of(queue).load(std::memory_order_acquire);
  });
  return total;
}

// The event thread is handling a stale event of one of `boards`.
bool busy_with(uint32_t boards) {
  bool active = false;
  uint32_t board = 0, kind = 0, type = 0;
  uint64_t number = 0;
  between_takes([&] {
    active = g_current.active.load(std::memory_order_acquire);
    board = g_current.board.load(std::memory_order_acquire);
    kind = g_current.kind.load(std::memory_order_acquire);
    type = g_current.type.load(std::memory_order_acquire);
    number = g_current.number.load(std::memory_order_acquire);
  });
  return active && board < kMaxBoards && (boards >> board & 1) && stale(board, kind, type, number);
}

} // namespace

// Every store after the odd count is a release (the queue's filled count changes with
// one too), so a reader that sees one of them sees the odd count as well.
bool TakeEvent(QueueHeader *queue, BRDPLUG_EVENT *event, uint64_t *number) {
  constexpr auto kRelease = std::memory_order_release;
  uint32_t sequence = g_sequence.load(std::memory_order_relaxed);
  g_sequence.store(sequence + 1, std::memory_order_relaxed);
  bool taken = take_event(queue, event);
  if (taken) {
    *number = g_taken.load(std::memory_order_relaxed);
    g_current.board.store(event->Board, kRelease);
    g_current.kind.store(event->Kind, kRelease);
    g_current.type.store(event->TypeIndex, kRelease);
    g_current.number.store(*number, kRelease);
    g_current.active.store(true, kRelease);
    g_taken.store(*number + 1, kRelease);
  }
  g_sequence.store(sequence + 2, std::memory_order_release);
  return taken;
}

void EventDone() {
  g_current.active.store(false, std::memory_order_release);
  if (g_waiters.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard lock(g_mutex);
  g_done.notify_all();
}

bool EventIsStale(const BRDPLUG_EVENT &event, uint64_t number) {
  return stale(event.Board, event.Kind, event.TypeIndex, number);
}

void MarkTypeStopped(uint16_t board, uint32_t index) {
  if (board >= kMaxBoards || index >= kIntTypes) return;
  std::lock_guard lock(g_mutex);
  g_type_mark[board][index].store(queued(), std::memory_order_relaxed);
  t_marked |= 1u << board;
}

void MarkBoardReleased(uint16_t board) {
  if (board >= kMaxBoards) return;
  std::lock_guard lock(g_mutex);
  g_board_mark[board].store(queued(), std::memory_order_relaxed);
  t_marked |= 1u << board;
}

void AwaitMarkedBoards() {
  if (!t_marked || HoldsBoardLock()) return;
  uint32_t boards = t_marked;
  t_marked = 0;
  if (EventThread::current()) return;
  std::unique_lock lock(g_mutex);
  g_waiters.fetch_add(1);
  while (busy_with(boards))
    g_done.wait_for(lock, kLookAgain);
  g_waiters.fetch_sub(1);
}

uint32_t MarkedBoardWaiters() {
  return g_waiters.load();
}

} // namespace brd
