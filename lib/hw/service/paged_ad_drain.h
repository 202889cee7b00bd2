// paged_ad_drain.h - the A/D part of the interrupt service of the paged FPGA boards
// (TAVOR, PELLAR): their FIFO drained by its fill count.
#pragma once

#include <cstdint>

namespace brd::service {

class Service;

/// Drains the A/D FIFO of board `board` into the data queue of its A/D operation
/// (type 1): the fill count and flags from page 4, then whole blocks of the operation's
/// FifoDepth (with the FIFO on; every waiting sample without it) read as 16-bit words
/// at page 0 register 0, one chunk and one event each. After an overflow the FIFO is
/// reset and the buffer passes over the rest of the channel group under way (one
/// kEventSkipped event, counted in the queue's Overflows). Runs inside the family's
/// routine, which keeps the interrupted program's page and selects it again. True when
/// the request was taken: the FIFO holds less than a block now.
bool drain_paged_ad(Service &service, uint8_t board);

/// How a board reaches the registers the drain uses: paged (page register at +15), or
/// flat with page p register r at 16 x p + r (HOLTAN); and its overflow flag.
struct DrainLayout {
  bool flat;
  uint8_t overflow_flag; // of the FIFO flags (page 4 register 13)
};
inline constexpr DrainLayout kPagedDrain{false, 0x10};
inline constexpr DrainLayout kFlatDrain{true, 0x08};
/// The port of page `page` register `reg`, the page selected first on a paged board.
uint32_t drain_port(const DrainLayout &layout, uint32_t base, uint8_t page, uint32_t reg);
/// drain_paged_ad on a board of `layout`; a flat board keeps no page to put back.
bool drain_ad(Service &service, uint8_t board, const DrainLayout &layout);

} // namespace brd::service
