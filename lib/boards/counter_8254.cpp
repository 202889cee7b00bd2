// counter_8254.cpp - the 82C54 counter/timers: where each board type has them, how it
// clocks counter 0, the rate setting with the divisor-pair search, direct set and the
// read-back of all three counters.
#include "counter_8254.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "descriptor.h"
#include "fifo_family.h"
#include "fifo_regs.h"

#include <cmath>

namespace brd::i8254 {
namespace {

constexpr uint8_t kReadBackAll = 0xCE; // latch count and status of counters 0, 1, 2

// A board type without a timer has no counter commands; none reaches here without one.
const Timer *timer_of(const BoardInfo *board) {
  return descriptor_of(board).timer;
}

constexpr uint32_t kFastHz = 10000000;
constexpr uint32_t kSlowHz = 10000;
constexpr float kSlowAbove = 32000.0f; // counts at 10 MHz beyond which 10 kHz is taken

constexpr const char *kBadRate = "INVALID CLOCK RATE SPECIFIED";
// Ten times the largest count the boards' clocks give at 1 Hz. Near 2^32 the search can
// count down for minutes before it finds a pair that fits.
constexpr uint32_t kMaxCascadeCount = 100000000;

void open(const BoardInfo *board, const Timer &t) {
  if (t.paged) fifo::select_page(board, fifo::kPageCounters);
}

// The whole count clock / rate, or false when it is 0 or does not fit 32 bits (a rate
// above the clock, or none at all): such a count is never divided by or written.
bool count_for(double clock_hz, float rate, uint32_t *count) {
  const double n = clock_hz / rate;
  if (!(n >= 1.0) || n >= 4294967296.0) return false;
  *count = static_cast<uint32_t>(n);
  return true;
}

// A 16-bit count of 0 counts 65536 on the 82C54.
double counted(uint16_t divisor) {
  return divisor ? divisor : 65536.0;
}

BRDERROR program_single(BoardInfo *board, const Timer &t, float rate, uint8_t counter) {
  const uint32_t board_hz = board->Config.ClockFrequency; // a packed field: copied out
  double hz = t.clock0 == Clock0::Fixed ? t.clock0_hz : board_hz;
  bool slow = false;
  if (t.clock0 == Clock0::Selectable) {
    slow = static_cast<float>(kFastHz / rate) > kSlowAbove;
    hz = slow ? kSlowHz : kFastHz;
  }
  uint32_t count = 0;
  if (!count_for(hz, rate, &count)) {
    if (t.single_counters) return 0; // a divisor of 0 is not written
    return set_error(5, kBadRate);
  }
  const auto divisor = static_cast<uint16_t>(count); // the low 16 bits, unchecked
  if (t.clock0 == Clock0::Selectable) {
    uint8_t control = read_reg(board, fifo::kTriggerControl) & ~fifo::kCounter0Slow;
    write_reg(board, fifo::kTriggerControl, slow ? control | fifo::kCounter0Slow : control);
  }
  direct_set(board, kMode2[counter], counter, divisor);
  board->PacerRate = static_cast<float>(hz / counted(divisor));
  return 0;
}

// Counter 2 divides the clock by q and counter 1 its output by d, with d * q as close
// to clock / rate as the search finds.
BRDERROR program_cascade(BoardInfo *board, const Timer &t, float rate) {
  const double hz = board->Config.ClockFrequency;
  uint32_t n = 0;
  if (!count_for(hz, rate, &n) || n > kMaxCascadeCount) return set_error(5, kBadRate);
  if (t.paged) read_reg(board, fifo::kTriggerControl);
  const uint16_t d = divisor_pair(n);
  const auto q = static_cast<uint16_t>(n / d);
  direct_set(board, kMode2[2], 2, q);
  direct_set(board, kMode2[1], 1, d);
  // Only a running A/D operation alone takes its pacer rate from here.
  if (board->ActiveInts == 1) board->PacerRate = static_cast<float>(hz / (counted(q) * d));
  return 0;
}

} // namespace

uint16_t divisor_pair(uint32_t n) {
  if (n == 0) return 1;
  for (;; --n) {
    // Kept to 16 bits as the search always has: near 2^32 the start wraps to small values.
    const uint32_t start = static_cast<uint32_t>(std::sqrt(static_cast<double>(n)) + 1.0) & 0xFFFFu;
    for (uint32_t d = start; d >= 2; --d)
      if (n % d == 0 && n / d < 65536) return static_cast<uint16_t>(d);
    if (n == 1) return 1;
  }
}

BRDERROR set_rate_single(BoardInfo *board, float rate, uint32_t counter) {
  const Timer *timer = timer_of(board);
  if (!timer) return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  const Timer &t = *timer;
  if (t.rate_check && rate < 1.0f) return set_error(5, kBadRate);
  if (counter == kCounter0) return program_single(board, t, rate, 0);
  if (counter == kCascade || (t.single_counters && counter == 4))
    return program_cascade(board, t, rate);
  if (t.single_counters && (counter == 1 || counter == 2))
    return program_single(board, t, rate, static_cast<uint8_t>(counter));
  return 0;
}

BRDERROR direct_set(const BoardInfo *board, uint8_t control, uint8_t counter, uint32_t data) {
  if (counter > 2) return set_error(5, "INVALID COUNTER NUMBER SPECIFIED");
  const Timer *timer = timer_of(board);
  if (!timer) return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  const Timer &t = *timer;
  open(board, t);
  write_reg(board, t.data + 3u, control);
  write_reg(board, t.data + counter, static_cast<uint8_t>(data));
  write_reg(board, t.data + counter, static_cast<uint8_t>(data >> 8));
  return 0;
}

// Counter 0 and then the cascaded pair, both to the same rate.
BRDERROR set_rate(BoardInfo *board, void *record) {
  const float rate = *static_cast<const float *>(record);
  if (BRDERROR error = set_rate_single(board, rate, kCounter0)) return error;
  return set_rate_single(board, rate, kCascade);
}

BRDERROR set_rate_command(BoardInfo *board, void *record) {
  const auto *r = static_cast<const CounterRateRecord *>(record);
  return set_rate_single(board, r->Rate, r->Counter);
}

BRDERROR direct_set_command(BoardInfo *board, void *record) {
  const auto *cr = static_cast<const BRDCR *>(record);
  if (!cr) return set_error(5, "ARGUMENT CANNOT BE NULL!");
  return direct_set(board, cr->CtrCtrl, cr->CtrNum, cr->CtrData);
}

// One latch command, then status, low byte and high byte of each counter.
BRDERROR read(BoardInfo *board, void *record) {
  auto *cr = static_cast<BRDCR *>(record);
  if (!cr) return set_error(5, "ARGUMENT CANNOT BE NULL!");
  const Timer *timer = timer_of(board);
  if (!timer) return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  const Timer &t = *timer;
  open(board, t);
  write_reg(board, t.data + 3u, kReadBackAll);
  for (unsigned c = 0; c < 3; ++c) {
    const unsigned port = t.data + c;
    cr->Counter[c].CtrStatus = read_reg(board, port);
    const uint8_t low = read_reg(board, port);
    const uint8_t high = read_reg(board, port);
    cr->Counter[c].CtrValue = high * 256u + low;
  }
  return 0;
}

} // namespace brd::i8254
