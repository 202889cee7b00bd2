// fifo_user_int.cpp - the FIFO family's user-interrupt source: counter 0 paces the
// interrupt from its 10 MHz or 10 kHz clock, or from an external clock.
#include "fifo_user_int.h"

#include "board_regs.h"
#include "counter_8254.h"

namespace brd::fifo {
namespace {

constexpr unsigned kIntControl = 10; // bit 1 counter-0 pacing, bit 6 its 10 kHz clock
constexpr uint8_t kCounter0Pacing = 0x02;
constexpr uint8_t kCounter0Slow = 0x40;
constexpr uint8_t kClockSlow = 0; // ClockSource: 10 kHz
constexpr uint8_t kClockFast = 1; // 10 MHz
constexpr uint8_t kClockExternal = 2;
constexpr uint8_t kRateGenerator0 = 0x34; // counter 0, mode 2, low then high byte

} // namespace

BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  auto control =
      static_cast<uint8_t>(read_reg(board, kIntControl) & ~(kCounter0Slow | kCounter0Pacing));
  if (r.IntSource == 0 && r.ClockSource == kClockSlow) control |= kCounter0Slow | kCounter0Pacing;
  if (r.IntSource == 0 && r.ClockSource == kClockFast) control |= kCounter0Pacing;
  write_reg(board, kIntControl, control);
  return 0;
}

BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  if (r.Rate != 0) return i8254::set_rate_single(board, r.Rate, i8254::kCounter0);
  if (r.ClockSource == kClockExternal) return i8254::direct_set(board, kRateGenerator0, 0, 1);
  return 0;
}

} // namespace brd::fifo
