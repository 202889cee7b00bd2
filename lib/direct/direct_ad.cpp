// direct_ad.cpp - the A/D operations of the paged FPGA boards: configuration of range,
// input mode, channel range and scan with their checks, the clock, polled samples and
// scans, and the FIFO and interrupt status.
#include "direct_analog.h"
#include "direct_eeprom.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/shared_field.h"
#include "hw/ports.h"

#include <atomic>
#include <cstdlib>

namespace brd::direct {
namespace {

// The operations on the settings record report this text for a null pointer; the clock, sample,
// scan and status operations report kNull.
constexpr const char *kInputNull = "INPUT ARGUMENT CANNOT BE NULL";
constexpr const char *kNull = "ARGUMENT CANNOT BE NULL!";
constexpr const char *kWaitTimedOut = "WAIT BIT TIMED OUT";
constexpr const char *kNoCell = "NOT ENOUGH MEMORY FOR A SAMPLE CELL";

// Page 0 registers.
constexpr uint8_t kData = 0, kChannels = 2, kSedi = 3, kRange = 4, kClock = 5,
                  kScan = 6, kProgInt = 7;
// kStart goes to register 0, where a write triggers a conversion and a read returns sample data.
// kClockRunning is bit 2 of the clock register, just above the two bits that hold the clock choice
// 0-3.
constexpr uint8_t kStart = 0x80, kClockRunning = 0x04;
// These are bit numbers, not masks. Both are read from register 3, which write_range writes to set
// the input mode.
constexpr uint8_t kConvBusyBit = 7, kSettlingBit = 6;
// Page 4 registers.
constexpr uint8_t kThresholdLow = 0, kCountLow = 4,
                  kFifoEnable = 12, kFifoFlags = 13;

constexpr uint32_t kTrimLoadWaitMs = 5;

// The channel count of each model's last ADSetSettings or ADSetChannel.
std::atomic<int32_t> g_channel_count[2];

// The counters start at 0, so a scan made before any channel configuration triggers a conversion
// but stores no samples. Relaxed ordering is enough because no other data is published through the
// count.
std::atomic<int32_t> &channel_count(const AnalogModel &m) {
  return g_channel_count[m.pellar ? 1 : 0];
}

bool in_range(int32_t v, int32_t low, int32_t high) {
  return v >= low && v <= high;
}

// The checks an operation on the settings record makes: the converter, both pointers.
BRDERROR check_record(const AnalogModel &m, const BoardInfo *b, const TAVORADSETTINGS *s,
                      const char *missing) {
  // The converter check comes first, so a board without one reports that even when the pointers
  // are null.
  if (BRDERROR rc = require_ad(*m.model, missing)) return rc;
  if (!b || !s) return set_error(5, kInputNull);
  return 0;
}

// These limits keep Polarity * 4 + Gain within 0-7, which write_range relies on for its register
// and load_trims for its EEPROM address.
BRDERROR check_range(const TAVORADSETTINGS *s) {
  if (!in_range(s->Gain, 0, 3))
    return set_error(5, "Invalid Gain value specified. The valid values are 0-3");
  if (!in_range(s->Polarity, 0, 1))
    return set_error(5, "Invalid Polarity value specified. The valid values are 0-1");
  if (!in_range(s->Sedi, 0, 1))
    return set_error(5, "Invalid Sedi value specified. The valid values are 0-1");
  return 0;
}

// Each channel has to fit in four bits, since write_channels packs both into one byte.
BRDERROR check_channels(const TAVORADSETTINGS *s) {
  if (!in_range(s->Lowch, 0, 15))
    return set_error(5, "Invalid Lowch value specified. The valid values are 0-15");
  if (!in_range(s->Highch, 0, 15))
    return set_error(5, "Invalid Highch value specified. The valid values are 0-15");
  return 0;
}

// Fields that will not be used are not checked: ScanInterval counts only with the scan enabled,
// and ProgInt only with interval 3.
BRDERROR check_scan(const TAVORADSETTINGS *s) {
  if (!in_range(s->ScanEnable, 0, 1))
    return set_error(5, "Invalid ScanEnable value specified. The valid values are 0-1");
  if (s->ScanEnable != 1) return 0;
  if (!in_range(s->ScanInterval, 0, 3))
    return set_error(5, "Invalid ScanInterval value specified. The valid values are 0-3");
  if (s->ScanInterval == 3 && !in_range(s->ProgInt, 125, 255))
    return set_error(5, "Invalid ProgInt value specified. The valid values are 125-255");
  return 0;
}

// Expects checked channels and the A/D page selected. Highch 7 and Lowch 2 write 0x72 and set the
// count to 6, which later scans use as the number of samples to read.
void write_channels(const AnalogModel &m, const BoardInfo *b, const TAVORADSETTINGS *s) {
  write_reg(b, kChannels, static_cast<uint8_t>(s->Highch * 16 + s->Lowch));
  channel_count(m).store(s->Highch - s->Lowch + 1, std::memory_order_relaxed);
}

void write_range(const BoardInfo *b, const TAVORADSETTINGS *s) {
  write_reg(b, kSedi, static_cast<uint8_t>(s->Sedi));
  // Gain takes bits 0-1 and polarity bit 2: Polarity 1 with Gain 2 writes 6.
  write_reg(b, kRange, static_cast<uint8_t>(s->Polarity * 4 + s->Gain));
}

void write_scan(const BoardInfo *b, const TAVORADSETTINGS *s) {
  if (s->ScanEnable != 1) {
    write_reg(b, kScan, 0);
    return;
  }
  // Bit 0 enables the scan and the interval sits above it, so interval 3 writes 7. Only that
  // interval uses the programmable register, which otherwise keeps its old value.
  write_reg(b, kScan, static_cast<uint8_t>(s->ScanInterval * 2 + 1));
  if (s->ScanInterval == 3) write_reg(b, kProgInt, static_cast<uint8_t>(s->ProgInt));
}

// Trims 0-3 of the range from the EEPROM's protected block, 5 ms apart.
BRDERROR load_trims(BoardInfo *b, const TAVORADSETTINGS *s) {
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t value = 0;
    // Each of the eight ranges has four consecutive addresses from 128 on. Polarity 1 with Gain 2
    // is range 6, so its trims are at 152 to 155; the last range ends at 159.
    uint32_t address = 128 + 4 * static_cast<uint32_t>(s->Polarity * 4 + s->Gain) + i;
    // A failure stops the loading at once, so the trims before it stay loaded and the rest keep
    // their former values.
    if (BRDERROR rc = eeprom_read(b, address, &value)) return rc;
    if (BRDERROR rc = set_trim_dac(b, i, value)) return rc;
    SleepMs(kTrimLoadWaitMs);
  }
  return 0;
}

// Selects the A/D page again because ad_wait reads a register of that page, and load_trims may
// have run other board operations since the caller selected it.
BRDERROR settle(const BoardInfo *b) {
  select_page(b, kPageAd);
  return ad_wait(b, kSettlingBit);
}


// One trigger: the start, the conversion wait, `count` samples in channel order.
template <typename Store> BRDERROR convert(const BoardInfo *b, int32_t count, Store store) {
  select_page(b, kPageAd);
  write_reg(b, kData, kStart);
  if (BRDERROR rc = ad_wait(b, kConvBusyBit)) return rc;
  // Each pass reads the same register pair, and successive reads yield successive channels. The 16
  // bits are reinterpreted as signed, so 0xFFFF becomes -1.
  for (int32_t i = 0; i < count; ++i)
    store(i, static_cast<int16_t>(read_pair(b, kData)));
  return 0;
}

// Bits 4 to 0 of the FIFO flags, into the five fields from FifoFlag4 down.
template <typename Status> void store_flags(Status *st, uint8_t flags) {
  st->FifoFlag4 = (flags >> 4) & 1u;
  st->FifoFlag3 = (flags >> 3) & 1u;
  st->FifoFlag2 = (flags >> 2) & 1u;
  st->FifoFlag1 = (flags >> 1) & 1u;
  st->FifoFlag0 = flags & 1u;
}

BRDERROR check_board(const AnalogModel &m, const BoardInfo *b, const void *record,
                     const char *missing) {
  if (BRDERROR rc = require_ad(*m.model, missing)) return rc;
  if (!b || !record) return set_error(5, kNull);
  return 0;
}

} // namespace

// The A/D page must already be selected, since the register number alone does not say which page
// is read. A bit that stays set gives error 20.
BRDERROR ad_wait(const BoardInfo *b, uint8_t bit) {
  if (!wait_bit_clear(b, kSedi, bit)) return set_error(20, kWaitTimedOut);
  return 0;
}

// All checks come before the first register write, so a rejected record leaves the board and the
// channel count unchanged. A trim or settling failure comes after the writes, with the new
// configuration already in the registers.
BRDERROR ad_set_settings(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s) {
  if (BRDERROR rc = check_record(m, b, s, m.ad_missing)) return rc;
  if (BRDERROR rc = check_range(s)) return rc;
  if (BRDERROR rc = check_channels(s)) return rc;
  if (!in_range(s->LoadCal, 0, 1))
    return set_error(5, "Invalid LoadCal value specified. The valid values are 0-1");
  if (BRDERROR rc = check_scan(s)) return rc;
  select_page(b, kPageAd);
  write_channels(m, b, s);
  write_range(b, s);
  write_scan(b, s);
  if (s->LoadCal == 1)
    if (BRDERROR rc = load_trims(b, s)) return rc;
  return settle(b);
}

// Uses only Gain, Polarity and Sedi; the other fields may hold anything. Trims are not loaded
// here, whatever LoadCal says.
BRDERROR ad_set_range(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s) {
  if (BRDERROR rc = check_record(m, b, s, m.ad_missing_cfg)) return rc;
  if (BRDERROR rc = check_range(s)) return rc;
  select_page(b, kPageAd);
  write_range(b, s);
  return settle(b);
}

// Also sets the count that ad_scan and pellar_scan use.
BRDERROR ad_set_channel(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s) {
  if (BRDERROR rc = check_record(m, b, s, m.ad_missing_cfg)) return rc;
  if (BRDERROR rc = check_channels(s)) return rc;
  select_page(b, kPageAd);
  write_channels(m, b, s);
  return settle(b);
}

BRDERROR ad_set_scan(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s) {
  if (BRDERROR rc = check_record(m, b, s, m.ad_missing_cfg)) return rc;
  if (BRDERROR rc = check_scan(s)) return rc;
  select_page(b, kPageAd);
  write_scan(b, s);
  return settle(b);
}

// The value written has bit 2 clear, so ad_start_clock has to be called after each change of
// clock, not before it.
BRDERROR ad_set_clock(const AnalogModel &m, BoardInfo *b, uint8_t clock) {
  if (BRDERROR rc = require_ad(*m.model, m.ad_missing_cfg)) return rc;
  if (!b) return set_error(5, kNull);
  if (clock > 3) return set_error(5, "Invalid ADClk value is specified. The valid values are 0-3");
  select_page(b, kPageAd);
  write_reg(b, kClock, clock); // also stops the clock
  return 0;
}

BRDERROR ad_start_clock(const AnalogModel &m, BoardInfo *b) {
  if (BRDERROR rc = require_ad(*m.model, m.ad_missing_cfg)) return rc;
  if (!b) return set_error(5, kNull);
  select_page(b, kPageAd);
  // Passes only the running bit rather than a whole byte, since the same register holds the choice
  // made by ad_set_clock.
  update_reg(b, kClock, kClockRunning, true);
  return 0;
}

BRDERROR ad_stop_clock(const AnalogModel &m, BoardInfo *b) {
  if (BRDERROR rc = require_ad(*m.model, m.ad_missing_cfg)) return rc;
  if (!b) return set_error(5, kNull);
  select_page(b, kPageAd);
  update_reg(b, kClock, kClockRunning, false);
  return 0;
}

// Reads one sample whatever the configured channel count is.
BRDERROR ad_sample(const AnalogModel &m, BoardInfo *b, int16_t *sample) {
  if (BRDERROR rc = check_board(m, b, sample, m.ad_missing)) return rc;
  return convert(b, 1, [&](int32_t, int16_t v) { *sample = v; });
}

BRDERROR ad_scan(const AnalogModel &m, BoardInfo *b, int16_t *samples) {
  if (BRDERROR rc = check_board(m, b, samples, m.ad_missing)) return rc;
  // The count comes from the model's last channel configuration, not from the caller, whose array
  // must be large enough for it.
  int32_t count = channel_count(m).load(std::memory_order_relaxed);
  return convert(b, count, [&](int32_t i, int16_t v) { samples[i] = v; });
}

// The cells are the application's, to be released with free: they are all had before
// the board is touched, so a failed allocation leaves nothing behind.
BRDERROR pellar_sample(BoardInfo *b, int16_t **cell) {
  const AnalogModel &m = pellar_analog();
  if (BRDERROR rc = check_board(m, b, cell, m.ad_missing)) return rc;
  auto *fresh = static_cast<int16_t *>(std::malloc(sizeof(int16_t)));
  if (!fresh) return set_error(5, kNoCell);
  BRDERROR rc = convert(b, 1, [&](int32_t, int16_t v) { *fresh = v; });
  // The cell is freed here and the caller's pointer is left unset, so there is nothing to release
  // after an error.
  if (rc) {
    std::free(fresh);
    return rc;
  }
  *cell = fresh;
  return 0;
}

BRDERROR pellar_scan(BoardInfo *b, int16_t **cells) {
  const AnalogModel &m = pellar_analog();
  if (BRDERROR rc = check_board(m, b, cells, m.ad_missing)) return rc;
  int32_t count = channel_count(m).load(std::memory_order_relaxed);
  // 16 is the largest count the channel checks allow (0 to 15). The loop's own limit of 16 keeps
  // it inside this array.
  int16_t *fresh[16] = {};
  int32_t had = 0;
  for (; had < count && had < 16; ++had)
    if (!(fresh[had] = static_cast<int16_t *>(std::malloc(sizeof(int16_t))))) break;
  // Frees the first had cells, which covers both a partial allocation and a failed conversion.
  auto release = [&] {
    for (int32_t i = 0; i < had; ++i)
      std::free(fresh[i]);
  };
  if (had < count) {
    release();
    return set_error(5, kNoCell);
  }
  BRDERROR rc = convert(b, count, [&](int32_t i, int16_t v) { *fresh[i] = v; });
  if (rc) {
    release();
    return rc;
  }
  // The pointers are handed over only now, so after any error the caller's array is unchanged and
  // owns nothing.
  for (int32_t i = 0; i < count; ++i)
    cells[i] = fresh[i];
  return 0;
}

// Gathers its fields from two register pages and the board record, so they are not one snapshot:
// the count may move between the reads.
BRDERROR ad_int_status(const AnalogModel &m, BoardInfo *b, TAVORADINTSTATUS *st) {
  if (BRDERROR rc = check_board(m, b, st, m.ad_missing)) return rc;
  select_page(b, kPageControl);
  st->IntEnabled = read_reg(b, kIntControl) & 1u;
  select_page(b, kPageFifo);
  st->FifoCount = read_pair(b, kCountLow);
  store_flags(st, read_reg(b, kFifoFlags));
  const IntOperation &op = b->IntOperation[0];
  st->CycleMode = op.Cycle;
  // The event thread updates this count, hence the acquiring load: samples counted here are
  // already visible in the caller's buffer.
  st->TotalTransfers = load_shared(op.TotalTransfers);
  // Ends on the A/D page, as the configuration and sample operations do.
  select_page(b, kPageAd);
  return 0;
}

// Reads the FIFO page alone, so unlike ad_int_status it tells nothing of the interrupt operation.
BRDERROR fifo_status(const AnalogModel &m, BoardInfo *b, TAVORFIFOSTATUS *st) {
  if (BRDERROR rc = check_board(m, b, st, m.ad_missing)) return rc;
  select_page(b, kPageFifo);
  st->FifoThreshold = read_pair(b, kThresholdLow);
  st->FifoCount = read_pair(b, kCountLow);
  st->FifoEnabled = read_reg(b, kFifoEnable) & 1u;
  store_flags(st, read_reg(b, kFifoFlags));
  select_page(b, kPageAd);
  return 0;
}

} // namespace brd::direct
