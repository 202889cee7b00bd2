// holtan_ad.cpp - HOLTAN's 8-channel A/D converter: settings, timing and channels,
// triggered samples and scans, the FIFO and interrupt status, and interrupt-driven
// acquisition through the engine with pause, resume and cancel.
#include "holtan.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/shared_field.h"
#include "hw/int_engine.h"
#include "hw/ports.h"

namespace brd::direct::holtan {
namespace {

// Drives the HOLTAN A/D converter through its registers. Exported calls pass check_ad before they
// touch a register; the settings calls then write their values, issue the apply command and wait
// for the busy bit. write_channels also stores the channel count in g_channels, which
// HOLTANADTrigger uses to know how many samples to read. Interrupt-driven acquisition takes its
// scan setup back from the registers, so channels and timing must be set before HOLTANADInt.
// Pause, resume and cancel then switch the interrupt enable bit and, if a counter paces the
// conversions, that counter.
constexpr uint32_t kAdType = 1;
constexpr uint32_t kConversionMs = 100;
// A bit number for PollBit, not a mask like the constants below.
constexpr uint8_t kBusyBit = 7;
constexpr uint8_t kClockBits = 0x18; // register 10 bits 3-4: ADClock
constexpr uint8_t kFifoReset = 0x80;
constexpr uint8_t kAdIntEnable = 0x01; // register 112
constexpr uint8_t kServiceCode = 0x71;
constexpr int32_t kChannels = 8;

bool in_range(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

BRDERROR wait_conversion(const BoardInfo *b) {
  if (!PollBit(b->Config.BaseAddress + kAdStatus, kBusyBit, 0, kConversionMs))
    return set_error(20, "ADBUSY BIT TIMED OUT");
  return 0;
}

// Follows the writes to the channel, mode and timing registers. It shares the busy wait with a
// conversion start, so error 20 can come from a settings call too.
BRDERROR apply(const BoardInfo *b) {
  write_reg(b, kAdCommand, kAdApply);
  return wait_conversion(b);
}

uint32_t sample(const BoardInfo *b) {
  // The low byte is read in its own statement because C++ does not fix the order in which the
  // operands of + are evaluated. Bytes 0x34 and 0x12 give 52 + 256 x 18 = 4660 (0x1234).
  uint8_t low = read_reg(b, kAdCommand);
  return low + 256u * read_reg(b, kAdCommand + 1);
}

BRDERROR check_settings(const HOLTANADSETTINGS *s) {
  if (!in_range(s->Range, 0, 1))
    return set_error(5, "Invalid Range value specified !.The valid values are (0 -1)");
  if (!in_range(s->Polarity, 0, 1))
    return set_error(5, "Invalid Polarity value specified !.The valid values are (0 -1)");
  if (!in_range(s->Sedi, 0, 1))
    return set_error(5, "Invalid Sedi value specified !.The valid values are (0 -1)");
  // Sign has a meaning only in differential mode, so a single-ended caller may leave any value in
  // it. The highest channel also drops from 7 to 3 here.
  if (s->Sedi == 1) {
    if (!in_range(s->Sign, 0, 1))
      return set_error(5, "Invalid Sign value specified !.The valid values are (0 -1)");
    if (!in_range(s->Lowch, 0, 3))
      return set_error(5, "Invalid Lowch value specified !.The valid values are (0 -3) for "
                          "differential-ended mode");
    if (!in_range(s->Highch, 0, 3))
      return set_error(5, "Invalid Highch value specified !.The valid values are (0 -3) for "
                          "differential-ended mode");
    return 0;
  }
  if (!in_range(s->Lowch, 0, 7))
    return set_error(5, "Invalid Lowch value specified !.The valid values are (0 -7) for "
                        "single-ended mode");
  if (!in_range(s->Highch, 0, 7))
    return set_error(5, "Invalid Highch value specified !.The valid values are (0 -7) for "
                        "single-ended mode");
  return 0;
}

// The registers take three bits of each channel, while the count comes from the arguments as
// passed: 2 to 5 stores 4.
void write_channels(const BoardInfo *b, int32_t low, int32_t high) {
  write_reg(b, kAdLow, static_cast<uint8_t>(low & 7));
  write_reg(b, kAdHigh, static_cast<uint8_t>(high & 7));
  g_channels.store(high - low + 1, std::memory_order_relaxed);
}

// Expects values that passed check_settings, since a larger one would spill into the neighbouring
// mode bits. Range 1, Polarity 0, Sedi 1 and Sign 1 give 1 + 0 + 4 + 8 = 13.
void write_settings(const BoardInfo *b, const HOLTANADSETTINGS *s) {
  write_channels(b, s->Lowch, s->Highch);
  // Sign only in differential mode.
  int32_t mode = s->Range + 2 * s->Polarity + 4 * s->Sedi + (s->Sedi == 1 ? 8 * s->Sign : 0);
  write_reg(b, kAdMode, static_cast<uint8_t>(mode));
}

BRDERROR check_pointer(const BoardInfo *b, const void *p) {
  // The board check comes first, so a missing converter is reported ahead of a null argument.
  if (BRDERROR rc = check_ad(b)) return rc;
  if (!p) return set_error(5, kNullArgument);
  return 0;
}

// Fills four consecutive values from bits 3 down to 0: 0x0A gives 1, 0, 1, 0. Callers pass the
// address of FifoFlag3, so the status records must keep the four flags adjacent and in this order.
void fifo_flags(const BoardInfo *b, uint32_t *flag3) { // flag3 .. flag0 in order
  uint8_t flags = read_reg(b, kFifoFlags);
  for (int i = 0; i < 4; ++i)
    flag3[i] = (flags >> (3 - i)) & 1;
}

uint32_t fifo_count(const BoardInfo *b) {
  uint8_t low = read_reg(b, kFifoCount);
  return low + 256u * read_reg(b, kFifoCount + 1);
}

// The counter that paces the acquisition (ADClock 2 and 3), or -1.
int clock_counter(const BoardInfo *b) {
  // ADClock 2 maps to counter 0 and 3 to counter 1. For 0 and 1 the result is -1, and callers send
  // no counter command.
  uint8_t clock = (read_reg(b, kAdTiming) >> 3) & 3;
  return clock >= 2 ? clock - 2 : -1;
}

void set_int_enable(const BoardInfo *b, bool on) {
  update_reg(b, kIntEnable, kAdIntEnable, on);
}

} // namespace
} // namespace brd::direct::holtan

using namespace brd;
using namespace brd::direct;
using namespace brd::direct::holtan;

extern "C" {

BRDERROR HOLTANADSetSettings(BoardInfo *b, HOLTANADSETTINGS *s) {
  if (BRDERROR rc = check_pointer(b, s)) return rc;
  // Checked in full before the first write, so rejected settings leave the registers and
  // g_channels as they were.
  if (BRDERROR rc = check_settings(s)) return rc;
  write_settings(b, s);
  return apply(b);
}

BRDERROR HOLTANADSetTiming(BoardInfo *b, HOLTANADSETTINGS *s) {
  if (BRDERROR rc = check_pointer(b, s)) return rc;
  if (!in_range(s->ADClock, 0, 3))
    return set_error(5, "Invalid ADClock value specified !.The valid values are (0 -3)");
  if (!in_range(s->ScanEnable, 0, 1))
    return set_error(5, "Invalid ScanEnable value specified !.The valid values are (0 -1)");
  if (!in_range(s->ScanInterval, 0, 3))
    return set_error(5, "Invalid ScanInterval value specified !.The valid values are (0 -3)");
  // ProgInt matters only for scanning with interval 3. Otherwise it is neither checked nor
  // written, and register 11 keeps its old value.
  const bool prog = s->ScanInterval == 3 && s->ScanEnable == 1;
  if (prog && !in_range(s->ProgInt, 100, 255))
    return set_error(5, "Invalid ProgInt value specified !.The valid values are (100-255)");
  // Bit 0 is ScanEnable, bits 1-2 ScanInterval and bits 3-4 ADClock: 1, 3 and 2 give 1 + 6 + 16 =
  // 23. HOLTANADTrigger, HOLTANADInt and clock_counter decode this same layout.
  write_reg(b, kAdTiming,
            static_cast<uint8_t>(s->ScanEnable + 2 * s->ScanInterval + 8 * s->ADClock));
  if (prog) write_reg(b, kAdProgInt, static_cast<uint8_t>(s->ProgInt));
  return apply(b);
}

BRDERROR HOLTANADSetChannelRange(BoardInfo *b, HOLTANADSETTINGS *s) {
  if (BRDERROR rc = check_pointer(b, s)) return rc;
  write_channels(b, s->Lowch, s->Highch);
  return apply(b);
}

BRDERROR HOLTANADSetChannel(BoardInfo *b, uint32_t ch) {
  if (BRDERROR rc = check_ad(b)) return rc;
  // Equal limits make the channel count 1. Only the low three bits of ch are used, so 9 selects
  // channel 1.
  write_channels(b, static_cast<int32_t>(ch & 7), static_cast<int32_t>(ch & 7));
  return apply(b);
}

// One trigger: one sample, or with scanning one per channel of the range (at most the
// eight the converter has: a count outside 1-8 reads none).
BRDERROR HOLTANADTrigger(BoardInfo *b, uint32_t *samples) {
  if (BRDERROR rc = check_pointer(b, samples)) return rc;
  write_reg(b, kAdCommand, kAdStart);
  if (BRDERROR rc = wait_conversion(b)) return rc;
  if (!(read_reg(b, kAdTiming) & 1)) {
    samples[0] = sample(b);
    return 0;
  }
  // The caller's array needs an entry for each channel of the range: channels 2 to 5 fill
  // samples[0] to samples[3].
  const int32_t count = g_channels.load(std::memory_order_relaxed);
  for (int32_t i = 0; count <= kChannels && i < count; ++i)
    samples[i] = sample(b);
  return 0;
}

BRDERROR HOLTANADConvert(BoardInfo *b, HOLTANADSETTINGS *s, uint32_t *result) {
  if (BRDERROR rc = check_pointer(b, s)) return rc;
  if (!result) return set_error(5, kNullArgument);
  if (BRDERROR rc = check_settings(s)) return rc;
  write_settings(b, s);
  if (BRDERROR rc = apply(b)) return rc;
  // Turns scanning off so that the start yields a single sample. The zero stays in the register
  // afterwards, so a later scan needs HOLTANADSetTiming again.
  write_reg(b, kAdTiming, 0);
  write_reg(b, kAdCommand, kAdStart);
  if (BRDERROR rc = wait_conversion(b)) return rc;
  *result = sample(b);
  return 0;
}

BRDERROR HOLTANFIFOStatus(BoardInfo *b, HOLTANFIFOSTATUS *f) {
  if (BRDERROR rc = check_pointer(b, f)) return rc;
  uint8_t low = read_reg(b, kFifoThreshold);
  f->FifoThreshold = low + 256u * read_reg(b, kFifoThreshold + 1);
  f->FifoCount = fifo_count(b);
  f->FifoEnabled = read_reg(b, kFifoEnable) & 1;
  fifo_flags(b, &f->FifoFlag3);
  return 0;
}

BRDERROR HOLTANADIntStatus(BoardInfo *b, HOLTANADINTSTATUS *st) {
  if (BRDERROR rc = check_pointer(b, st)) return rc;
  st->IntEnabled = read_reg(b, holtan::kIntEnable) & 1;
  st->FifoCount = fifo_count(b);
  fifo_flags(b, &st->FifoFlag3);
  const IntOperation &op = b->IntOperation[0];
  st->CycleMode = op.Cycle;
  st->TotalTransfers = load_shared(op.TotalTransfers);
  return 0;
}

BRDERROR HOLTANADInt(BoardInfo *b, HOLTANADINT *r) {
  if (BRDERROR rc = check_pointer(b, r)) return rc;
  if (!in_range(r->FIFOEnable, 0, 1))
    return set_error(5, "Invalid FIFOEnable value specified !. The valid values are 0 or 1");
  ad_stop_finished(b); // a buffer filled without Cycle ended that acquisition
  const uint8_t timing = read_reg(b, kAdTiming);
  AdScan scan{};
  scan.on = timing & 1;
  scan.low = read_reg(b, kAdLow) & 7;
  scan.high = read_reg(b, kAdHigh) & 7;
  // Channels 1 to 4 count as 4 when scanning; without scanning the count is 1 whatever the limits
  // are.
  scan.channels = scan.on ? int32_t{scan.high} - scan.low + 1 : 1;
  const AdRequest request{r->FIFOEnable, r->FIFOThreshold, r->Cycle, r->NumConversions,
                          r->ADBuffer};
  if (BRDERROR rc = ad_check_counts(request, scan)) return rc;
  if (!in_range(r->Cycle, 0, 1))
    return set_error(5, "Invalid Cycle value specified !. The valid values are 0 or 1");
  if (BRDERROR rc = ad_check_conversions(request)) return rc;
  if (!r->ADBuffer) return set_error(5, "ADBuffer ARGUMENT CANNOT BE NULL!");
  if (load_shared(b->ActiveInts) & kAdType)
    return set_error(6, "A/D INTERRUPT ALREADY IN PROGRESS");
  // The flag belongs to the process, not the board, so activity on another board also refuses the
  // start.
  if (g_active.load(std::memory_order_relaxed))
    return set_error(16, "Interrupt is already active, concurrent interrupts are not supported!");

  // Drops the clock selection but keeps the scan bits while the FIFO is reset and set up: 0x17
  // becomes 0x07.
  write_reg(b, kAdTiming, static_cast<uint8_t>(timing & ~kClockBits));
  write_reg(b, kFifoFlags, kFifoReset);
  write_reg(b, kFifoEnable, 0);
  // The threshold is in place before the FIFO is enabled. Its high byte keeps three bits, so 1024
  // is written as 0 and 4, and 2047 is the largest value that fits.
  if (r->FIFOEnable == 1) {
    write_reg(b, kFifoThreshold, static_cast<uint8_t>(r->FIFOThreshold));
    write_reg(b, kFifoThreshold + 1, static_cast<uint8_t>((r->FIFOThreshold >> 8) & 7));
    write_reg(b, kFifoEnable, 1);
  }
  // The operation must be filled before IntStart starts it. The board's enable bit is set last,
  // and only if the start succeeded.
  ad_fill_operation(b, request, scan, kServiceCode);
  if (BRDERROR rc = IntStart(b, kAdType)) return rc;
  set_int_enable(b, true);
  return 0;
}

BRDERROR HOLTANADIntPause(BoardInfo *b) {
  if (BRDERROR rc = check_ad(b)) return rc;
  // Only the board side stops here; the engine's operation is not ended, which lets
  // HOLTANADIntResume carry on with it.
  set_int_enable(b, false);
  if (int counter = clock_counter(b); counter >= 0) {
    counter_command(b, static_cast<uint32_t>(counter), 4, 0);
    counter_command(b, static_cast<uint32_t>(counter), 0, 0);
  }
  return 0;
}

BRDERROR HOLTANADIntResume(BoardInfo *b) {
  if (BRDERROR rc = check_ad(b)) return rc;
  set_int_enable(b, true);
  if (int counter = clock_counter(b); counter >= 0)
    counter_command(b, static_cast<uint32_t>(counter), 4, 1);
  return 0;
}

BRDERROR HOLTANADIntCancel(BoardInfo *b) {
  if (BRDERROR rc = check_ad(b)) return rc;
  // The interrupt bit and the pacing counter are dealt with before the check for a running
  // operation, so this happens even when the call returns error 7.
  set_int_enable(b, false);
  if (int counter = clock_counter(b); counter >= 0) {
    counter_command(b, static_cast<uint32_t>(counter), 4, 0);
    counter_command(b, static_cast<uint32_t>(counter), 0, 0);
  }
  if (!(load_shared(b->ActiveInts) & kAdType))
    return set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
  store_shared(b->IntOperation[0].UserMode, uint8_t{0});
  BRDERROR rc = ad_stop(b);
  // If ad_stop fails, the flag is left alone, and while it is set HOLTANADInt keeps answering with
  // error 16.
  if (rc == 0) g_active.store(false, std::memory_order_relaxed);
  return rc;
}

} // extern "C"
