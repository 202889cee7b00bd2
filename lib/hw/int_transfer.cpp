// int_transfer.cpp - bounded and ring copies between SampleBuffer and data queues.
#include "int_transfer.h"

#include <algorithm>
#include <cstring>

namespace brd {
namespace {

// Position of `p` in the buffer: its index when it lies inside [0, N], else N.
uint32_t index_of(const IntOperation &op, const uint16_t *p) {
  auto base = reinterpret_cast<uintptr_t>(op.SampleBuffer);
  auto at = reinterpret_cast<uintptr_t>(p);
  if (!op.SampleBuffer || at < base || (at - base) / 2 > op.NumConversions)
    return op.NumConversions;
  return static_cast<uint32_t>((at - base) / 2);
}

// Copies `count` samples from ring position `pos` on into `dst`; returns the position
// after the last sample taken.
uint32_t ring_read(const IntOperation &op, uint32_t pos, uint16_t *dst, uint32_t count) {
  uint32_t n = op.NumConversions;
  if (pos >= n) pos = 0;
  while (count > 0) {
    uint32_t run = std::min(count, n - pos);
    std::memcpy(dst, op.SampleBuffer + pos, sizeof(uint16_t) * run);
    dst += run;
    count -= run;
    pos += run;
    if (pos == n) pos = 0;
  }
  return pos;
}

// Places `count` samples at `pos`; returns the position after the last one placed.
uint32_t place(const IntOperation &op, uint32_t pos, const uint16_t *src, uint32_t count) {
  uint32_t n = op.NumConversions;
  if (!op.Cycle) {
    uint32_t run = pos < n ? std::min(count, n - pos) : 0;
    std::memcpy(op.SampleBuffer + pos, src, sizeof(uint16_t) * run);
    return pos + run;
  }
  if (pos >= n) pos = 0;
  while (count > 0) {
    uint32_t run = std::min(count, n - pos);
    std::memcpy(op.SampleBuffer + pos, src, sizeof(uint16_t) * run);
    src += run;
    count -= run;
    pos += run;
    if (pos == n) pos = 0;
  }
  return pos;
}

} // namespace

uint32_t chunk_unit(const IntOperation &op) {
  uint32_t unit = 1;
  if (op.FifoEnable)
    unit = op.FifoDepth;
  else if (op.ScanEnable)
    unit = uint32_t{op.HighChannel} - op.LowChannel + 1;
  return unit ? unit : 1; // a FIFO depth or scan group of 0 must not divide by zero
}

uint32_t chunk_amount(const IntOperation &op, const QueueHeader *queue) {
  uint32_t unit = chunk_unit(op);
  return queue->Capacity / unit * unit;
}

bool queue_output(IntOperation &op, QueueHeader *queue, uint32_t amount, bool wrap) {
  uint8_t *chunk = producer_element(queue, chunk_bytes(queue));
  if (!chunk) return false;
  amount = std::min(amount, queue->Capacity);
  if (!op.SampleBuffer || op.NumConversions == 0) amount = 0;
  uint32_t pos = index_of(op, op.ReadPos);
  if (wrap) {
    pos = ring_read(op, pos, chunk_samples(chunk), amount);
  } else {
    amount = std::min(amount, op.NumConversions - pos);
    std::memcpy(chunk_samples(chunk), op.SampleBuffer + pos, sizeof(uint16_t) * amount);
    pos += amount;
  }
  if (op.SampleBuffer) op.ReadPos = op.SampleBuffer + pos;
  set_chunk_count(chunk, amount);
  producer_publish(queue);
  return true;
}

uint32_t write_index(const IntOperation &op) {
  return index_of(op, op.WritePos);
}

void take_input(IntOperation &op, QueueHeader *queue, uint32_t pos, uint32_t count) {
  bool room = op.SampleBuffer && op.NumConversions > 0;
  uint64_t bytes = chunk_bytes(queue);
  while (count > 0) {
    uint8_t *chunk = consumer_element(queue, bytes);
    if (!chunk) return;
    uint32_t samples = std::min(chunk_count(chunk), queue->Capacity);
    if (room) pos = place(op, pos, chunk_samples(chunk), samples);
    consumer_release(queue);
    count = samples >= count ? 0 : count - samples;
  }
}

void advance_write(IntOperation &op, uint32_t pos, uint32_t count) {
  if (!op.SampleBuffer || op.NumConversions == 0) return;
  uint32_t n = op.NumConversions;
  uint64_t next = uint64_t{pos} + count;
  if (op.Cycle) {
    if (pos >= n) next = count; // a WritePos outside the buffer starts again at 0
    next = next < n ? next : next - n < n ? next - n : next % n;
  } else if (next > n) {
    next = n;
  }
  op.WritePos = op.SampleBuffer + next;
}

} // namespace brd
