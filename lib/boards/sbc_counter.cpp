// sbc_counter.cpp - direct set, read-back and rate programming of the single-board
// computers' two counters.
#include "sbc_counter.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "sbc.h"

namespace brd::sbc {
namespace {

constexpr float kClock10M = 10000000.0f;
constexpr float kClock1M = 1000000.0f;
constexpr float kClock100k = 100000.0f;
constexpr uint32_t kLatchPauseMs = 2;
// Load comes last because the count bytes that direct_set writes next belong to it.
constexpr uint8_t kCounterSetup[] = {kCounterStop, kCounterClear, kCounterLoad};

void counters_page0(const BoardInfo *board) {
  if (member_of(board).counters_page0) select_page(board, kPageCounters);
}

BRDERROR check_counter(uint32_t counter) {
  if (counter > 1) return set_error(5, "INVALID COUNTER NUMBER SPECIFIED");
  return 0;
}

// Both counters share one set of command codes; adding kCounter1Select addresses counter 1. Any
// number other than 1 yields counter 0's code, so callers check the number first.
uint8_t command_of(uint8_t counter, uint8_t command) {
  return static_cast<uint8_t>(command + (counter == 1 ? kCounter1Select : 0));
}

} // namespace

// A set bit picks the slower clock of its own counter and has no effect on the other; with the bit
// clear, either counter runs from 10 MHz.
float counter_clock(uint8_t int_control, uint8_t counter) {
  if (counter == 0 && (int_control & kCounter0Clock1M)) return kClock1M;
  if (counter == 1 && (int_control & kCounter1Clock100k)) return kClock100k;
  return kClock10M;
}

uint32_t rate_divisor(float clock, float rate, uint8_t counter) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(rate >= 1.0f)) return 0;
  const double divisor = static_cast<double>(clock) / rate; // truncated toward zero below
  const uint32_t max = counter == 1 ? kCounter1Max : kCounter0Max;
  // The bound is max + 1 because the fraction is cut off afterwards: a quotient between max and
  // max + 1 still fits. At 100 Hz, counter 1 needs 100000 from 10 MHz, too wide for 16 bits, but
  // 1000 from 100 kHz.
  if (!(divisor >= 1.0) || divisor >= max + 1.0) return 0;
  return static_cast<uint32_t>(divisor);
}

// Bits of `data` above the counter's width are dropped without an error, so counter_rate checks
// the divisor before it calls this.
BRDERROR direct_set(const BoardInfo *board, uint8_t control, uint32_t data, uint8_t counter) {
  if (BRDERROR error = check_counter(counter)) return error;
  counters_page0(board);
  for (uint8_t command : kCounterSetup)
    write_reg(board, kCounterCommand, command_of(counter, command));
  write_reg(board, kCounterData, static_cast<uint8_t>(data));
  write_reg(board, kCounterData + 1, static_cast<uint8_t>(data >> 8));
  if (counter == 0) write_reg(board, kCounterData + 2, static_cast<uint8_t>(data >> 16));
  // The control command goes last, once the whole count has been written.
  write_reg(board, kCounterCommand, command_of(counter, control));
  return 0;
}

// A divisor cut to the counter's width would run at another rate, and a rate above the
// clock has no divisor at all.
BRDERROR counter_rate(BoardInfo *board, float rate, uint8_t counter) {
  if (!(rate >= 1.0f)) return set_error(5, kClockRateText);
  if (BRDERROR error = check_counter(counter)) return error;
  const float clock = counter_clock(read_reg(board, kIntControl), counter);
  const uint32_t divisor = rate_divisor(clock, rate, counter);
  if (!divisor) return set_error(5, kClockRateText);
  if (member_of(board).rate_page0) select_page(board, kPageCounters);
  if (BRDERROR error = direct_set(board, kCounterRateMode, divisor, counter)) return error;
  // Cutting the divisor down makes the real rate equal to or above the request: 3 MHz from 10 MHz
  // gives divisor 3 and about 3.33 MHz.
  board->PacerRate = clock / static_cast<float>(divisor);
  return 0;
}

// Counter 0 is programmed first and keeps its new rate even if counter 1 then refuses. On success
// PacerRate holds counter 1's rate.
BRDERROR set_rate_command(BoardInfo *board, void *record) {
  const float rate = *static_cast<const float *>(record);
  if (BRDERROR error = counter_rate(board, rate, 0)) return error;
  return counter_rate(board, rate, 1);
}

BRDERROR set_rate_single_command(BoardInfo *board, void *record) {
  const auto *r = static_cast<const CounterRateRecord *>(record);
  if (!(r->Rate >= 1.0f)) return set_error(5, kClockRateText);
  // Checked before the cast below, which keeps only eight bits and would turn 256 into 0.
  if (BRDERROR error = check_counter(r->Counter)) return error;
  return counter_rate(board, r->Rate, static_cast<uint8_t>(r->Counter));
}

BRDERROR direct_set_command(BoardInfo *board, void *record) {
  const auto *cr = static_cast<const BRDCR *>(record);
  return direct_set(board, cr->CtrCtrl, cr->CtrData, cr->CtrNum);
}

// Counter 0's count is three bytes, counter 1's the first two.
BRDERROR read_command(BoardInfo *board, void *record) {
  auto *cr = static_cast<BRDCR *>(record);
  counters_page0(board);
  for (uint8_t counter = 0; counter < 2; ++counter) {
    // The counters share the data bytes, so each one is latched and read out before the other's
    // turn.
    write_reg(board, kCounterCommand, command_of(counter, kCounterLatch));
    SleepMs(kLatchPauseMs);
    uint32_t count = read_reg(board, kCounterData);
    count |= uint32_t{read_reg(board, kCounterData + 1)} << 8;
    const uint32_t high = read_reg(board, kCounterData + 2);
    if (counter == 0) count |= high << 16;
    cr->Counter[counter].CtrValue = count;
  }
  // CtrNum is an output here: the number of counts stored.
  cr->CtrNum = 2;
  return 0;
}

} // namespace brd::sbc
