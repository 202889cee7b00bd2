// raw_board.cpp - the raw board module: registration of the caller's range as given,
// release, the user interrupt on type 8 and its one callback.
#include "raw_board.h"

#include "frame/errors.h"
#include "frame/registry.h"
#include "hw/driver.h"
#include "hw/int_engine.h"

namespace brd {
namespace {

constexpr uint32_t kUserInt = 8; // the raw board's one interrupt type
constexpr int kUserIntIndex = 3; // its IntOperation record
constexpr uint8_t kModeEveryEvent = 2;

// Operations that have finished are stopped; the release of the registration ends
// the others in the interrupt service.
BRDERROR raw_release(uint16_t handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  for (int bit = 0; bit < kIntTypes; ++bit) {
    uint32_t mask = uint32_t{1} << bit;
    if (board->ActiveInts & mask) IntStop(board, mask);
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

BRDERROR set_user_function_op(BoardInfo *board, void *record) {
  return set_user_function(board, *static_cast<const BRDUSERINTFUNC *>(record));
}

BRDERROR start_user_interrupt(BoardInfo *board, void *record) {
  auto *r = static_cast<BRDUSERINT *>(record);
  board->IntActive = 1;
  board->ActiveInts = kUserInt;
  r->IntType = kUserInt;
  if (BRDERROR rc = set_user_function(board, {r->Func, kModeEveryEvent, kUserInt})) return rc;
  return IntStart(board, kUserInt);
}

constexpr std::array<Command, 3> kCommands{{
    {BRDCMD_USERINT, start_user_interrupt},
    {BRDCMD_CANCELOPTYPE, engine_cancel_type},
    {BRDCMD_SETUSERINTERRUPTFUNCTION, set_user_function_op},
}};
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(),
                             [](const Command &a, const Command &b) { return a.code < b.code; }));

} // namespace

// Base address, range length and interrupt level are taken as given.
constexpr BoardModule kRawBoard{.base_low = 0,
                                .base_high = 0xFFFF,
                                .irq = {kAnyLevel},
                                .release = raw_release,
                                .commands = kCommands};

} // namespace brd
