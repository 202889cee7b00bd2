// paged_service.cpp - the interrupt service routine of the paged FPGA boards. It runs
// between two port accesses of the interrupted program (the platform sees to that), so
// it may select page 7 as long as it selects the program's page again before it ends.
#include "paged_service.h"

#include "direct_board.h"
#include "hw/ports.h"
#include "hw/service/paged_ad_drain.h"
#include "hw/service/plugin_messages.h"

namespace brd::direct {
namespace {

constexpr unsigned kIntRequests = 1;          // page 7: requests, 1s written acknowledge
constexpr uint8_t kUserSourceBits = 0x1C;     // bits 2-4 of registers 0 and 1
constexpr uint8_t kVorinhexSourceBits = 0x0E; // VORINHEX: bits 1-3
constexpr uint8_t kAdRequest = 0x01;          // bit 0: the A/D FIFO

} // namespace

// The sources share one line and the user interrupts run one at a time: every callback
// operation of the board hears of it.
void post_user_events(service::Service &service, uint8_t number, const service::BoardState &board) {
  for (uint32_t type = 0; type < service::kServiceTypes; ++type) {
    const service::TypeState &t = board.types[type];
    if (t.enabled && t.info.TransferKind == kTransferCallback)
      service.post_event(number, type, kEventData, 0);
  }
}

namespace {

bool service_board(service::Service &service, uint8_t number, const service::DrainLayout &layout,
                   uint8_t user_bits = kUserSourceBits) {
  service::BoardState *board = service.board(number);
  if (!board) return false;
  const uint32_t base = board->info.IoBase;
  const uint8_t page = layout.flat ? 0 : PortRead8(base + kPageRegister);
  const uint32_t control = service::drain_port(layout, base, kPageControl, 0);
  uint8_t pending = PortRead8(control + kIntControl) & PortRead8(control + kIntRequests);
  uint8_t user = pending & user_bits;
  if (user) {
    PortWrite8(control + kIntRequests, user);
    post_user_events(service, number, *board);
  }
  // The A/D FIFO by its fill count (pages 4 and 0).
  bool ad = (pending & kAdRequest) && service::drain_ad(service, number, layout);
  if (!layout.flat) PortWrite8(base + kPageRegister, page);
  return user != 0 || ad;
}

} // namespace

bool paged_service_routine(service::Service &service, uint8_t number) {
  return service_board(service, number, service::kPagedDrain);
}

bool flat_service_routine(service::Service &service, uint8_t number) {
  return service_board(service, number, service::kFlatDrain);
}

bool vorinhex_service_routine(service::Service &service, uint8_t number) {
  return service_board(service, number, service::kPagedDrain, kVorinhexSourceBits);
}

} // namespace brd::direct
