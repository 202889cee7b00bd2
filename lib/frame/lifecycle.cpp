// lifecycle.cpp - the library's lifecycle exports and board initialisation and
// release, all of which run through the dispatcher.
#include "lifecycle.h"

#include "api_common.h"
#include "core/errors.h"
#include "core/registry.h"
#include "dispatcher.h"
#include "platform_select.h"

#include "hw/board_lock.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "hw/platform/platform.h"

#include <mutex>

namespace brd {
namespace {
// Open and close each run whole: the platform an open makes is the one it connects
// to, and the one the close destroys is no longer connected.
std::mutex g_lifecycle;
} // namespace

BRDERROR LibraryOpen(uint16_t version) {
  if (version != BRDLIB_HEADER_VERSION) return set_error(13, "LIBRARY HEADER VERSION MISMATCH");
  // A callback runs only while the connection is open. Answered without the lock, which
  // a close may hold while it waits for this very callback to end.
  if (EventThread::current()) return set_error(2, "WD HAS BEEN OPENED BY ANOTHER THREAD");
  std::lock_guard lock(g_lifecycle);
  // An open connection keeps its platform; the driver open below refuses it.
  bool closed = ConnectionHandle() == kInvalidDriverHandle;
  if (closed) select_platform();
  if (BRDERROR rc = DriverOpen()) {
    // Every failure but an invalid driver handle leaves the connection counted as
    // open until brdFree, with what the open made (event thread, queues) on the
    // platform: brdFree destroys it then. After an invalid handle nothing uses it.
    if (closed && ConnectionHandle() == kInvalidDriverHandle) release_selected_platform();
    return rc;
  }
  clear_registry();
  return 0;
}

BRDERROR LibraryClose() {
  // The close waits for the event thread to end, which it cannot do on that thread.
  if (EventThread::current()) return set_error(2, kCloseInCallback);
  std::lock_guard lock(g_lifecycle);
  // First the event thread, and any callback under way, while every board is still
  // there: no event is handled and no callback runs once the boards are released.
  DriverStopEvents();
  for (uint16_t handle = 0; handle < kMaxBoards; ++handle) {
    BoardInfo *board = board_info(handle);
    // A board whose release fails is forgotten all the same, and what its release
    // could not undo goes with the connection: its context is let go here, or the
    // next open's clear would lose it.
    if (slot_in_use(board)) Dispatch(handle, BRDCMD_FREEBOARD, nullptr);
    RetireContext(board);
    release_slot(board);
  }
  DriverShutdown(); // stops the service thread, which reads the platform
  release_selected_platform();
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
  return api::send<BRDCMD_FREEBOARD>(handle);
}

} // extern "C"
