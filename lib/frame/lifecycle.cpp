// lifecycle.cpp - the library's lifecycle exports and board initialisation and
// release, all of which run through the dispatcher.
#include "lifecycle.h"

#include "api_common.h"
#include "dispatcher.h"
#include "core/errors.h"
#include "core/registry.h"

#include "hw/driver.h"

namespace brd {

BRDERROR LibraryOpen(uint16_t version) {
  if (version != BRDLIB_HEADER_VERSION) return set_error(13, "LIBRARY HEADER VERSION MISMATCH");
  if (BRDERROR rc = DriverOpen()) return rc;
  clear_registry();
  return 0;
}

BRDERROR LibraryClose() {
  for (uint16_t handle = 0; handle < kMaxBoards; ++handle) {
    BoardInfo *board = board_info(handle);
    // A board whose release fails is forgotten all the same.
    if (slot_in_use(board)) Dispatch(handle, BRDCMD_FREEBOARD, nullptr);
    release_slot(board);
  }
  DriverShutdown();
  return 0;
}

} // namespace brd

using namespace brd;

namespace {

BRDERROR init_board(uint16_t code, uint8_t board_type, BRDINITPARAMS *block, BRDHANDLE *handle) {
  if (!block || !handle) return api::null_argument();
  block->BoardType = board_type;
  BRDERROR rc = Dispatch(0, code, block);
  *handle = block->Handle; // whatever the result
  return rc;
}

} // namespace

extern "C" {

BRDERROR brdInit(uint16_t version) {
  return Dispatch(0, BRDCMD_INIT, &version);
}

BRDERROR brdFree(void) {
  return Dispatch(0, BRDCMD_FREE, nullptr);
}

BRDERROR brdInitBoard(uint8_t board_type, BRDINITPARAMS *block, BRDHANDLE *handle) {
  return init_board(BRDCMD_INITBOARD, board_type, block, handle);
}

BRDERROR brdPCIInitBoard(uint8_t board_type, BRDINITPARAMS *block, BRDHANDLE *handle) {
  return init_board(BRDCMD_PCIINITBOARD, board_type, block, handle);
}

BRDERROR brdFreeBoard(uint32_t handle) {
  return api::send(handle, BRDCMD_FREEBOARD, nullptr);
}

} // extern "C"
