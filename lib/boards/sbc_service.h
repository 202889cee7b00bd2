// sbc_service.h - the interrupt service routine of the single-board computers.
#pragma once

#include <cstdint>

namespace brd::service {
class Service;
}

namespace brd::sbc {

/// Services one interrupt of a MIRADA, MIRADAII, MIRADAIII, VANTIS or ZELD (family 19)
/// or of a QUILLA (family 35): a block of FifoDepth samples from the A/D FIFO into the
/// data queue, one group of D/A codes per counter 1 interrupt, the user interrupts of
/// counter 1 and of the external input; each source acknowledged through offset 0.
/// Matches service::Routine; true when the interrupt was the board's and was cleared.
bool service_routine(service::Service &service, uint8_t board);

} // namespace brd::sbc
