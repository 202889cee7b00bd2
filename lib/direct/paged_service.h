// paged_service.h - the interrupt service routine of the paged FPGA boards (family 41).
#pragma once

#include "hw/service/service.h"

#include <cstdint>

namespace brd::direct {

/// Services one interrupt of a TAVOR or PELLAR board: with the page the interrupted
/// program had selected kept aside, reads page 7's enables (register 0) and requests
/// (register 1), acknowledges the user-interrupt sources' requests (1s written to
/// register 1) with one event for each callback operation of the board, drains the A/D
/// FIFO on its request (service::drain_paged_ad), and selects the
/// program's page again. True when a request was serviced.
bool paged_service_routine(service::Service &service, uint8_t board);
/// The same for HOLTAN (family 47), whose page p register r is its register 16 x p + r:
/// nothing to select or put back.
bool flat_service_routine(service::Service &service, uint8_t board);
/// The same for VORINHEX (families 44 and 45): its user sources at bits 1-3, no A/D.
bool vorinhex_service_routine(service::Service &service, uint8_t board);

/// One event for each callback operation of `board` (number `number`): what a direct
/// board's user-interrupt request is told by.
void post_user_events(service::Service &service, uint8_t number, const service::BoardState &board);

} // namespace brd::direct
