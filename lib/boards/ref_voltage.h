// ref_voltage.h - the three-byte reference-voltage entry that the calibrating boards keep
// in their EEPROM, and the ideal A/D code of a voltage within a span: the pieces every
// board's calibration shares.
#pragma once

#include "brdlib.h"

#include <array>
#include <cstdint>

namespace brd::cal {

/// Bytes of one entry, most significant first: bit 23 the sign, bits 22-17 the integer
/// part 0-63, bits 16-0 the fraction in units of 0.00001.
using RefVoltageEntry = std::array<uint8_t, 3>;

/// The entry of `volts`, rounded to the nearest 0.00001 V. False (nothing stored) when
/// the voltage is not finite or its magnitude rounds to 64 or more, which the six
/// integer bits cannot hold.
bool encode_reference(double volts, RefVoltageEntry *out);
double decode_reference(const RefVoltageEntry &entry);

/// Checks `count` voltages before any is stored: 0, or error 5 naming the first that
/// encode_reference refuses.
BRDERROR check_references(const double *volts, int count);

/// The integer part, toward zero, of (volts - low) / (high - low) x `steps` - 32768: the
/// signed 16-bit code a voltage ideally converts to in the span low..high (`steps` is
/// 65535 or 65536, as the board's procedures count). False when the span is empty or
/// the voltage lies outside it (no code to aim for).
bool ideal_code(double volts, double low, double high, double steps, int32_t *code);

/// The sum of `n` samples that `sample(&value)` reads (an int16_t each), for a mean; the
/// first failing read ends it with its error.
template <typename Sample> BRDERROR sum_of(int n, Sample sample, int64_t *sum) {
  *sum = 0;
  for (int i = 0; i < n; ++i) {
    int16_t value = 0;
    if (BRDERROR error = sample(&value)) return error;
    *sum += value;
  }
  return 0;
}

} // namespace brd::cal
