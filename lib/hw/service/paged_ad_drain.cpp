// paged_ad_drain.cpp - draining the A/D FIFO of a paged FPGA board by its fill count.
#include "paged_ad_drain.h"

#include "hw/ports.h"
#include "service.h"

#include <algorithm>
#include <atomic>

namespace brd::service {
namespace {

constexpr uint32_t kAdIndex = 0; // the A/D operation, mask 1
constexpr uint32_t kPageRegister = 15;
constexpr uint8_t kPageAd = 0, kPageFifo = 4;
// Page 4: fill count, flags (bit 4 overflow), reset. Page 0 register 0: the data.
constexpr uint32_t kCountLow = 4, kCountHigh = 5, kFifoFlags = 13, kData = 0;
constexpr uint8_t kOverflowFlag = 0x10, kFifoReset = 0x80;
constexpr uint32_t kFifoDepth = 2048;

// Channels of one group of the stream: the range the scan converts, or the one the
// multiplexer steps through without scanning; it wraps from channel 15 to 0.
uint32_t group_of(const TypeState &t) {
  uint32_t low = t.info.LowChannel, high = t.info.HighChannel;
  return high >= low ? high - low + 1 : high + 17 - low;
}

// Words one event carries: the FIFO threshold with the FIFO on, so that each event is
// one notification; everything waiting without it (the board asks at every sample).
uint32_t block_of(const TypeState &t, uint32_t count) {
  if (!t.info.FifoEnable) return count;
  return std::clamp<uint32_t>(t.info.FifoDepth, 1, kFifoDepth);
}

// The words still in the FIFO may lie on either side of the samples lost: they are let
// go with a reset (which also starts the board's sequence again at the low channel),
// and the buffer passes over the rest of the group under way.
bool recover(Service &service, uint8_t number, TypeState &t, uint32_t base) {
  PortWrite8(base + kPageRegister, kPageFifo);
  PortWrite8(base + kFifoFlags, kFifoReset);
  uint32_t group = group_of(t);
  uint32_t skip = (group - t.phase % group) % group;
  t.phase = 0;
  if (t.queue) overflows_of(t.queue).fetch_add(1, std::memory_order_acq_rel);
  if (skip) service.post_event(number, kAdIndex, kEventSkipped, skip);
  return true;
}

} // namespace

bool drain_paged_ad(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board) return false;
  TypeState &t = board->types[kAdIndex];
  if (!t.enabled || t.info.TransferKind != kTransferInput || !t.queue) return false;
  const uint32_t base = board->info.IoBase;
  PortWrite8(base + kPageRegister, kPageFifo);
  uint8_t low = PortRead8(base + kCountLow);
  uint32_t count = low + 256u * PortRead8(base + kCountHigh);
  if (PortRead8(base + kFifoFlags) & kOverflowFlag) return recover(service, number, t, base);
  const uint32_t block = std::min(block_of(t, count), t.queue->Capacity);
  if (block == 0) return false;
  PortWrite8(base + kPageRegister, kPageAd);
  bool taken = false;
  // Blocks the library has no room for stay in the FIFO, the request with them: the
  // interrupt is delivered again once the library has taken what it has.
  while (count >= block) {
    if (!service.event_room()) break;
    uint8_t *chunk = producer_element(t.queue, chunk_bytes(t.queue));
    if (!chunk) break;
    PortReadWords(base + kData, chunk_samples(chunk), static_cast<uint16_t>(block));
    set_chunk_count(chunk, block);
    producer_publish(t.queue);
    t.phase = (t.phase + block) % group_of(t);
    service.post_event(number, kAdIndex, kEventData, block);
    count -= block;
    taken = true;
  }
  return taken && count < block;
}

} // namespace brd::service
