// service.h - the interrupt service: what the kernel plug-in "brdplug" does, as a
// component of the library. It answers the plug-in messages, keeps the shared event
// queue and the boards' data queues in its arena, and on a board's interrupt runs
// the board family's service routine.
#pragma once

#include "arena.h"
#include "plugin_messages.h"
#include "shared_queue.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace brd::service {

inline constexpr int kServiceBoards = 16;
inline constexpr int kServiceTypes = 12;

/// One interrupt type of one board, as the service knows it.
struct TypeState {
  BRDPLUG_INT_INFO info{};      // from the last BRDPLUG_SET_INT_NFO
  bool enabled = false;         // BRDPLUG_INT_ENABLE until BRDPLUG_STOP_INTERRUPT
  QueueHeader *queue = nullptr; // the type's newest data queue
  uint32_t queue_address = 0;
  uint32_t overflows = 0; // interrupts whose samples found no room in the queues
  uint64_t dropped = 0;   // samples lost that way
  uint32_t fed = 0;       // output types: samples of the current chunk fed so far
  uint32_t phase = 0;     // input types: buffer positions passed, modulo the channel group
  uint32_t skip = 0;      // positions still to pass over to reach a group boundary
};

struct BoardState {
  bool known = false; // BRDPLUG_SET_BOARD_INFO until BRDPLUG_RELEASE_BOARD
  BRDPLUG_BOARD_INFO info{};
  TypeState types[kServiceTypes];
  uint32_t enabled = 0; // mask of the enabled types
  uint8_t latch = 0;    // what BRDPLUG_READ_LATCH answers
};

class Service {
public:
  Service();
  Service(const Service &) = delete;
  Service &operator=(const Service &) = delete;

  /// One plug-in message; 0 for success. Payload fields are written back in place.
  uint32_t call(uint32_t message, void *payload);
  /// Services one interrupt of `board` with its family's routine; true when the
  /// routine claimed it (false: no routine, or nothing of the board's was pending).
  bool interrupt(uint8_t board);
  /// A polled board's turn: runs its family's routine when the family's work question
  /// says there is work; true when the routine claimed it.
  bool poll(uint8_t board);
  /// True when `board` is known and its family can be polled (has a work question).
  bool pollable(uint8_t board) const;
  /// The shared block at a 32-bit address the service wrote back, or null.
  void *resolve(uint32_t address) const { return arena_.resolve(address); }

  // For service routines, which run with the service's lock held.
  BoardState *board(uint8_t number);
  /// Reads `count` words from `port` with one word-run transfer into the next chunk of
  /// the type's data queue, publishes it and posts a kind-1 event. When the data queue
  /// or the event queue is full the words are still read (the FIFO must be emptied)
  /// but dropped, and the overflow is counted.
  void read_block(uint8_t board, uint32_t type, uint32_t port, uint32_t count);
  /// Queues one event and releases the event semaphore; false when the queue is full.
  bool post_event(uint32_t board, uint32_t type, uint32_t kind, uint32_t count);
  /// True when the event queue can take one more event.
  bool event_room() const;

  // Test-facing side.
  /// Posts an event as the hardware would (board removed, sources off or on).
  bool inject_event(uint32_t board, uint32_t type, uint32_t kind, uint32_t count = 0);
  /// A copy of what the service knows of `board`.
  BoardState snapshot(uint8_t board) const;
  void set_latch(uint8_t board, uint8_t value);
  uint32_t event_semaphore() const;
  /// Bytes of the shared block at `address` (the size its creator asked for).
  uint64_t shared_bytes(uint32_t address) const;
  /// Bytes of every shared block made so far.
  uint64_t arena_bytes() const;
  QueueHeader *event_queue() const;

private:
  /// A data queue made for a slot's type, kept for the next board in the slot.
  struct SlotQueue {
    uint32_t address;
    uint32_t size;
  };

  uint32_t create_shared_buffer(uint8_t board, uint32_t type, BRDPLUG_SHARED_BUFFER *buffer);
  uint32_t reuse_data_queue(uint8_t board, uint32_t type, uint32_t size);

  mutable std::mutex mutex_;
  Arena arena_;
  BoardState boards_[kServiceBoards];
  // Every data queue made for each slot's types. A queue the slot's type no longer uses
  // (its board was released, or a resize replaced it) serves the next request of its
  // size, so boards opened and closed again and again take no more memory.
  std::vector<SlotQueue> slot_queues_[kServiceBoards][kServiceTypes];
  QueueHeader *events_ = nullptr;
  uint32_t semaphore_ = 0;
  std::vector<uint16_t> scratch_; // where dropped samples are read to
};

} // namespace brd::service
