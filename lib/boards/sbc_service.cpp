// sbc_service.cpp - the interrupt service routine of the single-board computers
// (family codes 19 and 35). The register set has no request register (their operations
// carry ServiceCode 0, where the FIFO family's name their status register): the armed
// source is taken as the interrupt's. The board's interrupt and clock control register
// arms them one per operation (the A/D FIFO threshold, counter 1, the external input),
// and the set-ups run one source at a time (sbc_int.h), so the armed one is the cause.
// Each is acknowledged by its strobe of offset 0.
#include "sbc_service.h"

#include "core/board_info.h"
#include "hw/ports.h"
#include "hw/service/routines.h"
#include "hw/service/service.h"
#include "sbc_regs.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace brd::sbc {
namespace {

using namespace brd::service;

// Type indexes of the family's operations (sbc_int.h names their masks).
constexpr uint32_t kAdIndex = 0;       // mask 1
constexpr uint32_t kDaIndex = 1;       // mask 2
constexpr uint32_t kExternalIndex = 2; // mask 4: user interrupt from the external input
constexpr uint32_t kTimerIndex = 4;    // mask 16: user interrupt from counter 1

// A D/A conversion takes a few microseconds; a converter still busy after this many
// reads of its status is written anyway rather than hold up the service.
constexpr int kDaBusyPolls = 100;

void discard_words(uint32_t port, uint32_t count) {
  std::array<uint16_t, 512> discard;
  for (uint32_t left = count; left > 0;) {
    uint32_t run = std::min<uint32_t>(left, discard.size());
    PortReadWords(port, discard.data(), static_cast<uint16_t>(run));
    left -= run;
  }
}

// The FIFO holds at least its threshold: one block of FifoDepth samples (one sample
// without the FIFO, whose threshold is then 1). VANTIS's extended mode requests at 512
// samples whatever its depth (its set-up writes no threshold there), which is at least
// the 48 to 512 of its block. A block the library has no room for yet is not read: the
// samples stay in the board's FIFO, its request stays, and the routine is tried again
// when the interrupt is delivered again.
//
// A buffer filled once is complete after NumConversions samples; blocks that come
// before the library has stopped the operation are read and let go, so that nothing
// beyond the buffer is counted or notified. TypeState::fed counts the samples handed
// over.
bool drain_ad(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kAdIndex];
  const uint32_t base = board.info.IoBase;
  uint32_t count = t.info.FifoEnable ? std::max<uint32_t>(t.info.FifoDepth, 1) : 1;
  if (t.info.TransferKind == kTransferCallback) { // no data queue: the callback only
    if (!service.event_room()) return false;
    discard_words(base + kAdData, count);
    PortWrite8(base + kCommand, kAckAd);
    return service.post_event(number, kAdIndex, kEventData, 0);
  }
  const uint32_t left =
      t.info.Cycle ? count : t.info.NumConversions - std::min(t.fed, t.info.NumConversions);
  if (left == 0) {
    discard_words(base + kAdData, count);
    PortWrite8(base + kCommand, kAckAd);
    return true;
  }
  if (!service.event_room() || !t.queue) return false;
  uint8_t *chunk = producer_element(t.queue, chunk_bytes(t.queue));
  if (!chunk) return false;
  const uint32_t kept = std::min({count, t.queue->Capacity, left});
  PortReadWords(base + kAdData, chunk_samples(chunk), static_cast<uint16_t>(kept));
  if (kept < count && kept == left) discard_words(base + kAdData, count - kept);
  // Acknowledged once the block is out: a request that stands after it is a new block.
  PortWrite8(base + kCommand, kAckAd);
  set_chunk_count(chunk, kept);
  producer_publish(t.queue);
  t.fed += kept;
  return service.post_event(number, kAdIndex, kEventData, kept);
}

void wait_da_idle(uint32_t base) {
  for (int i = 0; i < kDaBusyPolls && (PortRead8(base + kControl) >> kDaBusyBit & 1); ++i) {
  }
}

// One group of codes (LowChannel to HighChannel) per interrupt of counter 1, from the
// chunk the library handed over whole; in Cycle mode the chunk is played again.
void feed_da(Service &service, uint8_t number, BoardState &board) {
  TypeState &t = board.types[kDaIndex];
  if (t.info.TransferKind == kTransferCallback) {
    service.post_event(number, kDaIndex, kEventData, 0);
    return;
  }
  if (t.info.TransferKind != kTransferOutput || !t.queue) return;
  uint8_t *chunk = consumer_element(t.queue, chunk_bytes(t.queue));
  if (!chunk || t.info.HighChannel < t.info.LowChannel) return;
  const uint32_t total = std::min(chunk_count(chunk), t.queue->Capacity);
  if (t.fed >= total && t.info.Cycle) t.fed = 0;
  const uint32_t group =
      std::min<uint32_t>(t.info.HighChannel - t.info.LowChannel + 1u, total - t.fed);
  if (group == 0) return;
  const uint16_t *codes = chunk_samples(chunk) + t.fed;
  const uint32_t base = board.info.IoBase;
  for (uint32_t i = 0; i < group; ++i) {
    const auto channel = static_cast<uint8_t>((t.info.LowChannel + i) % kDaChannels);
    wait_da_idle(base);
    PortWrite8(base + kDaLow, static_cast<uint8_t>(codes[i]));
    PortWrite8(base + kDaHigh,
               static_cast<uint8_t>((codes[i] >> 8 & kDaDataHigh) | channel << kDaChannelShift));
  }
  t.fed += group;
  service.post_event(number, kDaIndex, kEventData, group);
}

} // namespace

bool service_routine(Service &service, uint8_t number) {
  BoardState *board = service.board(number);
  if (!board || !board->enabled) return false;
  const uint32_t base = board->info.IoBase;
  bool claimed = false;
  if (board->types[kAdIndex].enabled) claimed = drain_ad(service, number, *board);
  const bool counter1 = board->types[kDaIndex].enabled || board->types[kTimerIndex].enabled;
  const bool external = board->types[kExternalIndex].enabled;
  if ((counter1 || external) && !service.event_room()) return claimed;
  // Acknowledged first: a count or an edge while the routine runs makes a new request.
  if (counter1) {
    PortWrite8(base + kCommand, kAckCounter1);
    if (board->types[kDaIndex].enabled) feed_da(service, number, *board);
    if (board->types[kTimerIndex].enabled) service.post_event(number, kTimerIndex, kEventData, 0);
    claimed = true;
  }
  if (external) {
    PortWrite8(base + kCommand, kAckExternal);
    service.post_event(number, kExternalIndex, kEventData, 0);
    claimed = true;
  }
  return claimed;
}

static_assert(std::is_same_v<decltype(&service_routine), Routine>);

} // namespace brd::sbc
