// wispdioq_service.cpp - the interrupt service routine of the WISPDIOQ board: it runs
// between two port accesses of the interrupted program, so it may select page 0 and
// sub-page 3 as long as it puts the program's page and register 7 back.
#include "wispdioq_service.h"

#include "direct_board.h"
#include "hw/ports.h"
#include "paged_service.h"
#include "wispdioq.h"

namespace brd::direct::wispdioq {

bool service_routine(service::Service &service, uint8_t number) {
  service::BoardState *board = service.board(number);
  if (!board) return false;
  const uint32_t base = board->info.IoBase;
  const uint8_t page = PortRead8(base + kPageRegister);
  PortWrite8(base + kPageRegister, kPageAd);
  const uint8_t reg7 = PortRead8(base + kLockSubPage);
  PortWrite8(base + kLockSubPage, static_cast<uint8_t>((reg7 & 0x3F) | (kSubPageClear << 6)));
  uint8_t latched = 0;
  for (unsigned i = 0; i < 3; ++i) {
    uint8_t edges = PortRead8(base + kSubPageRegs + i);
    // The 0s written clear the edges read; one that came meanwhile stays for the next.
    if (edges) PortWrite8(base + kSubPageRegs + i, static_cast<uint8_t>(~edges));
    latched |= edges;
  }
  PortWrite8(base + kLockSubPage, reg7);
  PortWrite8(base + kPageRegister, page);
  if (!latched) return false;
  post_user_events(service, number, *board);
  return true;
}

} // namespace brd::direct::wispdioq
