// registry.cpp - the board registry: a fixed array of 16 records and the lock that
// serialises taking and freeing its slots.
#include "registry.h"

#include "shared_field.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

namespace brd {
namespace {

BoardInfo g_boards[kMaxBoards];

// A leaf lock: nothing else is taken while it is held.
std::mutex g_mutex;
// The thread whose initialisation holds each slot's reservation; none when the flag
// was set otherwise (by hand) or the reservation has ended.
std::thread::id g_reserver[kMaxBoards];
// Slots whose initialisation finished without InUse (mark_registered), one bit each:
// kept outside the record, whose layout is the system's own.
std::atomic<uint32_t> g_registered{0};

uint32_t slot_bit(const BoardInfo *board) {
  return 1u << (board - g_boards);
}

uint8_t load_acquire(const uint8_t &flag) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t &>(flag)).load(std::memory_order_acquire);
}

void store_release(uint8_t &flag, uint8_t value) {
  std::atomic_ref<uint8_t>(flag).store(value, std::memory_order_release);
}

// Zero-fills the bytes of a record in [from, to).
void zero(BoardInfo *board, size_t from, size_t to) {
  std::memset(reinterpret_cast<unsigned char *>(board) + from, 0, to - from);
}

} // namespace

BoardInfo *board_info(uint16_t handle) {
  return handle < kMaxBoards ? &g_boards[handle] : nullptr;
}

uint16_t allocate_slot() {
  std::lock_guard lock(g_mutex);
  for (uint16_t i = 0; i < kMaxBoards; ++i) {
    if (!load_acquire(g_boards[i].InUse) && !g_boards[i].Reserved) {
      g_boards[i].Reserved = 1;
      g_reserver[i] = std::this_thread::get_id();
      return i;
    }
  }
  return kNoSlot;
}

void clear_registry() {
  std::lock_guard lock(g_mutex);
  std::memset(static_cast<void *>(g_boards), 0, sizeof g_boards);
  for (std::thread::id &id : g_reserver)
    id = std::thread::id{};
  g_registered.store(0, std::memory_order_release);
}

void clear_slot(BoardInfo *board) {
  std::lock_guard lock(g_mutex);
  std::memset(static_cast<void *>(board), 0, sizeof *board);
  g_reserver[handle_of(board)] = std::thread::id{};
  g_registered.fetch_and(~slot_bit(board), std::memory_order_acq_rel);
}

void clear_reserved_slot(BoardInfo *board) {
  static_assert(offsetof(BoardInfo, InUse) == 0 && offsetof(BoardInfo, Reserved) == 1);
  constexpr size_t kContext = offsetof(BoardInfo, DriverContext);
  std::lock_guard lock(g_mutex);
  g_registered.fetch_and(~slot_bit(board), std::memory_order_acq_rel);
  // InUse is 0 already and Reserved stays 1. The context pointer is read by threads
  // that pin contexts, so it is cleared as they read it, atomically.
  zero(board, offsetof(BoardInfo, Config), kContext);
  store_shared(board->DriverContext, static_cast<DriverContext *>(nullptr));
  zero(board, kContext + sizeof board->DriverContext, sizeof *board);
}

bool slot_in_use(const BoardInfo *board) {
  return load_acquire(board->InUse) != 0;
}

bool slot_registered(const BoardInfo *board) {
  return (g_registered.load(std::memory_order_acquire) & slot_bit(board)) != 0;
}

void mark_registered(BoardInfo *board) {
  g_registered.fetch_or(slot_bit(board), std::memory_order_acq_rel);
}

void mark_in_use(BoardInfo *board) {
  store_release(board->InUse, 1);
}

void end_reservation(BoardInfo *board) {
  std::lock_guard lock(g_mutex);
  std::thread::id &reserver = g_reserver[handle_of(board)];
  if (reserver != std::thread::id{} && reserver != std::this_thread::get_id()) return;
  board->Reserved = 0;
  reserver = std::thread::id{};
}

void close_slot(BoardInfo *board) {
  std::lock_guard lock(g_mutex);
  if (!load_acquire(board->InUse)) return;
  board->Reserved = 1;
  g_reserver[handle_of(board)] = std::this_thread::get_id();
  store_release(board->InUse, 0);
}

void release_slot(BoardInfo *board) {
  std::lock_guard lock(g_mutex);
  g_registered.fetch_and(~slot_bit(board), std::memory_order_acq_rel);
  board->Reserved = 0;
  g_reserver[handle_of(board)] = std::thread::id{};
  store_release(board->InUse, 0);
}

uint16_t handle_of(const BoardInfo *board) { return static_cast<uint16_t>(board - g_boards); }

} // namespace brd

extern "C" BoardInfo *BRDGetBoardInfo(BRDHANDLE handle) { return brd::board_info(handle); }
