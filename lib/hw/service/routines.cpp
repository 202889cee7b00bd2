// routines.cpp - the table of service routines by family, and the FIFO block routine.
#include "routines.h"

#include "service.h"

#include <atomic>

namespace brd::service {
namespace {

constexpr uint8_t kKormanFamily = 12;
constexpr uint8_t kRufelFamily = 32;
constexpr uint8_t kRawFamily = 127;  // the raw board, and NEDRAHEX, which registers as it
constexpr uint32_t kEventNoData = 6; // an interrupt that moved no samples

// One entry per family with a routine of its own; a board module that needs one adds
// its line here.
Routine builtin_routine(uint8_t family) {
  switch (family) {
  case kRawFamily:
    return user_interrupt_routine;
  case kKormanFamily: // KORMAN, and KORMANE, KORMANI and ARGOLA, which register as it
  case kRufelFamily:
    return fifo_family_routine;
  default:
    return nullptr;
  }
}

std::atomic<Routine> g_overrides[256];

} // namespace

Routine routine_for(uint8_t family) {
  Routine routine = g_overrides[family].load(std::memory_order_acquire);
  return routine ? routine : builtin_routine(family);
}

Routine set_routine(uint8_t family, Routine routine) {
  Routine previous = g_overrides[family].exchange(routine, std::memory_order_acq_rel);
  return previous ? previous : builtin_routine(family);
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
