// flat_user_int.cpp - user interrupts of NAVIMAX and ZANDER: a source's interrupt
// operation is started by the configuration, its enable bit in register 112 arms it.
#include "direct_user_int.h"
#include "flat_board.h"
#include "paged_service.h"

#include "core/shared_field.h"

namespace brd::direct::flat {
namespace {

constexpr uint8_t kServiceCode = 0x71;
constexpr const char *kNullText = "INPUT ARGUMENT CANNOT BE NULL";

// Has to pass before b.sources is indexed, as max_source is the last valid index of that table.
BRDERROR check_source(const FlatBoard &b, uint32_t source) {
  if (source > b.max_source)
    return set_error(5, "Invalid Source value specified !.The valid values are (0 -4)");
  return 0;
}

// Enable bit 5 becomes mask 0x20 of register 112.
void set_enable(BoardInfo *board, const UserSource &s, bool on) {
  update_reg(board, kIntEnable, static_cast<uint8_t>(1u << s.enable_bit), on);
}

} // namespace

BRDERROR user_int_config(const FlatBoard &b, BoardInfo *board, const NAVIMAXUSERINT *u) {
  if (!board || !u) return set_error(5, kNullText);
  if (u->Mode > 2)
    return set_error(5, "Invalid Mode value specified !.The valid values are (0 -2)");
  if (BRDERROR rc = check_source(b, u->Source)) return rc;
  // The flag is only tested here; it is set by the run, so configuring twice before a run is not
  // refused.
  if (b.active->load())
    return set_error(16, "Interrupt is already active, concurrent interrupts are not supported!");
  if (u->Mode != 0 && (b.mode0_all_sources || u->Source == 0))
    return set_error(5, "Invalid combination of user interrupt mode and interrupt source");
  if (b.config_marks_active) store_shared(board->IntActive, uint8_t{1});
  // A start that fails is not returned: the result is still 0 and only the last error tells of it.
  start_source(board, b.sources[u->Source], u->UserFunc, kServiceCode);
  return 0;
}

BRDERROR user_int_run(const FlatBoard &b, BoardInfo *board, uint32_t source) {
  if (!board) return set_error(5, kNullText);
  if (BRDERROR rc = check_source(b, source)) return rc;
  // Set before the enable bit, so that IntActive is already 1 when the first interrupt can arrive.
  if (!b.config_marks_active) store_shared(board->IntActive, uint8_t{1});
  set_enable(board, b.sources[source], true);
  b.active->store(true);
  return 0;
}

BRDERROR user_int_cancel(const FlatBoard &b, BoardInfo *board, uint32_t source) {
  if (!board) return set_error(5, kNullText);
  if (BRDERROR rc = check_source(b, source)) return rc;
  if (b.config_marks_active) store_shared(board->IntActive, uint8_t{0});
  const UserSource &s = b.sources[source];
  // The source is disarmed before its operation is stopped, so the board raises no new request for
  // an operation that is going away.
  set_enable(board, s, false);
  stop_source(board, s, kServiceCode);
  b.active->store(false);
  return 0;
}

bool service_routine(service::Service &service, uint8_t number) {
  service::BoardState *board = service.board(number);
  if (!board) return false;
  // The value is dropped because the read itself is what matters. It comes before the callbacks
  // are posted, so the line is released first.
  PortRead8(board->info.IoBase + kIntEnable);
  post_user_events(service, number, *board);
  return false;
}

} // namespace brd::direct::flat
