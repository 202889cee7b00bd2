// event_marks.cpp - numbering the events taken, the marks of stopped types and released
// boards, and the wait for the event thread's current event.
#include "event_marks.h"

#include "board_lock.h"
#include "driver.h"
#include "event_thread.h"
#include "service/shared_queue.h"

#include "core/board_info.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace brd {
namespace {

// A leaf lock, held only for a few instructions: taking an event and numbering it, or
// reading the queue's filled count, are one step for the marks.
std::mutex g_mutex;
std::condition_variable g_done;
uint64_t g_taken = 0; // events taken since the library was loaded
uint64_t g_board_mark[kMaxBoards] = {};
uint64_t g_type_mark[kMaxBoards][kIntTypes] = {};
struct Current {
  bool active = false;
  BRDPLUG_EVENT event{};
  uint64_t number = 0;
} g_current;
std::atomic<uint32_t> g_waiters{0};

// Boards this thread marked and has not waited for yet.
thread_local uint32_t t_marked = 0;

bool typed(uint32_t kind) {
  return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6;
}

bool stale(const BRDPLUG_EVENT &event, uint64_t number) {
  if (event.Board >= kMaxBoards) return false;
  if (number < g_board_mark[event.Board]) return true;
  return typed(event.Kind) && event.TypeIndex < kIntTypes &&
         number < g_type_mark[event.Board][event.TypeIndex];
}

// One past the number of the last event queued so far.
uint64_t queued() {
  QueueHeader *queue = ConnectionEventQueue();
  return g_taken + (queue ? filled_of(queue).load(std::memory_order_acquire) : 0);
}

} // namespace

bool TakeEvent(QueueHeader *queue, BRDPLUG_EVENT *event, uint64_t *number) {
  std::lock_guard lock(g_mutex);
  if (!take_event(queue, event)) return false;
  *number = g_taken++;
  g_current = {true, *event, *number};
  return true;
}

void EventDone() {
  std::lock_guard lock(g_mutex);
  g_current.active = false;
  if (g_waiters.load(std::memory_order_relaxed)) g_done.notify_all();
}

bool EventIsStale(const BRDPLUG_EVENT &event, uint64_t number) {
  std::lock_guard lock(g_mutex);
  return stale(event, number);
}

void MarkTypeStopped(uint16_t board, uint32_t index) {
  if (board >= kMaxBoards || index >= kIntTypes) return;
  std::lock_guard lock(g_mutex);
  g_type_mark[board][index] = queued();
  t_marked |= 1u << board;
}

void MarkBoardReleased(uint16_t board) {
  if (board >= kMaxBoards) return;
  std::lock_guard lock(g_mutex);
  g_board_mark[board] = queued();
  t_marked |= 1u << board;
}

void AwaitMarkedBoards() {
  if (!t_marked || HoldsBoardLock()) return;
  uint32_t boards = t_marked;
  t_marked = 0;
  if (EventThread::current()) return;
  std::unique_lock lock(g_mutex);
  auto busy = [boards] {
    const Current &c = g_current;
    return c.active && c.event.Board < kMaxBoards && (boards >> c.event.Board & 1) &&
           stale(c.event, c.number);
  };
  if (!busy()) return;
  g_waiters.fetch_add(1, std::memory_order_relaxed);
  g_done.wait(lock, [&] { return !busy(); });
  g_waiters.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t MarkedBoardWaiters() {
  return g_waiters.load(std::memory_order_relaxed);
}

} // namespace brd
