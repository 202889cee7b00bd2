// event_handler.cpp - the event thread's handler: one event of the shared event queue
// per call; input copied into the caller's buffer, output refilled from it, samples
// counted, the user callback called and a non-continuous operation finished. It runs
// under the board's lock, which it lets go around the user callback. Events of an
// operation stopped since they were queued change nothing (event_marks.h).
#include "board_lock.h"
#include "driver.h"
#include "event_marks.h"
#include "int_engine.h"
#include "int_transfer.h"
#include "service/plugin_messages.h"

#include "core/board_info.h"
#include "core/registry.h"
#include "core/shared_field.h"

#include <algorithm>

namespace brd {
namespace {

constexpr uint32_t kTypeBits = (1u << kIntTypes) - 1;

bool is_input(uint32_t mask) {
  return mask == 1 || mask == 32;
}

void call_hooks(BoardInfo *board, IntHook hook) {
  if (!hook) return;
  for (uint32_t i = 0; i < kIntTypes; ++i)
    if (load_shared(board->ActiveInts) & kTypeBits & (1u << i)) hook(board, 1u << i);
}

void move_data(IntOperation &op, uint32_t mask, uint32_t kind, uint32_t count) {
  auto *queue = static_cast<QueueHeader *>(op.DataQueue);
  if (is_input(mask)) {
    uint32_t pos = write_index(op);
    if (kind == kEventData && queue) take_input(op, queue, pos, count);
    advance_write(op, pos, count);
    return;
  }
  if (mask != 128 || !queue) return;
  // Refill every free chunk, taking the buffer as a ring.
  uint32_t done = 0;
  while (done < op.NumConversions) {
    uint32_t amount = std::min(op.NumConversions - done, chunk_amount(op, queue));
    if (!queue_output(op, queue, amount, true)) return;
    done += amount;
  }
}

// At most one notification per event, every DumpThreshold samples (or once per
// buffer when it is 0). True when this event makes one; `complete` then tells whether
// the buffer is complete.
bool count_samples(IntOperation &op, uint32_t count, bool *complete) {
  uint32_t n = op.NumConversions;
  uint32_t t = op.DumpThreshold;
  op.PendingSamples += count;
  if ((t == 0 || op.PendingSamples < t) && op.Transfers + op.PendingSamples < n) return false;

  op.PendingSamples -= t ? t : n;
  // The counts are read by brdGetStatus on other threads while this one writes them.
  uint32_t transfers = op.Transfers + t;
  *complete = t == 0 || transfers >= n;
  // In Cycle mode the input copy has already wrapped WritePos around the buffer.
  if (op.Cycle && transfers >= n) transfers -= n;
  store_shared(op.Transfers, transfers);
  if (transfers >= op.LastTransfers && transfers != 0)
    store_shared(op.TotalTransfers, op.TotalTransfers + (transfers - op.LastTransfers));
  else
    store_shared(op.TotalTransfers, op.TotalTransfers + (transfers - op.LastTransfers + n));
  store_shared(op.LastTransfers, transfers);
  return true;
}

// After a notification (and its callback), a non-continuous operation of the types
// that end by themselves is finished: the board's source is disarmed.
void finish_if_complete(BoardInfo *board, IntOperation &op, uint32_t index, bool complete) {
  bool ends_itself = index == 0 || index == 1 || index == 5 || index == 7;
  if (op.Cycle || !complete || !ends_itself) return;
  if (board->IntDisableHook) board->IntDisableHook(board, 1u << index);
  store_shared(op.Finished, uint8_t{1});
}

// The user callback runs without the board lock, so that it may call any export on
// any board (and so take board locks) without deadlock; the context stays pinned.
// False when the board was released, or the event's operation stopped, meanwhile (the
// callback may do either itself; a new run may have been set up in the record since):
// nothing of the operation may be touched any more.
bool call_unlocked(BoardLock &lock, UserCallback callback, const BRDPLUG_EVENT &event,
                   uint64_t number) {
  lock.unlock();
  callback(nullptr);
  lock.relock();
  return !lock.lost() && !EventIsStale(event, number);
}

// Waiters for the event thread learn when it is done with an event, on every return.
struct Handling {
  ~Handling() { EventDone(); }
};

} // namespace

void EventHandler(void *event_queue) {
  auto *queue = static_cast<QueueHeader *>(event_queue);
  BRDPLUG_EVENT event;
  uint64_t number = 0;
  if (!queue || !TakeEvent(queue, &event, &number)) return;
  Handling handling;
  if (event.Board >= kMaxBoards) return;
  BoardInfo *board = board_info(static_cast<uint16_t>(event.Board));
  // An event for a slot without a board (freed, or still being initialised) is
  // dropped before anything else of its record is read; a registered board left
  // reserved by its initialisation (WISPDIOQ) keeps its events.
  if (!slot_in_use(board) && !slot_registered(board)) return;
  // All but the user callback runs under the board lock: a hook never runs beside a
  // command on the same board, and a free waits until this event is done with the
  // caller's buffer. No command waits for this thread, so waiting here is safe.
  BoardLock lock(board, BoardLock::Failure::Quiet);
  // Checked under the lock, which every stop holds: a stop either comes after this
  // event is done or made it stale before.
  if (lock.lost() || EventIsStale(event, number)) return;

  uint32_t count = 0;
  switch (event.Kind) {
  case 1:
  case 2:
  case 4:
  case 5:
    count = event.Count;
    break;
  case 6:
    count = 0;
    break;
  case kEventBoardRemoved:
    // Released under the lock, so a command in progress on the board ends first;
    // the context and its lock are deleted once no thread pins them.
    (void)BoardRelease(board);
    release_slot(board);
    return;
  case kEventSourcesOff:
    call_hooks(board, board->IntDisableHook);
    return;
  case kEventSourcesOn:
    call_hooks(board, board->IntEnableHook);
    return;
  default:
    return; // 3, 0 and unknown kinds
  }

  if (!load_shared(board->IntActive) || event.TypeIndex >= kIntTypes) return;
  IntOperation &op = board->IntOperation[event.TypeIndex];
  uint32_t mask = 1u << event.TypeIndex;
  if (load_shared(op.UserMode) == 2) {
    if (UserCallback callback = load_shared(op.UserFunc))
      call_unlocked(lock, callback, event, number);
    return;
  }
  // Events the service queued before an operation was complete, cancelled or stopped
  // add nothing: no copy into a buffer the caller may have taken back, no count past
  // NumConversions, no notification after the last.
  if (load_shared(op.Finished) || !(load_shared(board->ActiveInts) & mask)) return;
  move_data(op, mask, event.Kind, count);
  bool complete = false;
  if (!count_samples(op, count, &complete)) return;
  UserCallback callback = load_shared(op.UserFunc);
  if (load_shared(op.UserMode) != 0 && callback && !call_unlocked(lock, callback, event, number))
    return;
  finish_if_complete(board, op, event.TypeIndex, complete);
}

} // namespace brd
