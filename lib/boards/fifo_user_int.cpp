// fifo_user_int.cpp - the FIFO family's user-interrupt source: counter 0 paces the
// interrupt from its 10 MHz or 10 kHz clock, or from an external clock.
#include "fifo_user_int.h"

#include "board_regs.h"
#include "counter_8254.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

constexpr uint8_t kClockSlow = 0; // ClockSource: 10 kHz
constexpr uint8_t kClockFast = 1; // 10 MHz
constexpr uint8_t kClockExternal = 2;

} // namespace

BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  auto control =
      static_cast<uint8_t>(read_reg(board, kTriggerControl) & ~(kCounter0Slow | kCounter0Paces));
  if (r.IntSource == 0 && r.ClockSource == kClockSlow) control |= kCounter0Slow | kCounter0Paces;
  if (r.IntSource == 0 && r.ClockSource == kClockFast) control |= kCounter0Paces;
  write_reg(board, kTriggerControl, control);
  return 0;
}

BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  if (r.Rate != 0) return i8254::set_rate_single(board, r.Rate, i8254::kCounter0);
  if (r.ClockSource == kClockExternal) return i8254::direct_set(board, i8254::kMode2[0], 0, 1);
  return 0;
}

} // namespace brd::fifo
