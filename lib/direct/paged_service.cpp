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

constexpr unsigned kIntRequests = 1;      // page 7: requests, 1s written acknowledge
constexpr uint8_t kUserSourceBits = 0x1C; // bits 2-4 of registers 0 and 1
constexpr uint8_t kAdRequest = 0x01;      // bit 0: the A/D FIFO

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

bool paged_service_routine(service::Service &service, uint8_t number) {
  service::BoardState *board = service.board(number);
  if (!board) return false;
  const uint32_t base = board->info.IoBase;
  const uint8_t page = PortRead8(base + kPageRegister);
  PortWrite8(base + kPageRegister, kPageControl);
  uint8_t pending = PortRead8(base + kIntControl) & PortRead8(base + kIntRequests);
  uint8_t user = pending & kUserSourceBits;
  if (user) {
    PortWrite8(base + kIntRequests, user);
    post_user_events(service, number, *board);
  }
  // The A/D FIFO by its fill count (pages 4 and 0).
  bool ad = (pending & kAdRequest) && service::drain_paged_ad(service, number);
  PortWrite8(base + kPageRegister, page);
  return user != 0 || ad;
}

} // namespace brd::direct
