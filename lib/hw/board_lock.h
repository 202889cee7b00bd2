// board_lock.h - the board lock and the lifetime of the driver context that holds it.
//
// A board's context (and its lock) is created by registration and released by
// release, while other threads may be about to use it: the dispatcher reads
// board->DriverContext and then locks it; the event thread locks it for hooks. So
// every thread that reaches a context through the record pins it first, and a
// released context is only deleted when its last pin is dropped: no lock is ever
// destroyed while a thread holds it or waits for it.
#pragma once

#include "brdlib.h"

namespace brd {

struct DriverContext;

/// Points the board record at a new context (registration).
void AttachContext(BoardInfo *board, DriverContext *context);
/// Detaches the board's context, if any; it and its lock are deleted now or, when
/// threads still pin it, by the last of them.
void RetireContext(BoardInfo *board);

/// True while this thread holds a board lock (of any board).
bool HoldsBoardLock();

/// Holds the board's lock for its own life, with the context pinned. A board without
/// a context (or whose lock cannot be taken) runs unlocked: with Failure::Record that
/// is recorded as the last error, at the lock and again at the unlock, as LockBoard
/// and UnlockBoard do; Failure::Quiet records nothing.
class BoardLock {
public:
  enum class Failure { Record, Quiet };

  BoardLock(BoardInfo *board, Failure failure);
  ~BoardLock();
  BoardLock(const BoardLock &) = delete;
  BoardLock &operator=(const BoardLock &) = delete;

  /// Lets the lock go but keeps the pin (around a user callback).
  void unlock();
  /// Takes the pinned context's lock again.
  void relock();
  /// True when the board was released (or released and initialised again) since the
  /// guard was made: it no longer holds the pinned context, or was in use and is not;
  /// or when the guard found the board already released (no context, not in use).
  bool lost() const;

private:
  BoardInfo *board_;
  DriverContext *context_ = nullptr;
  Failure failure_;
  bool was_in_use_;
  bool locked_ = false;
};

} // namespace brd
