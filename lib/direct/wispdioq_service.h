// wispdioq_service.h - the interrupt service routine of the WISPDIOQ board (family 49).
#pragma once

#include "hw/service/service.h"

#include <cstdint>

namespace brd::direct::wispdioq {

/// Services one interrupt of a WISPDIOQ board: with the program's page and register 7
/// kept aside, reads the edges latched for ports 0-2 on sub-page 3 and clears those
/// read, with one event for each callback operation of the board. True when an edge
/// was latched.
bool service_routine(service::Service &service, uint8_t board);

} // namespace brd::direct::wispdioq
