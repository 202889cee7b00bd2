// sbc_int.cpp - interrupt-driven transfers of the single-board computers: the A/D
// set-up with the FIFO threshold and extended mode of each member, paced by counter 0;
// the D/A set-up paced by counter 1; the arm and disarm hooks; the user interrupt's
// source and counter.
#include "sbc_int.h"

#include "board_regs.h"
#include "board_release.h"
#include "core/errors.h"
#include "core/shared_field.h"
#include "hw/int_engine.h"
#include "sbc.h"
#include "sbc_ad.h"
#include "sbc_counter.h"

namespace brd::sbc {
namespace {

constexpr float kClock10M = 10000000.0f;
constexpr float kClock1M = 1000000.0f;

constexpr const char *kDepthMax2048 =
    "INVALID FIFO THRESHOLD SPECIFIED; THE FIFO Depth IS GREATER THAN FIFO DEPTH MAX OF 2048";
constexpr const char *kExtendedRule =
    "INVALID FIFO THRESHOLD SPECIFIED; EXTENDED FIFO THRESHOLD MUST BE 48-2048 AND A MULTIPLE "
    "OF 8 or 0-47 FOR NON-EXTENDED MODE";
constexpr const char *kDepthMax48 = "INVALID FIFO THRESHOLD SPECIFIED; MUST BE 48 or LESS";
constexpr const char *kDepthMax512 = "INVALID FIFO THRESHOLD SPECIFIED; MUST BE 512 or LESS";
constexpr const char *kDumpNotDividing = "DUMP THRESHOLD NOT A MULTIPLE OF NUM CONVERSIONS";
constexpr const char *kConversionsNotDivided = "NUM CONVERSIONS NOT A MULTIPLE OF DUMP THRESHOLD";

/// How the FIFO threshold is programmed.
enum class Threshold : uint8_t {
  Plain,             // offset 5 only (MIRADA, ZELD: no extended mode)
  ExtendedInEights,  // page 2's extended mode from 49 on, then the threshold counts eights
  ExtendedUnwritten, // VANTIS: extended mode from 48 on, and then no threshold is written
};

// How the members' A/D set-ups differ.
struct AdVariant {
  float max_rate;
  uint16_t max_depth;
  const char *depth_text; // above max_depth
  const char *zero_text;  // a FIFO depth of 0, which would divide nothing
  bool multiple_of_8;     // extended depths must be multiples of 8 (kExtendedRule)
  bool fifo_required;     // MIRADA and ZELD interrupt only per FIFO block
  const char *dump_text;  // a dump threshold that does not divide NumConversions
  Threshold threshold;
  bool wait_after_control; // the input settles after the scan bit is written
  bool depth_rule_always;  // QUILLA: the multiple-of-8 rule also without FifoEnable
};
constexpr AdVariant kMiradaiii{.max_rate = 250000.0f,
                               .max_depth = kFifoDepthMax,
                               .depth_text = kDepthMax2048,
                               .zero_text = kExtendedRule,
                               .multiple_of_8 = true,
                               .fifo_required = false,
                               .dump_text = kDumpNotDividing,
                               .threshold = Threshold::ExtendedInEights,
                               .wait_after_control = true,
                               .depth_rule_always = false};
constexpr AdVariant kQuilla = [] {
  AdVariant v = kMiradaiii;
  v.depth_rule_always = true;
  return v;
}();
constexpr AdVariant kMirada{.max_rate = 100000.0f,
                            .max_depth = 48,
                            .depth_text = kDepthMax48,
                            .zero_text = kDepthMax48,
                            .multiple_of_8 = false,
                            .fifo_required = true,
                            .dump_text = kConversionsNotDivided,
                            .threshold = Threshold::Plain,
                            .wait_after_control = false,
                            .depth_rule_always = false};
constexpr AdVariant kVantis{.max_rate = 250000.0f,
                            .max_depth = 512,
                            .depth_text = kDepthMax512,
                            .zero_text = kDepthMax512,
                            .multiple_of_8 = false,
                            .fifo_required = false,
                            .dump_text = kConversionsNotDivided,
                            .threshold = Threshold::ExtendedUnwritten,
                            .wait_after_control = true,
                            .depth_rule_always = false};

constexpr uint16_t kVantisExtendedFrom = 48;

// A range whose high end is below its low end has no channels and divides nothing.
int channel_count(const BRDINTXFER *x) {
  return int{x->HighChannel} - int{x->LowChannel} + 1;
}
bool divides(int divisor, uint32_t n) {
  return divisor > 0 && n % static_cast<uint32_t>(divisor) == 0;
}

uint8_t with(uint8_t byte, uint8_t bits, bool on) {
  return static_cast<uint8_t>(on ? byte | bits : byte & ~bits);
}

// The event thread may still be counting a stale event of the type.
void clear_counts(IntOperation &op) {
  store_shared(op.Transfers, uint32_t{0});
  store_shared(op.TotalTransfers, uint32_t{0});
  store_shared(op.LastTransfers, uint32_t{0});
  store_shared(op.Overflows, uint32_t{0});
}

BRDERROR arm(BoardInfo *board, uint32_t mask) {
  return board->IntEnableHook ? board->IntEnableHook(board, mask) : 0;
}

// Every check in its order; the first failing one ends the request with the board
// untouched.
BRDERROR check_ad(const BoardInfo *board, const BRDINTXFER *x, bool scan, const AdVariant &v) {
  const bool fifo = x->FifoEnable != 0;
  if (!x->SampleBuffer) return set_error(5, "INVALID SAMPLE BUFFER POINTER");
  if (x->ConversionRate > v.max_rate) return set_error(5, "INVALID CONVERSION RATE SPECIFIED");
  if (v.fifo_required && !fifo)
    return set_error(5, "ZELDORIA NEEDS FIFO ENABLED (WITH FIFO DEPTH 1-48)");
  if (x->FifoDepth > v.max_depth) return set_error(5, v.depth_text);
  const uint32_t n = x->NumConversions, dump = x->DumpThreshold, depth = x->FifoDepth;
  const int channels = channel_count(x);
  if (fifo) {
    if (depth == 0) return set_error(5, v.zero_text);
    if (v.multiple_of_8 && depth >= kExtendedFrom && depth % kExtendedUnit)
      return set_error(5, kExtendedRule);
    if (n % depth) return set_error(5, "NUMBER OF CONVERSIONS NOT A MULTIPLE OF FIFO DEPTH");
  } else if (v.depth_rule_always && depth >= kExtendedFrom && depth % kExtendedUnit) {
    return set_error(5, kExtendedRule);
  }
  if (scan && !divides(channels, n))
    return set_error(5, "NUM CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE");
  if (dump) {
    if (fifo && dump % depth)
      return set_error(5, "DUMP THRESHOLD MUST BE A MULTIPLE OF FIFO DEPTH");
    if (!fifo && !divides(channels, dump))
      return set_error(5, "DUMP THRESHOLD MUST BE A MULTIPLE OF THE NUMBER OF CHANNELS");
    if (n % dump) return set_error(5, v.dump_text);
  }
  const uint32_t running = load_shared(board->ActiveInts);
  if (running & kAdType) return set_error(6, kAdBusy);
  if (running & kNotAdTypes) return set_error(6, kDaOrUserBusy);
  // The pacer is programmed once the operation runs: a rate it cannot make is refused
  // now. The set-up gives counter 0 10 MHz when the record's option byte is set.
  const float clock = x->SbcOption ? kClock10M : kClock1M;
  if (x->InternalClock && !rate_divisor(clock, x->ConversionRate, 0))
    return set_error(5, kClockRateText);
  return 0;
}

void program_threshold(const BoardInfo *board, uint16_t depth, Threshold threshold) {
  if (threshold == Threshold::Plain) {
    write_reg(board, kThreshold, static_cast<uint8_t>(depth));
    return;
  }
  const uint16_t from =
      threshold == Threshold::ExtendedInEights ? kExtendedFrom : kVantisExtendedFrom;
  select_page(board, kPageAnalog);
  if (depth < from) {
    write_reg(board, kExtendedFifo, 0);
    select_page(board, kPageCounters);
    write_reg(board, kThreshold, static_cast<uint8_t>(depth));
    return;
  }
  write_reg(board, kExtendedFifo, 1);
  // 2048 samples are 256 eights, which the 8-bit register holds as 0.
  if (threshold == Threshold::ExtendedInEights)
    write_reg(board, kThreshold, static_cast<uint8_t>(depth / kExtendedUnit));
  select_page(board, kPageCounters);
}

BRDERROR start_ad(BoardInfo *board, BRDINTXFER *x, bool scan, const AdVariant &v) {
  enhanced_first(board);
  write_reg(board, kIntControl, with(read_reg(board, kIntControl), kIntAd, false));
  if (BRDERROR error = set_channel_range(board, x->LowChannel, x->HighChannel)) return error;
  write_reg(board, kCommand, kFifoReset);
  if (!x->FifoEnable) x->FifoDepth = 1; // one interrupt per conversion
  program_threshold(board, x->FifoDepth, v.threshold);

  const auto control =
      static_cast<uint8_t>((read_reg(board, kControl) & kGainMask) | (scan ? kScanEnable : 0));
  uint8_t clocks = read_reg(board, kIntControl);
  clocks = with(clocks, kAdNotPaced, !x->InternalClock);
  clocks = with(clocks, kCounter0Clock1M, !x->SbcOption);
  write_reg(board, kIntControl, clocks);
  write_reg(board, kControl, control);
  if (v.wait_after_control && !wait_reg_bit(board, kControl, kWaitBit, 0, kAdTimeoutMs))
    return set_error(20, kWaitTimedOut);

  IntOperation &op = board->IntOperation[0];
  clear_counts(op);
  op.ServiceCode = 0;
  op.InternalClock = x->InternalClock;
  op.FifoEnable = x->FifoEnable;
  op.ScanEnable = scan;
  op.Cycle = x->Cycle;
  op.DumpThreshold = x->DumpThreshold;
  op.FifoDepth = x->FifoDepth;
  op.NumConversions = x->NumConversions;
  op.SampleBuffer = x->SampleBuffer;
  op.LowChannel = x->LowChannel;
  op.HighChannel = x->HighChannel;
  store_shared(board->IntActive, uint8_t{1});
  if (BRDERROR error = IntStart(board, kAdType)) return error;
  // The pacer starts after the engine, so no conversion comes before the service knows.
  if (x->InternalClock)
    if (BRDERROR error = counter_rate(board, x->ConversionRate, 0)) return error;
  if (x->ExternalControl2) write_reg(board, kCounterCommand, kCounterOption);
  x->ActualRate = board->PacerRate;
  return arm(board, kAdType);
}

BRDERROR ad_transfer(BoardInfo *board, void *record, bool scan, const AdVariant &v) {
  auto *x = static_cast<BRDINTXFER *>(record);
  if (BRDERROR error = check_ad(board, x, scan, v)) return error;
  return start_ad(board, x, scan, v);
}

BRDERROR da_transfer(BoardInfo *board, void *record, float max_rate) {
  auto *x = static_cast<BRDINTXFER *>(record);
  if (!x->SampleBuffer) return set_error(5, "INVALID SAMPLE BUFFER POINTER");
  if (x->ConversionRate > max_rate) return set_error(5, "INVALID CONVERSION RATE SPECIFIED");
  if (!divides(channel_count(x), x->NumConversions))
    return set_error(5, "CONVERSION RANGE MUST BE A DIVISOR OF NUM CONVERSIONS");
  const uint32_t running = load_shared(board->ActiveInts);
  if (running & kNotAdTypes) return set_error(6, kDaOrUserBusy);
  if (running & kAdType) return set_error(6, kAdBusy);

  // Counter 1's clock by the record's option byte: 0 100 kHz, 1 10 MHz, 2 the external
  // clock (also when the board does not pace it), else as it is.
  const auto off = with(read_reg(board, kIntControl), kIntCounter1, false);
  uint8_t clocks = off;
  bool external = false;
  switch (x->SbcOption) {
  case 0:
    clocks = with(with(clocks, kExternalClock, false), kCounter1Clock100k, true);
    break;
  case 1:
    clocks = with(clocks, kCounter1Clock100k | kExternalClock, false);
    break;
  default:
    external = x->SbcOption == 2 || !x->InternalClock;
    clocks = with(clocks, kExternalClock, external);
    break;
  }
  // Counter 1 is programmed once the operation runs: a rate it cannot make is refused now.
  if (!rate_divisor(counter_clock(clocks, 1), x->ConversionRate, 1))
    return set_error(5, kClockRateText);
  write_reg(board, kIntControl, off);
  if (external) write_reg(board, kDioConfig, 0);
  write_reg(board, kIntControl, clocks);

  IntOperation &op = board->IntOperation[1];
  clear_counts(op);
  op.ServiceCode = 0;
  op.NumConversions = x->NumConversions;
  op.Cycle = x->Cycle;
  op.LowChannel = x->LowChannel;
  op.HighChannel = x->HighChannel;
  op.InternalClock = x->InternalClock;
  op.SampleBuffer = x->SampleBuffer;
  store_shared(board->IntActive, uint8_t{1});
  if (BRDERROR error = IntStart(board, kDaType)) return error;
  if (BRDERROR error = counter_rate(board, x->ConversionRate, 1)) return error;
  if (x->ExternalControl2)
    write_reg(board, kCounterCommand, static_cast<uint8_t>(kCounter1Select | kCounterOption));
  x->ActualRate = board->PacerRate;
  return arm(board, kDaType);
}

bool is_counter1(uint32_t mask) {
  return mask == kDaType || mask == kTimerType;
}

void hooks_page0(const BoardInfo *board) {
  if (member_of(board).counters_page0) select_page(board, kPageCounters);
}

} // namespace

BRDERROR enable_hook(BoardInfo *board, uint32_t mask) {
  hooks_page0(board);
  uint8_t control = read_reg(board, kIntControl);
  if (mask == kAdType) {
    write_reg(board, kCommand, kAckAd);
    control |= kIntAd;
  } else if (is_counter1(mask)) {
    write_reg(board, kCommand, kAckCounter1);
    control |= kIntCounter1;
  } else if (mask == kExternalType) {
    write_reg(board, kCommand, kAckExternal);
    control |= kIntExternal;
  }
  write_reg(board, kIntControl, control);
  if (mask == kAdType) write_reg(board, kCounterCommand, kCounterStart);
  if (is_counter1(mask) && board->IntOperation[__builtin_ctz(mask)].InternalClock)
    write_reg(board, kCounterCommand, static_cast<uint8_t>(kCounter1Select | kCounterStart));
  return 0;
}

BRDERROR disable_hook(BoardInfo *board, uint32_t mask) {
  hooks_page0(board);
  uint8_t control = read_reg(board, kIntControl);
  if (mask == kAdType) {
    write_reg(board, kCounterCommand, kCounterStop);
    control = static_cast<uint8_t>((control & ~kIntAd) | kAdNotPaced);
    write_reg(board, kCommand, kFifoReset);
  } else if (is_counter1(mask)) {
    write_reg(board, kCounterCommand, static_cast<uint8_t>(kCounter1Select | kCounterStop));
    control &= static_cast<uint8_t>(~kIntCounter1);
  } else if (mask == kExternalType) {
    control &= static_cast<uint8_t>(~kIntExternal);
  }
  write_reg(board, kIntControl, control);
  return 0;
}

BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t mask) {
  uint8_t control = read_reg(board, kIntControl);
  IntOperation &op = board->IntOperation[__builtin_ctz(mask)];
  if (r.IntSource == 0 && r.ClockSource == 0) control |= kCounter1Clock100k;
  if (r.IntSource == 0 && r.ClockSource == 1) control &= static_cast<uint8_t>(~kCounter1Clock100k);
  if (r.IntSource == 0 && r.ClockSource == 2) {
    // An external clock takes the counter's place: no internal pacing.
    control |= kExternalClock;
    write_reg(board, kDioConfig, 0);
    op.InternalClock = 0;
  } else {
    control &= static_cast<uint8_t>(~kExternalClock);
    op.InternalClock = 1;
  }
  write_reg(board, kIntControl, control);
  return 0;
}

// The counter's refusal (a rate below 1 Hz, or one it cannot divide down to) comes
// before it writes anything; it is not the start's result.
BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  if (r.Rate == 0) return 0;
  LastErrorKept kept;
  (void)counter_rate(board, r.Rate, 1);
  return 0;
}

BRDERROR ad_sample_int(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kMiradaiii);
}
BRDERROR ad_scan_int(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kMiradaiii);
}
BRDERROR ad_sample_int_mirada(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kMirada);
}
BRDERROR ad_scan_int_mirada(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kMirada);
}
BRDERROR ad_sample_int_vantis(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kVantis);
}
BRDERROR ad_scan_int_vantis(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kVantis);
}
BRDERROR ad_sample_int_quilla(BoardInfo *b, void *r) {
  return ad_transfer(b, r, false, kQuilla);
}
BRDERROR ad_scan_int_quilla(BoardInfo *b, void *r) {
  return ad_transfer(b, r, true, kQuilla);
}
BRDERROR da_scan_int(BoardInfo *b, void *r) {
  return da_transfer(b, r, 100000.0f);
}
BRDERROR da_scan_int_50k(BoardInfo *b, void *r) {
  return da_transfer(b, r, 50000.0f);
}

} // namespace brd::sbc
