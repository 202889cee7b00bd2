// raw_board.cpp - board type 127, the raw board: any I/O range registered as a board,
// with port access and one user interrupt (type 8) but no board-specific driver.
#include "frame/board_info.h"
#include "frame/errors.h"
#include "frame/registry.h"
#include "frame/routers.h"

#include "hw/driver.h"
#include "hw/int_engine.h"

#include <cstring>

namespace brd {
namespace {

constexpr uint8_t kRawType = BRDTYPE_RAW;
constexpr uint32_t kUserInt = 8; // the raw board's one interrupt type
constexpr int kUserIntIndex = 3; // its IntOperation record
constexpr uint8_t kModeEveryEvent = 2;

// The raw board has no interrupt source of its own to arm or disarm.
BRDERROR no_hook(BoardInfo *, uint32_t) {
  return 0;
}

BRDERROR raw_init(BRDINITPARAMS *block) {
  uint16_t slot = allocate_slot();
  if (slot == kNoSlot) return set_error(15, "MAXIMUM NUMBER OF BOARDS REACHED");
  block->Handle = slot;
  BoardInfo *board = board_info(slot);
  clear_slot(board);
  static_assert(sizeof(board->Config) == 75);
  std::memcpy(&board->Config, block, sizeof(board->Config));
  // The I/O range is BaseAddress..BaseAddress + RangeLength, none of it checked.
  if (BRDERROR rc = IsaRegister(board)) return rc; // the dispatcher frees the slot
  IntResetOperations(board);
  board->IntActive = 0;
  board->IntEnableHook = no_hook;
  board->IntDisableHook = no_hook;
  board->InUse = 1;
  return 0;
}

BRDERROR raw_release(BoardInfo *board) {
  for (int bit = 0; bit < kIntTypes; ++bit) {
    uint32_t mask = uint32_t{1} << bit;
    if (board->ActiveInts & mask) IntStop(board, mask); // stops only what has finished
  }
  // A registration that cannot be undone keeps the board, so that its context and
  // lock are not lost with the slot.
  if (BRDERROR rc = BoardRelease(board)) return rc;
  board->InUse = 0;
  board->Reserved = 0;
  return 0;
}

// The raw board keeps one callback, always on the user-interrupt type, whatever
// IntType the record names.
BRDERROR set_user_function(BoardInfo *board, const BRDUSERINTFUNC &f) {
  if (f.Mode > 2) return set_error(5, "INVALID INTERRUPT MODE");
  if (!f.Func && f.Mode != 0)
    return set_error(5, "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS");
  if (f.Mode == 0 && (board->ActiveInts & kUserInt))
    return set_error(5, "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING");
  IntOperation &op = board->IntOperation[kUserIntIndex];
  op.UserFunc = f.Func;
  op.UserMode = f.Mode;
  return 0;
}

BRDERROR start_user_interrupt(BoardInfo *board, BRDUSERINT *r) {
  board->IntActive = 1;
  board->ActiveInts = kUserInt;
  r->IntType = kUserInt;
  BRDUSERINTFUNC f{r->Func, kModeEveryEvent, kUserInt};
  if (BRDERROR rc = set_user_function(board, f)) return rc;
  return IntStart(board, kUserInt);
}

BRDERROR route(uint16_t handle, uint16_t code, void *record) {
  if (code == BRDCMD_INITBOARD) return raw_init(static_cast<BRDINITPARAMS *>(record));
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  switch (code) {
  case BRDCMD_FREEBOARD:
    return raw_release(board);
  case BRDCMD_USERINT:
    return start_user_interrupt(board, static_cast<BRDUSERINT *>(record));
  case BRDCMD_CANCELOPTYPE:
    return IntCancelType(board, *static_cast<const uint32_t *>(record));
  case BRDCMD_SETUSERINTERRUPTFUNCTION:
    return set_user_function(board, *static_cast<const BRDUSERINTFUNC *>(record));
  default:
    return refuse_command();
  }
}

const bool kRegistered = register_module_router(kRawType, route);

} // namespace
} // namespace brd
