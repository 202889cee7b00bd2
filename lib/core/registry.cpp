// registry.cpp - the board registry: a fixed array of 16 records, no lock of its own.
#include "registry.h"

#include <cstring>

namespace brd {
namespace {
BoardInfo g_boards[kMaxBoards];
} // namespace

BoardInfo *board_info(uint16_t handle) {
  return handle < kMaxBoards ? &g_boards[handle] : nullptr;
}

uint16_t allocate_slot() {
  for (uint16_t i = 0; i < kMaxBoards; ++i) {
    if (!g_boards[i].InUse && !g_boards[i].Reserved) {
      g_boards[i].Reserved = 1;
      return i;
    }
  }
  return kNoSlot;
}

void clear_registry() { std::memset(static_cast<void *>(g_boards), 0, sizeof g_boards); }

void clear_slot(BoardInfo *board) { std::memset(static_cast<void *>(board), 0, sizeof *board); }

uint16_t handle_of(const BoardInfo *board) { return static_cast<uint16_t>(board - g_boards); }

} // namespace brd

extern "C" BoardInfo *BRDGetBoardInfo(BRDHANDLE handle) { return brd::board_info(handle); }
