// dispatcher.cpp - every generic command's road to its board: the lifecycle codes,
// the registry lookup, the board lock around ordinary commands, the router of the
// board's type and the release of a slot whose initialisation failed.
#include "dispatcher.h"

#include "core/errors.h"
#include "core/registry.h"
#include "lifecycle.h"
#include "routers.h"

#include "hw/ports.h"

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
    board->Reserved = 0;
    return rc;
  }
  return rc ? rc : set_error(14, kInvalidBoard);
}

} // namespace

BRDERROR Dispatch(uint16_t handle, uint16_t code, void *record) {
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
  if (!board || !board->InUse) return set_error(14, kInvalidBoard);
  uint8_t type = board->Config.BoardType;
  if (code == BRDCMD_FREEBOARD) return route(type, handle, code, record);

  // A failed lock or unlock is recorded by the lock itself and does not stop the command.
  LockBoard(handle);
  BRDERROR rc = route(type, handle, code, record);
  UnlockBoard(handle);
  return rc;
}

} // namespace brd
