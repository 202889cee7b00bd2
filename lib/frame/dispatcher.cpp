// dispatcher.cpp - every generic command's road to its board: the lifecycle codes,
// the registry lookup, the board lock around ordinary commands, the router of the
// board's type and the release of a slot whose initialisation failed.
#include "dispatcher.h"

#include "core/errors.h"
#include "core/registry.h"
#include "lifecycle.h"
#include "routers.h"

#include "hw/board_lock.h"
#include "hw/event_marks.h"

namespace brd {
namespace {

constexpr const char *kInvalidBoard = "INVALID BOARD TYPE SPECIFIED";

BRDERROR route(uint8_t type, uint16_t handle, uint16_t code, void *record) {
  if (Router router = router_for(type)) return router(handle, code, record);
  if (router_kind(type) == RouterKind::NoOp) return 0;
  return set_error(14, kInvalidBoard);
}

// The init commands name their type in the block and run without a board lock; the
// dispatcher then frees the slot the block names unless the board took it.
BRDERROR dispatch_init(uint16_t handle, uint16_t code, BRDINITPARAMS *block) {
  if (!block) return set_error(5, "ARGUMENT CANNOT BE NULL!");
  BRDERROR rc = route(block->BoardType, handle, code, block);
  BoardInfo *board = board_info(block->Handle);
  if (board) {
    end_reservation(board);
    return rc;
  }
  return rc ? rc : set_error(14, kInvalidBoard);
}

BRDERROR dispatch(uint16_t handle, uint16_t code, void *record) {
  switch (code) {
  case BRDCMD_INIT:
    if (!record) return set_error(5, "ARGUMENT CANNOT BE NULL!");
    return LibraryOpen(*static_cast<const uint16_t *>(record));
  case BRDCMD_FREE:
    return LibraryClose();
  case BRDCMD_INITBOARD:
  case BRDCMD_PCIINITBOARD:
    return dispatch_init(handle, code, static_cast<BRDINITPARAMS *>(record));
  default:
    break;
  }

  BoardInfo *board = board_info(handle);
  if (!board || !slot_in_use(board)) return set_error(14, kInvalidBoard);
  if (code == BRDCMD_FREEBOARD) return route(board->Config.BoardType, handle, code, record);

  // A failed lock or unlock is recorded by the lock itself and does not stop the
  // command. The lock pins the board's context, so a free on another thread cannot
  // delete it between this lookup and the lock.
  BoardLock lock(board, BoardLock::Failure::Record);
  // Freed while this command waited for the lock: as if it had been freed before.
  if (lock.lost()) return set_error(14, kInvalidBoard);
  return route(board->Config.BoardType, handle, code, record);
}

} // namespace

BRDERROR Dispatch(uint16_t handle, uint16_t code, void *record) {
  BRDERROR rc = dispatch(handle, code, record);
  // A command that stopped operations or released a board returns once the event
  // thread is done with them: no callback of theirs is under way any more. Waited for
  // here, with the board lock let go, as the event thread may be waiting for it.
  AwaitMarkedBoards();
  return rc;
}

} // namespace brd
