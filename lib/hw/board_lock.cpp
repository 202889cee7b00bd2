// board_lock.cpp - the per-board lock that the dispatcher holds around a command.
#include "driver_context.h"
#include "ports.h"

#include "core/errors.h"
#include "core/registry.h"

#include <system_error>

namespace brd {
namespace {
constexpr const char *kMutexFailed = "MUTEX CREATION OR LOCKING OPERATION FAILED";
} // namespace

BRDERROR LockBoard(BRDHANDLE handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  DriverContext *context = board->DriverContext;
  // A failed lock is recorded but does not stop the command.
  if (!context || !context->Lock) {
    set_error(2, kMutexFailed);
    return 0;
  }
  try {
    context->Lock->lock();
  } catch (const std::system_error &) {
    set_error(2, kMutexFailed);
  }
  return 0;
}

BRDERROR UnlockBoard(BRDHANDLE handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  DriverContext *context = board->DriverContext;
  if (!context || !context->Lock) {
    set_error(2, kMutexFailed);
    return 0;
  }
  context->Lock->unlock();
  return 0;
}

} // namespace brd
