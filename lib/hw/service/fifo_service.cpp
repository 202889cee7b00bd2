// fifo_service.cpp - the interrupt service routine of the 32-channel FIFO A/D family
// (family codes 12 and 32): drains the A/D FIFO into the data queue, feeds the D/A from
// its output chunk on counter 0's interrupts, posts the user interrupts, and
// acknowledges the board.
#include "routines.h"
#include "service.h"

#include "hw/ports.h"

#include <algorithm>
#include <array>

namespace brd::service {
namespace {

// Registers, offsets from the I/O base. Every operation of the family carries
// ServiceCode 8: the offset of the board's interrupt status and acknowledge register.
constexpr uint32_t kData = 0;    // read 16: next A/D sample from the FIFO
constexpr uint32_t kDacLow = 4;  // write: D/A data bits 7-0
constexpr uint32_t kDacCtrl = 5; // write: channel (7-6), hold (5), data bits 11-8
constexpr uint8_t kDacHold = 0x20;
// Status bits read at ServiceCode, and the acknowledge written there (which also
// selects register page 0, as the board's own enable hook does).
constexpr uint8_t kAdPending = 0x10;       // the FIFO holds its threshold (one sample)
constexpr uint8_t kCounter0Pending = 0x08; // counter 0 rose: D/A update, timer interrupt
constexpr uint8_t kExternalPending = 0x04; // the external interrupt input
constexpr uint8_t kAcknowledge = 0x08;     // clears the counter 0 and external requests

// Type indexes of the family's operations.
constexpr uint32_t kAdType = 0;       // mask 1
constexpr uint32_t kDaType = 1;       // mask 2
constexpr uint32_t kExternalType = 2; // mask 4: user interrupt from the external input
constexpr uint32_t kTimerType = 4;    // mask 16: user interrupt from counter 0

// A block the library has no room for yet is not read: the samples stay in the board's
// FIFO (whose overflow flag tells if it fills), the line stays high, and the routine is
// tried again when the interrupt is delivered again.
bool drain_ad(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kAdType];
  uint32_t base = board.info.IoBase;
  uint32_t count = t.info.FifoEnable ? std::max<uint32_t>(t.info.FifoDepth, 1) : 1;
  if (!service.event_room()) return false;
  if (t.info.TransferKind == kTransferCallback) { // no data queue: the callback only
    std::array<uint16_t, 512> discard;
    for (uint32_t left = count; left > 0;) {
      uint32_t run = std::min<uint32_t>(left, discard.size());
      PortReadWords(base + kData, discard.data(), static_cast<uint16_t>(run));
      left -= run;
    }
    return service.post_event(number, kAdType, kEventData, 0);
  }
  if (!t.queue) return false;
  uint8_t *chunk = producer_element(t.queue, chunk_bytes(t.queue));
  if (!chunk) return false;
  count = std::min(count, t.queue->Capacity);
  PortReadWords(base + kData, chunk_samples(chunk), static_cast<uint16_t>(count));
  set_chunk_count(chunk, count);
  producer_publish(t.queue);
  return service.post_event(number, kAdType, kEventData, count);
}

// One scan group of codes per counter 0 interrupt, every channel but the last held so
// that all outputs change together; in Cycle mode the chunk is played again.
void feed_da(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kDaType];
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
    uint8_t hold = i + 1 < group ? kDacHold : 0;
    PortWrite8(base + kDacLow, static_cast<uint8_t>(codes[i]));
    PortWrite8(base + kDacCtrl, static_cast<uint8_t>(channel << 6 | hold | (codes[i] >> 8 & 0x0F)));
  }
  t.fed += group;
  service.post_event(number, kDaType, kEventData, group);
}

// The status register is at the ServiceCode of the board's lowest enabled type.
uint32_t status_port(const BoardState &board) {
  for (const TypeState &t : board.types)
    if (t.enabled) return board.info.IoBase + t.info.ServiceCode;
  return board.info.IoBase;
}

} // namespace

bool fifo_family_routine(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board || !board->enabled) return false;
  uint32_t port = status_port(*board);
  uint8_t pending = PortRead8(port);
  bool claimed = false;
  if ((pending & kAdPending) && board->types[kAdType].enabled)
    claimed = drain_ad(service, number, *board);
  if (!(pending & (kCounter0Pending | kExternalPending))) return claimed;
  // Acknowledged first: an edge while the routine runs makes a new request.
  PortWrite8(port, kAcknowledge);
  if (pending & kCounter0Pending) {
    feed_da(service, number, *board);
    if (board->types[kTimerType].enabled) service.post_event(number, kTimerType, kEventData, 0);
  }
  if ((pending & kExternalPending) && board->types[kExternalType].enabled)
    service.post_event(number, kExternalType, kEventData, 0);
  return true;
}

} // namespace brd::service
