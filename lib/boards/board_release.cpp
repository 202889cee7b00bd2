// board_release.cpp - stopping a board's interrupt operations, releasing its
// registration and freeing its slot.
#include "board_release.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/shared_field.h"
#include "hw/driver.h"
#include "hw/int_engine.h"

#include <cstring>

namespace brd {

LastErrorKept::LastErrorKept() : code_(last_error_code()) {
  std::strncpy(text_, last_error_text(), sizeof text_ - 1);
}

LastErrorKept::~LastErrorKept() {
  if (last_error_code() != code_ || std::strcmp(last_error_text(), text_) != 0)
    set_error(code_, text_);
}

namespace {

void stop_running_operations(BoardInfo *board) {
  LastErrorKept kept; // the stops' results are not the release's
  const uint32_t running = load_shared(board->ActiveInts);
  for (int i = 0; i < kIntTypes; ++i) {
    uint32_t bit = 1u << i;
    if (!(running & bit)) continue;
    // As a cancel does, so the stop is accepted; the event thread reads it meanwhile.
    store_shared(board->IntOperation[i].Finished, uint8_t{1});
    if (board->IntDisableHook) board->IntDisableHook(board, bit);
    IntStop(board, bit);
  }
}

BRDERROR release(uint16_t handle, bool stop_operations) {
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  if (stop_operations) stop_running_operations(board);
  // A registration that could not be released keeps the board in its slot, so the
  // caller hears of it and can free the board again.
  if (BRDERROR error = BoardRelease(board)) return error;
  release_slot(board);
  return 0;
}

} // namespace

BRDERROR full_release(uint16_t handle) {
  return release(handle, true);
}

BRDERROR simple_release(uint16_t handle) {
  return release(handle, false);
}

BRDERROR full_release_int_inactive(uint16_t handle) {
  if (BRDERROR error = full_release(handle)) return error;
  store_shared(board_info(handle)->IntActive, uint8_t{0});
  return 0;
}

} // namespace brd
