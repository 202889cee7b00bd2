// fifo_service.cpp - the interrupt service routine of the 32-channel FIFO A/D family
// (family codes 12 and 32): drains the A/D FIFO into the data queue, feeds the D/A from
// its output chunk on counter 0's interrupts, posts the user interrupts, and
// acknowledges the board. After an overflow it keeps the A/D stream in step with the
// buffer.
#include "fifo_service.h"

#include "core/board_info.h"
#include "fifo_regs.h"
#include "hw/ports.h"
#include "hw/service/routines.h"
#include "hw/service/service.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace brd::fifo {
namespace {

using namespace brd::service;

// Type indexes of the family's operations (fifo_int.h names their masks).
constexpr uint32_t kAdIndex = 0;       // mask 1
constexpr uint32_t kDaIndex = 1;       // mask 2
constexpr uint32_t kExternalIndex = 2; // mask 4: user interrupt from the external input
constexpr uint32_t kTimerIndex = 4;    // mask 16: user interrupt from counter 0

// The largest FIFO of the family, and the most its threshold register can name.
constexpr uint32_t kLargestFifo = 2048;

// Words one A/D request guarantees in the FIFO: the threshold the set-up programmed,
// which it hands over as FifoDepth (the board has no fill count to read), or one word
// per conversion without the FIFO. Reading more would take the empty FIFO's repeated
// last word for samples.
uint32_t block_of(const TypeState &t) {
  if (!t.info.FifoEnable) return 1;
  return std::clamp<uint32_t>(t.info.FifoDepth, 1, kLargestFifo);
}

// Channels of one group of the stream: the scan's range, or the range the multiplexer
// steps through conversion by conversion; a range wraps from channel 31 to 0.
uint32_t group_of(const TypeState &t) {
  uint32_t low = t.info.LowChannel, high = t.info.HighChannel;
  return high >= low ? high - low + 1 : high + 33 - low;
}

// An overflow lost conversions the board cannot name, and the words still in the FIFO
// may lie on either side of the gap. They are let go with a FIFO reset (scan and FIFO
// bits kept), which also starts the converter's sequence again at the low channel; the
// buffer passes over the rest of the group under way, so that every later sample lands
// in its channel's slot. The queue's overflow count tells the library's status of it.
void recover(TypeState &t, uint32_t base, uint8_t control) {
  PortWrite8(base + kFifoControl,
             static_cast<uint8_t>((control & (kScanEnable | kFifoEnable)) | kFifoReset));
  if (t.info.TransferKind != kTransferCallback) {
    uint32_t group = group_of(t);
    t.skip += (group - t.phase % group) % group;
    t.phase = 0;
  }
  if (t.queue) overflows_of(t.queue).fetch_add(1, std::memory_order_acq_rel);
}

// A block the library has no room for yet is not read: the samples stay in the board's
// FIFO, the line stays high, and the routine is tried again when the interrupt is
// delivered again. The overflow flag is looked at first, room or not, so that no word
// from beyond a gap is ever taken.
bool drain_ad(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kAdIndex];
  uint32_t base = board.info.IoBase;
  uint8_t control = PortRead8(base + kFifoControl);
  if (control & kFifoOverflow) recover(t, base, control);
  // Positions passed over go before any later sample, in the order of the events.
  if (t.skip) {
    if (!service.post_event(number, kAdIndex, kEventSkipped, t.skip)) return false;
    t.skip = 0;
  }
  if (control & kFifoOverflow) return true; // the FIFO is empty: the request has gone
  uint32_t count = block_of(t);
  if (!service.event_room()) return false;
  if (t.info.TransferKind == kTransferCallback) { // no data queue: the callback only
    std::array<uint16_t, 512> discard;
    for (uint32_t left = count; left > 0;) {
      uint32_t run = std::min<uint32_t>(left, discard.size());
      PortReadWords(base + kAdData, discard.data(), static_cast<uint16_t>(run));
      left -= run;
    }
    return service.post_event(number, kAdIndex, kEventData, 0);
  }
  if (!t.queue) return false;
  uint8_t *chunk = producer_element(t.queue, chunk_bytes(t.queue));
  if (!chunk) return false;
  count = std::min(count, t.queue->Capacity);
  PortReadWords(base + kAdData, chunk_samples(chunk), static_cast<uint16_t>(count));
  set_chunk_count(chunk, count);
  producer_publish(t.queue);
  t.phase = (t.phase + count) % group_of(t);
  return service.post_event(number, kAdIndex, kEventData, count);
}

// One scan group of codes per counter 0 interrupt, every channel but the last held so
// that all outputs change together; in Cycle mode the chunk is played again.
void feed_da(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kDaIndex];
  if (!t.enabled || t.info.TransferKind != kTransferOutput || !t.queue) return;
  uint8_t *chunk = consumer_element(t.queue, chunk_bytes(t.queue));
  if (!chunk || t.info.HighChannel < t.info.LowChannel) return;
  uint32_t total = std::min(chunk_count(chunk), t.queue->Capacity);
  if (t.fed >= total && t.info.Cycle) t.fed = 0;
  uint32_t group = std::min<uint32_t>(t.info.HighChannel - t.info.LowChannel + 1u, total - t.fed);
  if (group == 0) return;
  const uint16_t *codes = chunk_samples(chunk) + t.fed;
  uint32_t base = board.info.IoBase;
  for (uint32_t i = 0; i < group; ++i) {
    uint32_t channel = (t.info.LowChannel + i) & 3;
    uint8_t hold = i + 1 < group ? kDaHold : 0;
    PortWrite8(base + kDaLow, static_cast<uint8_t>(codes[i]));
    PortWrite8(base + kDaControl, static_cast<uint8_t>(channel << kDaChannelShift | hold |
                                                       (codes[i] >> 8 & kDaDataHigh)));
  }
  t.fed += group;
  service.post_event(number, kDaIndex, kEventData, group);
}

// Every operation of the family carries the status register's offset as its ServiceCode;
// the requests are read there and acknowledged (which also selects page 0, as the board's
// own enable hook does).
uint32_t status_port(const BoardState &board) {
  for (const TypeState &t : board.types)
    if (t.enabled) return board.info.IoBase + t.info.ServiceCode;
  return board.info.IoBase;
}

} // namespace

bool service_routine(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board || !board->enabled) return false;
  uint32_t port = status_port(*board);
  uint8_t pending = PortRead8(port);
  bool claimed = false;
  if ((pending & kAdRequest) && board->types[kAdIndex].enabled)
    claimed = drain_ad(service, number, *board);
  if (!(pending & (kCounter0Request | kExternalRequest))) return claimed;
  // Acknowledged first: an edge while the routine runs makes a new request.
  PortWrite8(port, kAcknowledge);
  if (pending & kCounter0Request) {
    feed_da(service, number, *board);
    if (board->types[kTimerIndex].enabled) service.post_event(number, kTimerIndex, kEventData, 0);
  }
  if ((pending & kExternalRequest) && board->types[kExternalIndex].enabled)
    service.post_event(number, kExternalIndex, kEventData, 0);
  return true;
}

bool service_pending(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board || !board->enabled) return false;
  uint8_t pending = PortRead8(status_port(*board));
  uint8_t wanted = 0;
  if (board->types[kAdIndex].enabled) wanted |= kAdRequest;
  if (board->types[kDaIndex].enabled || board->types[kTimerIndex].enabled) wanted |= kCounter0Request;
  if (board->types[kExternalIndex].enabled) wanted |= kExternalRequest;
  return (pending & wanted) != 0;
}

static_assert(std::is_same_v<decltype(&service_routine), Routine>);
static_assert(std::is_same_v<decltype(&service_pending), Pending>);

} // namespace brd::fifo
