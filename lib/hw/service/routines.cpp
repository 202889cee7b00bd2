// routines.cpp - the service routines by family, as registration makes them known, and
// the routines that know no board registers.
#include "routines.h"

#include "service.h"

#include <atomic>

namespace brd::service {
namespace {

constexpr uint32_t kEventNoData = 6; // an interrupt that moved no samples

// What registration made known, and what tests put in its place.
constinit std::atomic<Routine> g_overrides[256];
constinit std::atomic<Routine> g_registered[256];
constinit std::atomic<Pending> g_pending[256];

} // namespace

Routine routine_for(uint8_t family) {
  Routine routine = g_overrides[family].load(std::memory_order_acquire);
  if (routine) return routine;
  return g_registered[family].load(std::memory_order_acquire);
}

void register_family_routine(uint8_t family, Routine routine) {
  g_registered[family].store(routine, std::memory_order_release);
}

Routine set_routine(uint8_t family, Routine routine) {
  Routine previous = g_overrides[family].exchange(routine, std::memory_order_acq_rel);
  if (previous) return previous;
  return g_registered[family].load(std::memory_order_acquire);
}

Pending pending_for(uint8_t family) {
  return g_pending[family].load(std::memory_order_acquire);
}

void register_family_pending(uint8_t family, Pending pending) {
  g_pending[family].store(pending, std::memory_order_release);
}

bool fifo_block_routine(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board) return false;
  for (uint32_t type = 0; type < kServiceTypes; ++type) {
    const TypeState &t = board->types[type];
    if (!t.enabled || t.info.TransferKind != kTransferInput) continue;
    if (t.info.FifoDepth == 0) return false; // nothing it could read would clear the request
    service.read_block(number, type, board->info.IoBase + t.info.ServiceCode, t.info.FifoDepth);
    return true;
  }
  return false;
}

bool user_interrupt_routine(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board) return false;
  for (uint32_t type = 0; type < kServiceTypes; ++type) {
    const TypeState &t = board->types[type];
    if (t.enabled && t.info.TransferKind == kTransferCallback)
      service.post_event(number, type, kEventNoData, 0);
  }
  // The source is the caller's own device, which only the callback can clear: the
  // interrupt stays unclaimed, so the line is heard again at its next rising edge.
  return false;
}

} // namespace brd::service
