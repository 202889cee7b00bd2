// fifo_counter0.cpp - counter 0 of the FIFO family's 82C54: rate setting and direct set.
#include "fifo_counter0.h"

#include "board_regs.h"
#include "fifo_family.h"
#include "frame/errors.h"

namespace brd::fifo {
namespace {

constexpr unsigned kCounterClock = 10;   // bit 6: counter 0 clock 10 kHz instead of 10 MHz
constexpr unsigned kCounterData = 12;    // page 0: counters 0, 1, 2 at 12, 13, 14
constexpr unsigned kCounterControl = 15; // page 0: 82C54 control word
constexpr uint8_t kSlowClock = 0x40;
constexpr uint8_t kRateGenerator0 = 0x34; // counter 0, mode 2, low then high byte
constexpr float kFastHz = 10000000.0f;
constexpr float kSlowHz = 10000.0f;
constexpr float kSlowAbove = 32000.0f; // clock periods per output period

} // namespace

BRDERROR counter_direct_set(const BoardInfo *board, uint8_t control, uint32_t data,
                            uint8_t counter) {
  if (counter > 2) return set_error(5, "INVALID COUNTER NUMBER SPECIFIED");
  select_page(board, kPageCounters);
  write_reg(board, kCounterControl, control);
  write_reg(board, kCounterData + counter, static_cast<uint8_t>(data));
  write_reg(board, kCounterData + counter, static_cast<uint8_t>(data >> 8));
  return 0;
}

BRDERROR counter0_set_rate(BoardInfo *board, float rate) {
  if (!(rate >= 1.0f)) return set_error(5, "INVALID CLOCK RATE SPECIFIED");
  auto clock_bits = static_cast<uint8_t>(read_reg(board, kCounterClock) & ~kSlowClock);
  float periods = kFastHz / rate;
  float clock = kFastHz;
  if (periods > kSlowAbove) {
    clock_bits |= kSlowClock;
    clock = kSlowHz;
  }
  write_reg(board, kCounterClock, clock_bits);
  auto divisor = static_cast<uint16_t>(static_cast<uint32_t>(clock / rate));
  if (BRDERROR rc = counter_direct_set(board, kRateGenerator0, divisor, 0)) return rc;
  // A rate above the clock gives no divisor; no rate is produced then.
  board->PacerRate = divisor ? clock / divisor : 0.0f;
  return 0;
}

} // namespace brd::fifo
