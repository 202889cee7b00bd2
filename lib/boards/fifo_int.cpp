// fifo_int.cpp - interrupt-driven transfers of the FIFO A/D family: the A/D set-up with
// its checks per member, board set-up and start with the pacer (counters 1 and 2), the
// D/A set-up paced by counter 0, the running-set byte and the engine's hooks.
#include "fifo_int.h"

#include "hw/board_state.h"

#include "board_regs.h"
#include "core/errors.h"
#include "core/shared_field.h"
#include "counter_8254.h"
#include "fifo_ad.h"
#include "fifo_family.h"
#include "fifo_regs.h"
#include "hw/int_engine.h"
#include "hw/service/shared_queue.h"

#include <atomic>

namespace brd::fifo {
namespace {

constexpr const char *kFifoLimit = "FIFO DEPTH MUST BE LESS THAN %d";
// The KORMAN's threshold register has 8 bits: 256 pairs (written as 0) at the most.
constexpr int kKormanDepthLimit = 512;

// How the members' A/D set-ups differ.
struct AdVariant {
  bool korman;       // no FIFO size check; the odd depth is refused before the busy test
  float max_rate;    // Hz
  bool from_81;      // KORMANI: the 2048-sample FIFO from revision 81 on, not at 81 only
  bool format_limit; // the FIFO limit's text names the size (not on the ARGOLA)
};
constexpr AdVariant kKorman{true, 200000.0f, false, true};
constexpr AdVariant kKormane{false, 250000.0f, false, true};
constexpr AdVariant kRufel{false, 200000.0f, false, true};
constexpr AdVariant kKormani{false, 250000.0f, true, true};
constexpr AdVariant kArgola{false, 250000.0f, false, false};

bool large_fifo(const BoardInfo *board, const AdVariant &v) {
  uint16_t revision = board->Config.FpgaRevision;
  return v.from_81 ? revision >= 81 : revision == 81;
}

// Channels of the record's range; a reversed range wraps to a count that divides
// nothing, and the count 0 (high just below low) is refused as dividing nothing too.
uint32_t channel_count(const BRDINTXFER *x) {
  return uint32_t{x->HighChannel} - x->LowChannel + 1u;
}
bool divides(uint32_t divisor, uint32_t n) {
  return divisor != 0 && n % divisor == 0;
}

void write_control_bit(const BoardInfo *board, uint8_t bit, bool on) {
  uint8_t control = read_reg(board, kTriggerControl);
  write_reg(board, kTriggerControl, on ? control | bit : control & ~bit);
}

// The counts are fields the event thread reads; a stop has already made it drop any
// event of the type queued before it, so a new run starts from zero.
void clear_counts(IntOperation &op) {
  store_shared(op.Transfers, uint32_t{0});
  store_shared(op.TotalTransfers, uint32_t{0});
  store_shared(op.LastTransfers, uint32_t{0});
}

BRDERROR odd_depth() {
  return set_error(5, "FIFO DEPTH MUST BE A POSITIVE MULTIPLE OF TWO");
}

// Every check in its order; the first failing one ends the request with the board
// untouched.
BRDERROR check_ad(BoardInfo *board, BRDINTXFER *x, bool scan, const AdVariant &v) {
  const bool fifo = x->FifoEnable != 0;
  if (!v.korman && fifo) {
    int size = large_fifo(board, v) ? 2048 : 1024;
    if (x->FifoDepth > size)
      return v.format_limit ? set_error_fmt(5, kFifoLimit, size) : set_error(5, kFifoLimit);
  }
  if (!x->SampleBuffer) return set_error(5, "INVALID SAMPLE BUFFER POINTER");
  if (x->ConversionRate > v.max_rate) return set_error(5, "INVALID CONVERSION RATE SPECIFIED");
  const uint32_t n = x->NumConversions, dump = x->DumpThreshold;
  if (dump > n) return set_error(5, "INVALID DUMP THRESHOLD SPECIFIED");
  if (x->FifoDepth == 0) x->FifoDepth = 1;
  const uint32_t depth = x->FifoDepth, channels = channel_count(x);
  if (fifo && n % depth) return set_error(5, "NUMBER OF CONVERSIONS NOT A MULTIPLE OF FIFO DEPTH");
  if (scan && !divides(channels, n))
    return set_error(5, "NUM CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE");
  if (fifo && dump && dump % depth)
    return set_error(5, "DUMP THRESHOLD MUST BE A MULTIPLE OF FIFO DEPTH");
  if (dump && n % dump) return set_error(5, "NUM CONVERSIONS NOT A MULTIPLE OF DUMP THRESHOLD");
  if (!fifo && dump && !divides(channels, dump))
    return set_error(5, "DUMP THRESHOLD MUST BE A MULTIPLE OF THE NUMBER OF CHANNELS");
  const bool odd = fifo && depth % 2;
  if (v.korman && odd) return odd_depth();
  // A deeper block than the register holds would interrupt at fewer samples than the
  // service then takes from the FIFO.
  if (v.korman && fifo && depth > kKormanDepthLimit)
    return set_error_fmt(5, kFifoLimit, kKormanDepthLimit);
  if (load_shared(board->ActiveInts) & kAdType)
    return set_error(6, "A/D INTERRUPT ALREADY IN PROGRESS");
  if (odd) return odd_depth();
  if (!v.korman && (large_fifo(board, v) || depth >= 512))
    if (BRDERROR error = enhanced_features(board, true)) return error;
  return 0;
}

// The FIFO interrupts at twice the threshold register: bits 7-0 at offset 6, bits 9-8
// on page 2 (which the KORMAN lacks); 0 stands for the register's whole span. Returns
// the samples the board will interrupt at, which is what the service may take per
// interrupt: the board has no fill count to read.
uint16_t write_threshold(const BoardInfo *board, uint16_t depth) {
  const bool korman = board->Config.BoardType == BRD_KORMAN;
  const uint8_t low = static_cast<uint8_t>(depth / 2);
  uint32_t pairs = low;
  if (!korman) {
    const uint8_t high = (depth / 512) & 3;
    select_page(board, kPageFifoThreshold);
    write_reg(board, kThresholdHigh, high);
    pairs |= uint32_t{high} << 8;
  }
  write_reg(board, kThreshold, low);
  if (pairs == 0) pairs = korman ? 256 : 1024;
  return static_cast<uint16_t>(2 * pairs);
}

BRDERROR start_ad(BoardInfo *board, BRDINTXFER *x, bool scan) {
  const bool fifo = x->FifoEnable != 0;
  write_reg(board, kIntEnable, running_set(board) & ~(kIntAd | kIntPacer));
  if (BRDERROR error = set_channel_range(board, x->LowChannel, x->HighChannel)) return error;
  reset_fifo(board);
  const uint16_t block = fifo ? write_threshold(board, x->FifoDepth) : x->FifoDepth;
  write_control_bit(board, kAdExternal, x->ExternalControl || x->ExternalControl2);
  // Bits 1-0 are cleared: the FIFO reset and bit 0, which nothing names.
  uint8_t control =
      read_reg(board, kFifoControl) & ~(0x01 | kFifoReset | kScanEnable | kFifoEnable);
  write_reg(board, kFifoControl, control | (fifo ? kFifoEnable : 0) | (scan ? kScanEnable : 0));

  IntOperation &op = board->IntOperation[0];
  op.ServiceCode = kServiceCode;
  clear_counts(op);
  store_shared(op.Overflows, uint32_t{0});
  op.InternalClock = x->InternalClock;
  op.FifoEnable = x->FifoEnable;
  op.ScanEnable = scan;
  op.Cycle = x->Cycle;
  op.DumpThreshold = x->DumpThreshold;
  op.FifoDepth = block; // what the board interrupts at: the depth asked for, once checked
  op.NumConversions = x->NumConversions;
  op.SampleBuffer = x->SampleBuffer;
  op.LowChannel = x->LowChannel;
  op.HighChannel = x->HighChannel;
  store_shared(board->IntActive, uint8_t{1});
  if (BRDERROR error = IntStart(board, kAdType)) return error;
  // Nothing is drained before the enable hook arms the A/D: the overflow check starts
  // from the queue's count as it stands, and no earlier operation's overflow is told.
  if (IntState *state = board_state<IntState>(board)) {
    store_shared(state->overflow_seen, uint8_t{0});
    auto *queue = static_cast<QueueHeader *>(op.DataQueue);
    state->recoveries_seen = queue ? overflows_of(queue).load(std::memory_order_acquire) : 0;
  }
  // The pacer starts after the engine, so no trigger comes before the service knows.
  if (x->InternalClock)
    if (BRDERROR error = i8254::set_rate_single(board, x->ConversionRate, i8254::kCascade))
      return error;
  x->ActualRate = board->PacerRate;
  int_enable_hook(board, kAdType);
  return 0;
}

BRDERROR ad_transfer(BoardInfo *board, void *record, bool scan, const AdVariant &v) {
  auto *x = static_cast<BRDINTXFER *>(record);
  if (BRDERROR error = check_ad(board, x, scan, v)) return error;
  return start_ad(board, x, scan);
}

BRDERROR da_transfer(BoardInfo *board, void *record, bool set_board) {
  auto *x = static_cast<BRDINTXFER *>(record);
  if (!x->SampleBuffer) return set_error(5, "INVALID SAMPLE BUFFER POINTER SPECIFIED");
  if (load_shared(board->ActiveInts) & (kDaType | kTimerType))
    return set_error(6, "D/A OR USER INTERRUPT ALREADY IN PROGRESS");
  if (x->ConversionRate > 10000000.0f) return set_error(5, "INVALID CONVERSION RATE SPECIFIED");
  if (x->LowChannel >= 4 || x->HighChannel >= 4) return set_error(5, "INVALID CHANNELS SPECIFIED");
  if (!divides(channel_count(x), x->NumConversions))
    return set_error(5, "NUMBER OF CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE");
  if (set_board) {
    write_reg(board, kIntEnable, running_set(board) & ~kIntCounter0);
    reset_fifo(board);
    write_control_bit(board, kDaExternal, x->ExternalControl2 != 0);
    write_control_bit(board, kCounter0Paces, x->InternalClock != 0);
    if (BRDERROR error = enhanced_features(board, true)) return error;
  }
  IntOperation &op = board->IntOperation[1];
  op.ServiceCode = kServiceCode;
  clear_counts(op);
  op.InternalClock = x->InternalClock;
  op.FifoEnable = 0;
  op.ScanEnable = 1;
  op.Cycle = x->Cycle;
  op.NumConversions = x->NumConversions;
  op.SampleBuffer = x->SampleBuffer;
  op.LowChannel = x->LowChannel;
  op.HighChannel = x->HighChannel;
  store_shared(board->IntActive, uint8_t{1});
  if (BRDERROR error = IntStart(board, kDaType)) return error;
  // Counter 0 paces the D/A whatever the clock option says.
  if (BRDERROR error = i8254::set_rate_single(board, x->ConversionRate, i8254::kCounter0))
    return error;
  x->ActualRate = board->PacerRate;
  int_enable_hook(board, kDaType);
  return 0;
}

} // namespace

uint8_t running_set(const BoardInfo *board) {
  const uint32_t active = load_shared(board->ActiveInts);
  uint8_t set = 0;
  if (active & kAdType) set |= kIntAd | (board->IntOperation[0].InternalClock ? kIntPacer : 0);
  if (active & kExternalType) set |= kIntExternal;
  if (active & (kDaType | kTimerType)) set |= kIntCounter0;
  return set;
}

BRDERROR int_enable_hook(BoardInfo *board, uint32_t mask) {
  write_reg(board, kPageSelect, kAcknowledge);
  const uint8_t set = running_set(board);
  switch (mask) {
  case kAdType:
    reset_fifo(board);
    write_reg(board, kIntEnable,
              set | kIntAd | (board->IntOperation[0].InternalClock ? kIntPacer : 0));
    break;
  case kDaType:
  case kTimerType:
    write_reg(board, kIntEnable, set | kIntCounter0);
    break;
  case kExternalType:
    write_reg(board, kIntEnable, set | kIntExternal);
    break;
  default:
    break;
  }
  return 0;
}

BRDERROR int_disable_hook(BoardInfo *board, uint32_t mask) {
  const uint8_t set = running_set(board);
  switch (mask) {
  case kAdType: // the pacer bit stays: the pacer runs on
    if (read_reg(board, kFifoControl) & kFifoOverflow)
      if (IntState *state = board_state<IntState>(board))
        store_shared(state->overflow_seen, uint8_t{1});
    write_reg(board, kIntEnable, set & ~kIntAd);
    reset_fifo(board);
    break;
  case kExternalType:
    write_reg(board, kIntEnable, set & ~kIntExternal);
    break;
  case kDaType:
  case kTimerType:
    write_reg(board, kIntEnable, set & ~kIntCounter0);
    break;
  default:
    break;
  }
  return 0;
}

// Overflows the service recovered from since the last check.
bool service_recovered(const BoardInfo *board, IntState &state) {
  auto *queue = static_cast<QueueHeader *>(board->IntOperation[0].DataQueue);
  if (!queue) return false;
  uint32_t count = overflows_of(queue).load(std::memory_order_acquire);
  bool moved = count != state.recoveries_seen;
  state.recoveries_seen = count;
  return moved;
}

BRDERROR overflow_check_hook(BoardInfo *board) {
  IntState *state = board_state<IntState>(board);
  bool earlier =
      state && std::atomic_ref(state->overflow_seen).exchange(0, std::memory_order_relaxed) != 0;
  bool recovered = state && service_recovered(board, *state);
  // While the A/D runs the service keeps the FIFO in step with the buffer: it recovers
  // from an overflow itself, and a reset from here could cut a scan group under it.
  bool serviced = (load_shared(board->ActiveInts) & kAdType) &&
                  !load_shared(board->IntOperation[0].Finished);
  bool now = !serviced && (read_reg(board, kFifoControl) & kFifoOverflow);
  if (now) reset_fifo(board);
  if (!now && !earlier && !recovered) return 0;
  return set_error(BRDERR_OVERFLOW, "FIFO OVERFLOW");
}

BRDERROR ad_sample_int_korman(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kKorman);
}
BRDERROR ad_scan_int_korman(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kKorman);
}
BRDERROR ad_sample_int_kormane(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kKormane);
}
BRDERROR ad_scan_int_kormane(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kKormane);
}
BRDERROR ad_sample_int_rufel(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kRufel);
}
BRDERROR ad_scan_int_rufel(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kRufel);
}
BRDERROR ad_sample_int_kormani(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kKormani);
}
BRDERROR ad_scan_int_kormani(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kKormani);
}
BRDERROR ad_sample_int_argola(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kArgola);
}
BRDERROR ad_scan_int_argola(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kArgola);
}
BRDERROR da_scan_int_korman(BoardInfo *b, void *r) {
  return da_transfer(b, r, false);
}
BRDERROR da_scan_int(BoardInfo *b, void *r) {
  return da_transfer(b, r, true);
}

} // namespace brd::fifo
