// shared_queue.h - the shared queues between the library and the interrupt service:
// the layout (a 24-byte header, then elements back to back) and the producer and
// consumer helpers. The two sides meet only through the filled count, changed by
// atomic operations; the producer index is written only by the producer and the
// consumer index only by the consumer.
#pragma once

#include "plugin_messages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brd {

/// Header of a shared queue. All fields are 32-bit little-endian words.
struct QueueHeader {
  uint32_t Overflows; // 0: data queue: FIFO overflows the service recovered from (atomic)
  uint32_t Capacity;  // 4: data queue: samples per chunk; event queue: the library's
  uint32_t Elements;  // 8: chunks or events
  uint32_t Filled;    // 12: written and not yet taken (atomic)
  uint32_t Producer;  // 16: next element to write
  uint32_t Consumer;  // 20: next element to take
};
static_assert(sizeof(QueueHeader) == 24);
static_assert(offsetof(QueueHeader, Capacity) == 4);
static_assert(offsetof(QueueHeader, Elements) == 8);
static_assert(offsetof(QueueHeader, Filled) == 12);
static_assert(offsetof(QueueHeader, Producer) == 16);
static_assert(offsetof(QueueHeader, Consumer) == 20);

/// A data-queue chunk: a word not used by the library, the sample count, then room
/// for Capacity samples.
inline constexpr uint32_t kChunkHeaderBytes = 8;

constexpr uint64_t data_element_bytes(uint64_t capacity) {
  return kChunkHeaderBytes + 2 * capacity;
}
/// Total bytes of a data queue of `chunks` chunks of `capacity` samples.
constexpr uint64_t data_queue_bytes(uint64_t chunks, uint64_t capacity) {
  return sizeof(QueueHeader) + chunks * data_element_bytes(capacity);
}
constexpr uint64_t event_queue_bytes(uint64_t events) {
  return sizeof(QueueHeader) + events * sizeof(BRDPLUG_EVENT);
}
static_assert(data_queue_bytes(16, 1024) == 152 + 32 * 1024);
static_assert(data_queue_bytes(1, 5000) == 32 + 2 * 5000);
static_assert(event_queue_bytes(kEventQueueEvents) == 28696);

inline std::atomic_ref<uint32_t> filled_of(QueueHeader *q) {
  return std::atomic_ref(q->Filled);
}
inline std::atomic_ref<uint32_t> overflows_of(QueueHeader *q) {
  return std::atomic_ref(q->Overflows);
}

inline uint8_t *queue_element(QueueHeader *q, uint32_t index, uint64_t element_bytes) {
  return reinterpret_cast<uint8_t *>(q) + sizeof(QueueHeader) + index * element_bytes;
}

/// The element at the producer index, or null when the queue is full.
inline uint8_t *producer_element(QueueHeader *q, uint64_t element_bytes) {
  if (filled_of(q).load(std::memory_order_acquire) + 1 > q->Elements) return nullptr;
  return queue_element(q, q->Producer, element_bytes);
}
/// Hands the element filled at the producer index to the consumer.
inline void producer_publish(QueueHeader *q) {
  q->Producer = q->Producer + 1 == q->Elements ? 0 : q->Producer + 1;
  filled_of(q).fetch_add(1, std::memory_order_acq_rel);
}
/// The element at the consumer index, or null when the queue is empty.
inline uint8_t *consumer_element(QueueHeader *q, uint64_t element_bytes) {
  if (filled_of(q).load(std::memory_order_acquire) == 0) return nullptr;
  return queue_element(q, q->Consumer, element_bytes);
}
/// Gives the element at the consumer index back to the producer.
inline void consumer_release(QueueHeader *q) {
  q->Consumer = q->Consumer + 1 == q->Elements ? 0 : q->Consumer + 1;
  filled_of(q).fetch_sub(1, std::memory_order_acq_rel);
}

// Data queues.
inline uint64_t chunk_bytes(const QueueHeader *q) {
  return data_element_bytes(q->Capacity);
}
// The count is read and written bytewise: with an odd capacity chunks are not 4-aligned.
inline uint32_t chunk_count(const uint8_t *chunk) {
  uint32_t count;
  std::memcpy(&count, chunk + 4, sizeof count);
  return count;
}
inline void set_chunk_count(uint8_t *chunk, uint32_t count) {
  std::memcpy(chunk + 4, &count, sizeof count);
}
inline uint16_t *chunk_samples(uint8_t *chunk) {
  return reinterpret_cast<uint16_t *>(chunk + kChunkHeaderBytes);
}

/// Sets every chunk's count to 0, then the filled count and both indexes. Only while
/// neither side is using the queue.
inline void reset_data_queue(QueueHeader *q) {
  uint64_t bytes = chunk_bytes(q);
  for (uint32_t i = 0; i < q->Elements; ++i)
    set_chunk_count(queue_element(q, i, bytes), 0);
  filled_of(q).store(0, std::memory_order_release);
  q->Producer = 0;
  q->Consumer = 0;
}

// The event queue.
/// Copies out the next event and releases its element at once; false when empty.
inline bool take_event(QueueHeader *q, BRDPLUG_EVENT *event) {
  uint8_t *element = consumer_element(q, sizeof(BRDPLUG_EVENT));
  if (!element) return false;
  std::memcpy(event, element, sizeof *event);
  consumer_release(q);
  return true;
}
/// Queues one event; false when the queue is full.
inline bool put_event(QueueHeader *q, const BRDPLUG_EVENT &event) {
  uint8_t *element = producer_element(q, sizeof(BRDPLUG_EVENT));
  if (!element) return false;
  std::memcpy(element, &event, sizeof event);
  producer_publish(q);
  return true;
}

} // namespace brd
