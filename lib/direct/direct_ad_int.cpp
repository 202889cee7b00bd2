// direct_ad_int.cpp - interrupt-driven A/D acquisition of the paged FPGA boards: the
// request's checks, the FIFO and operation set-up, the start through the interrupt
// engine with the clock counter, and pause, resume and cancel.
#include "direct_analog.h"

#include "direct_counters.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/shared_field.h"
#include "hw/board_lock.h"
#include "hw/int_engine.h"

namespace brd::direct {
namespace {

constexpr const char *kNull = "ARGUMENT CANNOT BE NULL!";
constexpr uint32_t kAdType = 1;

// Page 0 and page 4 registers.
constexpr uint8_t kChannels = 2, kClock = 5, kScan = 6;
constexpr uint8_t kClockRunning = 0x04;
constexpr uint8_t kThresholdLow = 0, kThresholdHigh = 1, kFifoEnable = 12, kFifoFlags = 13;
constexpr uint8_t kFifoReset = 0x80;
constexpr uint8_t kAdIntEnable = 0x01; // page 7 register 0

// Counter commands (page 3 register 5, command in bits 7-4).
constexpr uint8_t kCounterEnable = 4, kCounterIdle = 0, kCounterReset = 15;

using Scan = AdScan;

AdRequest request_of(const TAVORADINT *r) {
  return {r->FIFOEnable, r->FIFOThreshold, r->Cycle, r->NumConversions, r->ADBuffer};
}

bool in_range(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

// A multiple test that has nothing to divide by fails as "not a multiple": a channel
// range of no channels (the high channel below the low one) or a threshold of 0.
bool multiple_of(int32_t n, int32_t divisor) {
  return divisor > 0 && n % divisor == 0;
}

Scan read_scan(const BoardInfo *b) {
  select_page(b, kPageAd);
  Scan s{};
  s.on = read_reg(b, kScan) & 1;
  uint8_t range = read_reg(b, kChannels);
  s.low = range & 15;
  s.high = range >> 4;
  s.channels = s.on ? int32_t{s.high} - s.low + 1 : 1;
  return s;
}

BRDERROR check_request(const BoardInfo *b, const TAVORADINT *r, const Scan &scan) {
  if (BRDERROR rc = ad_check_counts(request_of(r), scan)) return rc;
  if (!in_range(r->Cycle, 0, 1))
    return set_error(5, "Invalid Cycle value is specified. The valid values are 0-1");
  if (!in_range(r->ADClk, 0, 3))
    return set_error(5, "Invalid ADClk value is specified. The valid values are 0-3");
  if (BRDERROR rc = ad_check_conversions(request_of(r))) return rc;
  if (!r->ADBuffer) return set_error(5, "ADBuffer Pointer is NULL");
  if (load_shared(b->ActiveInts) & kAdType)
    return set_error(6, "A/D INTERRUPT ALREADY IN PROGRESS");
  return 0;
}

void setup_fifo(const BoardInfo *b, const TAVORADINT *r) {
  select_page(b, kPageFifo);
  write_reg(b, kFifoEnable, 0);
  write_reg(b, kFifoFlags, kFifoReset);
  if (r->FIFOEnable != 1) return;
  write_reg(b, kFifoEnable, 1);
  write_reg(b, kFifoFlags, kFifoReset);
  write_reg(b, kThresholdLow, static_cast<uint8_t>(r->FIFOThreshold));
  write_reg(b, kThresholdHigh, static_cast<uint8_t>((r->FIFOThreshold >> 8) & 0x0F));
}

} // namespace

BRDERROR ad_check_counts(const AdRequest &r, const AdScan &scan) {
  const bool fifo = r.fifo_enable == 1;
  if (scan.on) {
    if (!multiple_of(r.conversions, scan.channels))
      return set_error(5, "Num of A/D Conversions must be multiple of Number of channels in "
                          "Scan range");
    if (fifo && !multiple_of(r.threshold, scan.channels))
      return set_error(5, "FIFO Threshold must be multiple of Number of channels in Scan range");
  }
  if (fifo) {
    if (!in_range(r.threshold, 0, 2048))
      return set_error(5, "Invalid FIFOThreshold value specified !. The valid values are 0 - 2048");
    if (!multiple_of(r.conversions, r.threshold))
      return set_error(5, "Num of A/D Conversions must be multiple of FIFO Threshold");
  }
  return 0;
}

// The engine fills NumConversions samples of ADBuffer: a count below 1 names no buffer.
BRDERROR ad_check_conversions(const AdRequest &r) {
  if (r.conversions < 1)
    return set_error(5,
                     "Invalid NumConversions value specified !. The valid values are 1 and above");
  return 0;
}

void ad_fill_operation(BoardInfo *b, const AdRequest &r, const AdScan &scan, uint8_t service_code) {
  IntOperation &op = b->IntOperation[0];
  const bool fifo = r.fifo_enable == 1;
  op.InternalClock = 0;
  store_shared(op.Transfers, uint32_t{0});
  store_shared(op.TotalTransfers, uint32_t{0});
  store_shared(op.LastTransfers, uint32_t{0});
  store_shared(op.Overflows, uint32_t{0});
  op.FifoEnable = fifo ? 1 : 0;
  op.ScanEnable = scan.on ? 1 : 0;
  op.Cycle = static_cast<uint32_t>(r.cycle);
  op.NumConversions = static_cast<uint32_t>(r.conversions);
  op.SampleBuffer = reinterpret_cast<uint16_t *>(r.buffer);
  op.LowChannel = scan.low;
  op.HighChannel = scan.high;
  op.DumpThreshold =
      fifo ? static_cast<uint32_t>(r.threshold) : static_cast<uint32_t>(scan.channels);
  op.FifoDepth = static_cast<uint16_t>(r.threshold);
  op.ServiceCode = service_code;
  store_shared(b->IntActive, uint8_t{1});
}

// The stop waits, with the board's lock, for an event the event thread is copying into
// ADBuffer: once it returns the buffer is the application's again.
BRDERROR ad_stop(BoardInfo *b) {
  BoardLock lock(b, BoardLock::Failure::Quiet);
  store_shared(b->IntOperation[0].Finished, uint8_t{1});
  return IntStop(b, kAdType);
}

void ad_stop_finished(BoardInfo *b) {
  if ((load_shared(b->ActiveInts) & kAdType) && load_shared(b->IntOperation[0].Finished))
    (void)ad_stop(b);
}

namespace {

void set_int_enable(const BoardInfo *b, bool on) {
  select_page(b, kPageControl);
  update_reg(b, kIntControl, kAdIntEnable, on);
}

void set_clock_running(const BoardInfo *b, bool on) {
  select_page(b, kPageAd);
  update_reg(b, kClock, kClockRunning, on);
}

// The counter that clocks the A/D (sources 2 and 3), or -1.
int clock_counter(const BoardInfo *b) {
  select_page(b, kPageAd);
  uint8_t source = read_reg(b, kClock) & 3;
  return source >= 2 ? source - 2 : -1;
}

// The raw counter function: command `command` with data nibble `data` to `counter`.
void counter_command(BoardInfo *b, uint8_t counter, uint8_t command, uint8_t data) {
  TAVORCOUNTER c{};
  c.CounterNumber = counter;
  c.CounterCommand = command;
  c.CommandData = data;
  (void)counter_function(b, &c);
}

BRDERROR check_board(const AnalogModel &m, const BoardInfo *b) {
  if (BRDERROR rc = require_ad(*m.model, m.ad_missing)) return rc;
  if (!b) return set_error(5, kNull);
  return 0;
}

} // namespace

BRDERROR ad_int(const AnalogModel &m, BoardInfo *b, TAVORADINT *r) {
  if (BRDERROR rc = require_ad(*m.model, m.ad_missing)) return rc;
  if (!b || !r) return set_error(5, kNull);
  if (!in_range(r->FIFOEnable, 0, 1))
    return set_error(5, "Invalid FIFOEnable value is specified. The valid values are 0-1");
  // A buffer the last acquisition filled without Cycle ended it: it is stopped here, so
  // that a new one can start without a cancel.
  ad_stop_finished(b);
  const Scan scan = read_scan(b);
  if (BRDERROR rc = check_request(b, r, scan)) return rc;
  set_clock_running(b, false);
  setup_fifo(b, r);
  select_page(b, kPageAd);
  ad_fill_operation(b, request_of(r), scan, 1);
  if (BRDERROR rc = IntStart(b, kAdType)) return rc;
  const uint8_t counter = static_cast<uint8_t>(r->ADClk - 2);
  if (r->ADClk >= 2) {
    counter_command(b, counter, kCounterEnable, 0);
    counter_command(b, counter, kCounterIdle, 0);
  }
  set_int_enable(b, true);
  if (r->ADClk >= 2) counter_command(b, counter, kCounterEnable, 1);
  set_clock_running(b, true);
  return 0;
}

BRDERROR ad_int_pause(const AnalogModel &m, BoardInfo *b) {
  if (BRDERROR rc = check_board(m, b)) return rc;
  set_clock_running(b, false);
  int counter = clock_counter(b);
  if (counter >= 0) {
    counter_command(b, static_cast<uint8_t>(counter), kCounterEnable, 0);
    counter_command(b, static_cast<uint8_t>(counter), kCounterIdle, 0);
  }
  set_int_enable(b, false); // page 7 stays selected
  return 0;
}

BRDERROR ad_int_resume(const AnalogModel &m, BoardInfo *b) {
  if (BRDERROR rc = check_board(m, b)) return rc;
  set_int_enable(b, true);
  set_clock_running(b, true);
  int counter = clock_counter(b);
  if (counter >= 0) counter_command(b, static_cast<uint8_t>(counter), kCounterEnable, 1);
  return 0;
}

BRDERROR ad_int_cancel(const AnalogModel &m, BoardInfo *b) {
  if (BRDERROR rc = check_board(m, b)) return rc;
  set_int_enable(b, false);
  int counter = clock_counter(b);
  if (counter >= 0) {
    counter_command(b, static_cast<uint8_t>(counter), kCounterEnable, 0);
    counter_command(b, static_cast<uint8_t>(counter), kCounterReset, 0);
  }
  if (!(load_shared(b->ActiveInts) & kAdType))
    return set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
  if (BRDERROR rc = ad_stop(b)) return rc;
  select_page(b, kPageAd);
  return 0;
}

} // namespace brd::direct
