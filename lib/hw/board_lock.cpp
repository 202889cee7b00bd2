// board_lock.cpp - the per-board lock that the dispatcher holds around a command, and
// the pins that keep a board's driver context alive while threads use it.
#include "board_lock.h"

#include "driver_context.h"
#include "ports.h"

#include "core/errors.h"
#include "core/registry.h"
#include "core/shared_field.h"

#include <mutex>
#include <system_error>
#include <vector>

namespace brd {
namespace {

constexpr const char *kMutexFailed = "MUTEX CREATION OR LOCKING OPERATION FAILED";

// Guards every context's Pins and Retired and the switching of a record's context
// pointer. A leaf lock: nothing is taken while it is held.
std::mutex g_pins;

DriverContext *pin(BoardInfo *board) {
  std::lock_guard lock(g_pins);
  DriverContext *context = load_shared(board->DriverContext);
  if (context) ++context->Pins;
  return context;
}

void destroy(DriverContext *context) {
  delete context->Lock;
  delete context;
}

void unpin(DriverContext *context) {
  if (!context) return;
  bool last;
  {
    std::lock_guard lock(g_pins);
    last = --context->Pins == 0 && context->Retired;
  }
  if (last) destroy(context);
}

// True when the lock was taken; a failure is recorded only when asked.
bool take(DriverContext *context, bool record) {
  if (!context || !context->Lock) {
    if (record) set_error(2, kMutexFailed);
    return false;
  }
  try {
    context->Lock->lock();
    return true;
  } catch (const std::system_error &) {
    if (record) set_error(2, kMutexFailed);
    return false;
  }
}

void give_back(DriverContext *context, bool locked, bool record) {
  if (locked) {
    context->Lock->unlock();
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

void AttachContext(BoardInfo *board, DriverContext *context) {
  std::lock_guard lock(g_pins);
  store_shared(board->DriverContext, context);
}

void RetireContext(BoardInfo *board) {
  DriverContext *context;
  bool now;
  {
    std::lock_guard lock(g_pins);
    context = load_shared(board->DriverContext);
    if (!context) return;
    store_shared(board->DriverContext, static_cast<DriverContext *>(nullptr));
    context->Retired = true;
    now = context->Pins == 0;
  }
  if (now) destroy(context);
}

BoardLock::BoardLock(BoardInfo *board, Failure failure)
    : board_(board), context_(pin(board)), failure_(failure), was_in_use_(slot_in_use(board)) {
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
  return load_shared(board_->DriverContext) != context_ || (was_in_use_ && !slot_in_use(board_));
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
