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

} // namespace brd::service
