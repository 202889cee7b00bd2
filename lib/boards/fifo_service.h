// fifo_service.h - the interrupt service routine of the 32-channel FIFO A/D family.
#pragma once

#include <cstdint>

namespace brd::service {
class Service;
}

namespace brd::fifo {

/// Services one interrupt of a KORMAN, KORMANE, KORMANI, ARGOLA (family 12) or RUFEL
/// (family 32), by the board's status register: A/D FIFO blocks into the data queue
/// (after an overflow, a FIFO reset and a kEventSkipped event to the next boundary of
/// the channel range, counted in the queue's Overflows), D/A codes on counter 0's
/// interrupts, and the user interrupts. Matches service::Routine; true when the
/// interrupt was the board's and was cleared.
bool service_routine(service::Service &service, uint8_t board);

/// Whether the board's status register shows a request of an operation that runs (the
/// FIFO at its threshold, counter 0, the external input), for a polled service: a
/// read of the status register, which changes nothing. Matches service::Pending.
bool service_pending(service::Service &service, uint8_t board);

} // namespace brd::fifo
