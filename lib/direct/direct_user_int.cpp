// direct_user_int.cpp - user interrupts of the paged FPGA boards: the source's interrupt
// operation is prepared and started (or marked finished and stopped) in the interrupt
// engine, and its enable bit in page 7 register 0 arms it on the board.
#include "direct_user_int.h"

#include "core/shared_field.h"
#include "hw/int_engine.h"

#include <atomic>
#include <bit>

namespace brd::direct {
namespace {

constexpr unsigned kDigitalSelect = 2; // page 7 register 2 (TAVOR): Edge x 128 + BitSelect
constexpr uint32_t kMaxBitSelect = 21;
constexpr uint8_t kServiceCode = 1;
constexpr uint8_t kUserModeNotify = 1; // after each notification of the A/D acquisition
constexpr uint8_t kUserModeEvery = 2;  // on every event
constexpr uint32_t kDigitalSource = 4;

constexpr const char *kSourceRunText =
    "Invalid Source value specified !.The valid values are (2 -4)";
constexpr const char *kBitSelectText =
    "Invalid BitSelect value specified !.The valid values are (0 -21)";
constexpr const char *kEdgeText = "Invalid Edge value specified !.The valid values are (0 -1)";
constexpr const char *kActiveText =
    "Interrupt is already active, concurrent interrupts are not supported!";
constexpr const char *kModeText = "Invalid Mode value specified !.The valid values are (0 -2)";

/// One TAVOR user interrupt at a time in the process.
std::atomic<bool> g_tavor_active{false};

IntOperation &operation_of(BoardInfo *board, uint32_t mask) {
  return board->IntOperation[std::countr_zero(mask)];
}

// Prepares the source's operation to call `func` on every event and starts it.
void start_source(BoardInfo *board, const UserSource &s, UserCallback func) {
  IntOperation &op = operation_of(board, s.mask);
  op.InternalClock = s.internal_clock;
  op.ServiceCode = kServiceCode;
  store_shared(op.UserFunc, func);
  store_shared(op.UserMode, kUserModeEvery);
  IntStart(board, s.mask); // a failure stays the last error only
}

// Takes the callback off the source's operation and stops it.
void stop_source(BoardInfo *board, const UserSource &s) {
  IntOperation &op = operation_of(board, s.mask);
  op.InternalClock = s.internal_clock;
  op.ServiceCode = kServiceCode;
  store_shared(op.UserFunc, UserCallback{nullptr});
  store_shared(op.UserMode, kUserModeEvery);
  store_shared(op.Finished, uint8_t{1});
  IntStop(board, s.mask); // a failure stays the last error only
}

void set_enable(BoardInfo *board, const UserSource &s, bool on) {
  select_page(board, kPageControl);
  update_reg(board, kIntControl, static_cast<uint8_t>(1u << s.enable_bit), on);
}

// The source checks of run and cancel.
BRDERROR check_run_source(BoardInfo *board, uint32_t source) {
  if (!board) return set_error(5, kNullArgument);
  if (source < 2 || source > 4) return set_error(5, kSourceRunText);
  return 0;
}

BRDERROR check_digital(uint32_t bit_select, uint32_t edge) {
  if (bit_select > kMaxBitSelect) return set_error(5, kBitSelectText);
  if (edge > 1) return set_error(5, kEdgeText);
  return 0;
}

BRDERROR check_pellar(const PELLARUSERINT *u, const BoardInfo *board) {
  if (!board || !u) return set_error(5, kNullArgument);
  if (u->Mode > 2) return set_error(5, kModeText);
  if (u->Source > 2)
    return set_error(5, "Invalid Source value specified !.The valid values are (0 -2)");
  return 0;
}

} // namespace

bool tavor_user_int_active() {
  return g_tavor_active.load();
}

BRDERROR tavor_user_int_config(BoardInfo *board, TAVORUSERINT *u) {
  if (!board || !u) return set_error(5, kNullArgument);
  if (u->Enable > 1)
    return set_error(5, "Invalid Enable value specified !.The valid values are (0 or 1)");
  if (u->Mode > 2) return set_error(5, kModeText);
  if (u->Source > 4)
    return set_error(5, "Invalid Source value specified !.The valid values are (0 -4)");
  if (u->Source == kDigitalSource)
    if (BRDERROR rc = check_digital(u->BitSelect, u->Edge)) return rc;
  if (g_tavor_active.load()) return set_error(16, kActiveText);
  if (u->Mode != (u->Source == 0 ? 2u : 0u))
    return set_error(5, "Invalid combination of user interrupt mode and interrupt source");

  // Taken in one step: two boards configured from two threads cannot both have it.
  bool idle = false;
  if (!g_tavor_active.compare_exchange_strong(idle, true)) return set_error(16, kActiveText);
  const UserSource &s = kTavor.user_sources[u->Source];
  if (u->Source == 0) { // the A/D acquisition's own operation calls back
    IntOperation &op = operation_of(board, s.mask);
    op.InternalClock = 0;
    store_shared(op.UserMode, kUserModeNotify);
    store_shared(op.UserFunc, u->UserFunc);
    g_tavor_active.store(false);
    return 0;
  }
  if (s.mask) start_source(board, s, u->UserFunc); // source 1 has nothing to start
  return 0;
}

BRDERROR tavor_user_int_run(BoardInfo *board, uint32_t source, uint32_t bit_select, uint32_t edge) {
  if (BRDERROR rc = check_run_source(board, source)) return rc;
  if (source == kDigitalSource)
    if (BRDERROR rc = check_digital(bit_select, edge)) return rc;
  store_shared(board->IntActive, uint8_t{1});
  set_enable(board, kTavor.user_sources[source], true);
  if (source == kDigitalSource)
    write_reg(board, kDigitalSelect, static_cast<uint8_t>(edge * 128 + bit_select));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR tavor_user_int_cancel(BoardInfo *board, uint32_t source) {
  if (BRDERROR rc = check_run_source(board, source)) return rc;
  const UserSource &s = kTavor.user_sources[source];
  set_enable(board, s, false);
  select_page(board, kPageAd);
  stop_source(board, s);
  g_tavor_active.store(false);
  return 0;
}

BRDERROR pellar_user_int_set(BoardInfo *board, PELLARUSERINT *u) {
  if (BRDERROR rc = check_pellar(u, board)) return rc;
  select_page(board, kPageControl);
  store_shared(board->IntActive, uint8_t{1});
  if (u->Mode == 0) {
    const UserSource &s = kPellar.user_sources[u->Source];
    set_enable(board, s, u->Enable != 0);
    if (u->Enable)
      start_source(board, s, u->UserFunc);
    else
      stop_source(board, s);
  }
  select_page(board, kPageAd);
  return 0;
}

BRDERROR pellar_user_int_stop(BoardInfo *board, PELLARUSERINT *u) {
  if (BRDERROR rc = check_pellar(u, board)) return rc;
  select_page(board, kPageControl);
  if (u->Mode == 0) {
    const UserSource &s = kPellar.user_sources[u->Source];
    set_enable(board, s, false);
    stop_source(board, s);
  }
  select_page(board, kPageAd);
  return 0;
}

} // namespace brd::direct
