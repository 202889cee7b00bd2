// board_lock.cpp - the per-board lock that the dispatcher holds around a command, and
// the pins that keep a board's driver context alive while threads use it.
#include "board_lock.h"

#include "driver_context.h"
#include "ports.h"

#include "core/errors.h"
#include "core/registry.h"
#include "core/shared_field.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace brd {
namespace {

constexpr const char *kMutexFailed = "MUTEX CREATION OR LOCKING OPERATION FAILED";

// A pin is taken without a lock: a reader announces itself in its slot's window, reads
// the context pointer and counts its pin; a release clears the pointer, then waits for
// the window to empty (a few instructions, never blocked on anything), so every reader
// that saw the old pointer has counted its pin before the release looks at the count.
// The change that leaves the context retired with no pin, the release's mark or the
// last unpin, deletes it.
std::atomic<uint32_t> g_window[kMaxBoards + 1];

std::atomic<uint32_t> &window_of(const BoardInfo *board) {
  uint16_t slot = handle_of(board);
  return g_window[slot < kMaxBoards ? slot : kMaxBoards];
}

std::atomic<DriverContext *> &pointer_of(BoardInfo *board) {
  return *reinterpret_cast<std::atomic<DriverContext *> *>(&board->DriverContext);
}
static_assert(sizeof(std::atomic<DriverContext *>) == sizeof(DriverContext *));

void destroy(DriverContext *context) {
  delete context->Lock;
  delete context;
}

DriverContext *pin(BoardInfo *board) {
  std::atomic<uint32_t> &window = window_of(board);
  window.fetch_add(1);
  DriverContext *context = pointer_of(board).load();
  if (context) context->Pins.fetch_add(1);
  window.fetch_sub(1);
  return context;
}

void unpin(DriverContext *context) {
  if (!context) return;
  if (context->Pins.fetch_sub(1) == (DriverContext::kRetired | 1)) destroy(context);
}

// Board locks this thread holds.
thread_local int t_locks = 0;

// True when the lock was taken; a failure is recorded only when asked.
bool take(DriverContext *context, bool record) {
  if (!context || !context->Lock) {
    if (record) set_error(2, kMutexFailed);
    return false;
  }
  try {
    context->Lock->lock();
    ++t_locks;
    return true;
  } catch (const std::system_error &) {
    if (record) set_error(2, kMutexFailed);
    return false;
  }
}

void give_back(DriverContext *context, bool locked, bool record) {
  if (locked) {
    context->Lock->unlock();
    --t_locks;
    return;
  }
  if (record && (!context || !context->Lock)) set_error(2, kMutexFailed);
}

// LockBoard and UnlockBoard pair up on one thread; what each lock took is kept here
// until its unlock, innermost last.
struct Held {
  uint16_t handle;
  DriverContext *context;
  bool locked;
};
thread_local std::vector<Held> t_held;

} // namespace

bool HoldsBoardLock() {
  return t_locks > 0;
}

void AttachContext(BoardInfo *board, DriverContext *context) {
  pointer_of(board).store(context);
}

void RetireContext(BoardInfo *board) {
  DriverContext *context = pointer_of(board).exchange(nullptr);
  if (!context) return;
  std::atomic<uint32_t> &window = window_of(board);
  while (window.load() != 0)
    std::this_thread::yield();
  if (context->Pins.fetch_or(DriverContext::kRetired) == 0) destroy(context);
}

// In use is read before the pin: a release closes the slot before it retires the
// context, so a guard that pins no context of a board it saw in use sees it closed.
BoardLock::BoardLock(BoardInfo *board, Failure failure)
    : board_(board), failure_(failure), was_in_use_(slot_in_use(board)) {
  context_ = pin(board);
  relock();
}

BoardLock::~BoardLock() {
  unlock();
  unpin(context_);
}

void BoardLock::unlock() {
  give_back(context_, locked_, failure_ == Failure::Record);
  locked_ = false;
}

void BoardLock::relock() {
  if (!locked_) locked_ = take(context_, failure_ == Failure::Record);
}

bool BoardLock::lost() const {
  if (load_shared(board_->DriverContext) != context_) return true;
  // Closed since the guard was made, or found without a context and closed: a release
  // had retired the context already.
  return !slot_in_use(board_) && (was_in_use_ || !context_);
}

BRDERROR LockBoard(BRDHANDLE handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  // A failed lock is recorded but does not stop the command.
  DriverContext *context = pin(board);
  t_held.push_back({handle, context, take(context, true)});
  return 0;
}

BRDERROR UnlockBoard(BRDHANDLE handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
    if (it->handle != handle) continue;
    Held held = *it;
    t_held.erase(std::next(it).base());
    give_back(held.context, held.locked, true);
    unpin(held.context);
    return 0;
  }
  // Not locked by this thread: there is nothing to let go.
  DriverContext *context = pin(board);
  if (!context || !context->Lock) set_error(2, kMutexFailed);
  unpin(context);
  return 0;
}

} // namespace brd
