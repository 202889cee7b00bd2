// sbc_measure.cpp - averages, ideal codes and reference voltages of the single-board
// computers' calibrations.
#include "sbc_measure.h"

#include "board_release.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "hw/ports.h"
#include "ref_voltage.h"
#include "sbc_ad.h"
#include "sbc_cal.h"

#include <cmath>
#include <cstring>

namespace brd::sbc {
namespace {

// Reference k takes three bytes from 32 + 3k, so k = 3 starts at 41 and the last byte used is 43.
constexpr uint8_t kReferenceAddress = 32;
constexpr double kCodeMin = -32768.0;
constexpr double kCodeMax = 32767.0;

} // namespace

int16_t Meter::sample() {
  // The first failure stays latched in error_, so later calls return here without touching the
  // converter.
  if (error_) return 0;
  int16_t value = 0;
  error_ = ad_sample(board_, &value);
  return error_ ? 0 : value;
}

float Meter::average(unsigned n) {
  if (n == 0) return 0.0f; // no samples, no mean
  // A float holds whole numbers exactly up to 16777216, so the sum has no rounding for up to 512
  // samples even at full scale (512 x 32768).
  float sum = 0.0f;
  for (unsigned i = 0; i < n && !error_; ++i)
    sum += static_cast<float>(sample());
  return error_ ? 0.0f : sum / static_cast<float>(n);
}

int32_t target_code(double codes) {
  if (!(codes > kCodeMin)) return static_cast<int32_t>(kCodeMin); // also not a number
  // Both limits are applied before the cast, because converting an out-of-range double to an
  // integer is undefined. 40000.0 gives 32767, and -3.7 gives -3.
  if (codes > kCodeMax) return static_cast<int32_t>(kCodeMax);
  return static_cast<int32_t>(std::trunc(codes));
}

BRDADSETTINGS ad_settings_record(uint8_t gain, uint8_t polarity, uint8_t load_cal,
                                 uint8_t scan_interval, uint8_t ad_diff) {
  // Value-initialised, so a field not set below is 0.
  BRDADSETTINGS s{};
  s.CurrentChannel = 0;
  s.Gain = gain;
  s.Range = 1;
  s.Polarity = polarity;
  s.LoadCal = load_cal;
  s.ScanInterval = scan_interval;
  s.AdDiff = ad_diff;
  return s;
}

void trim_unchecked(BoardInfo *board, uint8_t number, uint8_t value) {
  LastErrorKept kept;
  (void)trim_dac_write(board, number, value);
}

void eeprom_write_unchecked(BoardInfo *board, uint8_t address, uint8_t value) {
  LastErrorKept kept;
  (void)eeprom_write(board, address, value);
}

void convert_unchecked(BoardInfo *board, Operation convert, uint16_t code) {
  LastErrorKept kept;
  DaConvertRecord r{0, code};
  (void)convert(board, &r);
}

uint8_t da_search(BoardInfo *board, Meter &meter, Operation convert, uint8_t trim, uint16_t code,
                  int32_t target, unsigned samples, TrimSense sense) {
  constexpr uint32_t kPauseMs = 10;
  const auto t = static_cast<float>(target);
  // The steps run 64, 32, 16, 8, 4, 2, 1, 0 and add up to 127, so the value stays within 1 to 255
  // and the casts to uint8_t never wrap. Trim 0 is never tried.
  int value = 128, step = 64;
  uint8_t best = 128;
  // Infinity lets the first finite reading become the best. If the meter has already failed, every
  // average is 0 and the result stays 128.
  float best_error = INFINITY;
  for (int round = 0; round < 8; ++round) {
    trim_unchecked(board, trim, static_cast<uint8_t>(value));
    SleepMs(kPauseMs);
    convert_unchecked(board, convert, code);
    SleepMs(kPauseMs);
    const float m = meter.average(samples);
    const float error = std::fabs(m - t);
    if (error < best_error) {
      best_error = error;
      best = static_cast<uint8_t>(value);
    }
    // With target 100 and a reading of 120 at trim 128, Lowers tries 192 next and Raises tries 64.
    // A reading equal to the target moves the trim up in both cases.
    if (sense == TrimSense::Lowers)
      value += m >= t ? step : -step;
    else
      value += m > t ? -step : step;
    step /= 2;
  }
  // The last value tried need not be the closest one, so the DAC is set back to the best.
  trim_unchecked(board, trim, best);
  return best;
}

BRDERROR recode_error(BRDERROR code) {
  char text[kErrorTextSize] = {};
  // Copied out before set_error records anew, so its argument does not point into the recorded
  // text. The zeroed buffer and the size less one keep the copy terminated.
  std::strncpy(text, last_error_text(), sizeof text - 1);
  return set_error(code, text);
}

BRDERROR read_references(const BoardInfo *board, double out[kSbcReferences]) {
  for (int k = 0; k < kSbcReferences; ++k) {
    cal::RefVoltageEntry entry{};
    for (int b = 0; b < 3; ++b)
      if (BRDERROR error =
              eeprom_read(board, static_cast<uint8_t>(kReferenceAddress + 3 * k + b), &entry[b]))
        return error;
    out[k] = cal::decode_reference(entry);
  }
  return 0;
}

void store_references(void *record_field, const double refs[kSbcReferences]) {
  std::memcpy(record_field, refs, sizeof(double) * kSbcReferences);
}

// The EEPROM's result is the command's: a reference that could not be read or stored
// is not reported as done.
BRDERROR get_references_command(BoardInfo *board, void *record) {
  // Read into a local array first, so a failed read leaves the caller's record untouched.
  double refs[kSbcReferences] = {};
  if (BRDERROR error = read_references(board, refs)) return error;
  store_references(record, refs);
  return 0;
}

BRDERROR set_references_command(BoardInfo *board, void *record) {
  double volts[kSbcReferences];
  std::memcpy(volts, record, sizeof volts);
  if (BRDERROR error = cal::check_references(volts, kSbcReferences)) return error;
  cal::RefVoltageEntry bytes[kSbcReferences] = {};
  for (int k = 0; k < kSbcReferences; ++k)
    cal::encode_reference(volts[k], &bytes[k]);
  for (int k = 0; k < kSbcReferences; ++k)
    for (int b = 0; b < 3; ++b)
      if (BRDERROR error =
              eeprom_write(board, static_cast<uint8_t>(kReferenceAddress + 3 * k + b), bytes[k][b]))
        return error;
  return 0;
}

} // namespace brd::sbc
