// service.cpp - the plug-in messages, the shared queues and the moving of samples.
#include "service.h"

#include "hw/event_thread.h"
#include "hw/ports.h"
#include "routines.h"

#include <algorithm>
#include <cstring>

namespace brd::service {
namespace {
constexpr uint32_t kRefused = 1;
// Twelve types give 0xFFF; the upper four bits of a 16-bit type mask are dropped without an error.
constexpr uint32_t kTypeBits = (1u << kServiceTypes) - 1;
} // namespace

// 0xFFFF words is the most read_block asks for at once, so a wholly dropped block fits.
Service::Service() : scratch_(0xFFFF) {}

// Takes no lock, because routines call it while mutex_ is already held. A slot that was never
// registered still yields a pointer, so callers check `known` themselves.
BoardState *Service::board(uint8_t number) {
  return number < kServiceBoards ? &boards_[number] : nullptr;
}

// The upper half of the message is a type index for some codes and a type mask for others. For
// example 0x00050103 is code 3, board 1, index 5: the operation data for type 5.
uint32_t Service::call(uint32_t message, void *payload) {
  std::lock_guard lock(mutex_);
  uint8_t code = message_code(message);
  uint32_t extra = message_extra(message);
  uint32_t index = extra & 0xFF;
  BoardState *b = board(message_board(message));
  bool known = b && b->known;

  switch (code) {
  case BRDPLUG_CREATE_SHARED_BUFFER:
    if (!payload) return kRefused;
    return create_shared_buffer(message_board(message), index,
                                static_cast<BRDPLUG_SHARED_BUFFER *>(payload));
  case BRDPLUG_SET_EVENT_SIGNAL_HANDLE:
    if (!payload) return kRefused;
    std::memcpy(&semaphore_, payload, sizeof semaphore_);
    return 0;
  case BRDPLUG_SET_BOARD_INFO:
    // Tests `b` rather than `known`, since this message is what makes a board known. The reset
    // also forgets the slot's queue addresses, which frees those queues for reuse_data_queue.
    if (!b || !payload) return kRefused;
    *b = BoardState{};
    std::memcpy(&b->info, payload, sizeof b->info);
    b->known = true;
    return 0;
  case BRDPLUG_RELEASE_BOARD:
    if (!known) return kRefused;
    *b = BoardState{}; // its operations end; its queues stay in the arena
    return 0;
  case BRDPLUG_SET_INT_NFO:
    if (!known || index >= kServiceTypes || !payload) return kRefused;
    // Only the operation data changes; the enabled flag, the queue and the positions stay as they
    // were.
    std::memcpy(&b->types[index].info, payload, sizeof(BRDPLUG_INT_INFO));
    return 0;
  case BRDPLUG_INT_ENABLE: {
    if (!known) return kRefused;
    uint32_t mask = extra & kTypeBits;
    for (int i = 0; i < kServiceTypes; ++i) {
      if (!(mask & (1u << i))) continue;
      b->types[i].enabled = true;
      b->types[i].fed = 0; // an output starts from its chunk's first sample
      b->types[i].phase = b->types[i].skip = 0; // an input from the buffer's start
    }
    // The mask repeats the per-type flags and must change with them: poll reads the mask, routines
    // read the flags.
    b->enabled |= mask;
    return 0;
  }
  case BRDPLUG_STOP_INTERRUPT: {
    if (!known || !payload) return kRefused;
    uint32_t mask = extra & kTypeBits;
    for (int i = 0; i < kServiceTypes; ++i)
      if (mask & (1u << i)) b->types[i].enabled = false;
    b->enabled &= ~mask;
    // Writes four bytes back. With types 0 and 2 running (0x5), stopping 0x1 answers 0x4.
    std::memcpy(payload, &b->enabled, sizeof b->enabled); // 0: nothing left running
    return 0;
  }
  case BRDPLUG_READ_LATCH:
    if (!known || !payload) return kRefused;
    *static_cast<uint8_t *>(payload) = b->latch;
    return 0;
  default:
    return kRefused;
  }
}

uint32_t Service::create_shared_buffer(uint8_t number, uint32_t type,
                                       BRDPLUG_SHARED_BUFFER *buffer) {
  // Cleared first, so every refusal below leaves 0, meaning no queue.
  buffer->Address = 0;
  bool events = buffer->Kind == kEventQueueKind;
  if (!events && buffer->Kind != kDataQueueKind) return kRefused;
  if (buffer->Elements == 0) return kRefused;
  BoardState *b = board(number);
  // A data queue belongs to a type of a known board; the event queue serves the whole service, so
  // board and type go unchecked for it.
  if (!events && (!b || !b->known || type >= kServiceTypes || buffer->ChunkSamples == 0))
    return kRefused;
  // 16 chunks of 1024 samples need 24 + 16 * (8 + 2048) = 32920 bytes.
  uint64_t bytes = events ? event_queue_bytes(buffer->Elements)
                          : data_queue_bytes(buffer->Elements, buffer->ChunkSamples);
  if (buffer->Size < bytes) return kRefused; // the caller's size must cover the layout
  uint32_t address = events ? 0 : reuse_data_queue(number, type, buffer->Size);
  if (!address) {
    address = arena_.allocate(buffer->Size);
    if (!address) return kRefused;
    if (!events) slot_queues_[number][type].push_back({address, buffer->Size});
  }
  // Only the layout is written. The filled count and both indexes rely on the block being
  // zero-filled, which reads as an empty queue.
  auto *queue = static_cast<QueueHeader *>(arena_.resolve(address));
  queue->Capacity = events ? 0 : buffer->ChunkSamples;
  queue->Elements = buffer->Elements;
  if (events) {
    events_ = queue;
  } else {
    b->types[type].queue = queue;
    b->types[type].queue_address = address;
  }
  buffer->Address = address;
  return 0;
}

// A queue of the slot's type of exactly that size that the type's board does not use:
// its last board was released (the new board's BRDPLUG_SET_BOARD_INFO forgot it), or a
// resize left it. It comes back as a new one would: zero-filled.
uint32_t Service::reuse_data_queue(uint8_t number, uint32_t type, uint32_t size) {
  // Zero after a board reset, which matches no recorded queue, so each one of the right size is
  // then a candidate.
  uint32_t in_use = boards_[number].types[type].queue_address;
  for (const SlotQueue &q : slot_queues_[number][type]) {
    if (q.size != size || q.address == in_use) continue;
    std::memset(arena_.resolve(q.address), 0, size);
    return q.address;
  }
  return 0;
}

// The routine runs under mutex_, which is not recursive: it may use board, read_block and
// post_event, but not the members that lock. Enabled types are left for the routine to check.
bool Service::interrupt(uint8_t number) {
  std::lock_guard lock(mutex_);
  BoardState *b = board(number);
  if (!b || !b->known) return false;
  Routine routine = routine_for(b->info.Family);
  return routine && routine(*this, number);
}

bool Service::poll(uint8_t number) {
  std::lock_guard lock(mutex_);
  BoardState *b = board(number);
  // A board with nothing enabled is turned away before its registers are looked at.
  if (!b || !b->known || !b->enabled) return false;
  Pending pending = pending_for(b->info.Family);
  Routine routine = routine_for(b->info.Family);
  if (!pending || !routine || !pending(*this, number)) return false;
  return routine(*this, number);
}

bool Service::pollable(uint8_t number) const {
  std::lock_guard lock(mutex_);
  if (number >= kServiceBoards || !boards_[number].known) return false;
  return pending_for(boards_[number].info.Family) != nullptr;
}

// The consumer can only lower the filled count, and events are added under the lock, so room seen
// here lasts until the caller posts.
bool Service::event_room() const {
  return events_ && filled_of(events_).load(std::memory_order_acquire) < events_->Elements;
}

bool Service::post_event(uint32_t number, uint32_t type, uint32_t kind, uint32_t count) {
  if (!events_) return false;
  BRDPLUG_EVENT event{};
  event.Board = number;
  event.TypeIndex = type;
  event.Kind = kind;
  event.Count = count;
  if (!put_event(events_, event)) return false;
  // Released after the event is queued, so a woken waiter finds it there; one release for each
  // event.
  release_event_semaphore(semaphore_);
  return true;
}

// With 1500 words and a capacity of 1024, 1024 go into the chunk, 476 go to scratch and count as
// dropped, overflows rises by one, and the event reports 1024.
void Service::read_block(uint8_t number, uint32_t type, uint32_t port, uint32_t count) {
  TypeState &t = boards_[number].types[type];
  count = std::min<uint32_t>(count, 0xFFFF);
  // Event room is checked before a chunk is taken, because a chunk published without its event
  // would never be announced.
  uint8_t *chunk =
      t.queue && event_room() ? producer_element(t.queue, chunk_bytes(t.queue)) : nullptr;
  uint32_t kept = chunk ? std::min(count, t.queue->Capacity) : 0;
  if (kept) PortReadWords(port, chunk_samples(chunk), static_cast<uint16_t>(kept));
  if (kept < count) {
    PortReadWords(port, scratch_.data(), static_cast<uint16_t>(count - kept));
    ++t.overflows;
    t.dropped += count - kept;
  }
  if (!kept) return;
  // The order matters: the count must be in the chunk before publishing hands it over, and the
  // event follows once the chunk can be taken.
  set_chunk_count(chunk, kept);
  producer_publish(t.queue);
  post_event(number, type, kEventData, kept);
}

bool Service::inject_event(uint32_t number, uint32_t type, uint32_t kind, uint32_t count) {
  std::lock_guard lock(mutex_);
  return post_event(number, type, kind, count);
}

// The copied queue pointers still lead to the live shared queues. A number out of range gives a
// default state with `known` false.
BoardState Service::snapshot(uint8_t number) const {
  std::lock_guard lock(mutex_);
  return number < kServiceBoards ? boards_[number] : BoardState{};
}

void Service::set_latch(uint8_t number, uint8_t value) {
  std::lock_guard lock(mutex_);
  if (number < kServiceBoards) boards_[number].latch = value;
}

uint32_t Service::event_semaphore() const {
  std::lock_guard lock(mutex_);
  return semaphore_;
}

uint64_t Service::shared_bytes(uint32_t address) const {
  return arena_.size(address);
}

uint64_t Service::arena_bytes() const {
  return arena_.total_bytes();
}

// The lock covers only fetching the pointer, which is null until an event queue is created; the
// queue itself is shared through its atomic filled count.
QueueHeader *Service::event_queue() const {
  std::lock_guard lock(mutex_);
  return events_;
}

} // namespace brd::service
