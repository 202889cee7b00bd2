// ref_voltage.h - the three-byte reference-voltage entry that the calibrating boards
// keep in their EEPROM: bit 23 the sign, bits 22-17 the integer part (0-63), bits 16-0
// the fraction in units of 0.00001.
#pragma once

#include <cstdint>

namespace brd {

inline constexpr const char *kReferenceRangeText =
    "INVALID REFERENCE VOLTAGE SPECIFIED; ITS MAGNITUDE MUST BE BELOW 64 V";

/// The volts of an entry, most significant byte first.
double decode_reference(const uint8_t bytes[3]);
/// The entry of `volts`, rounded to the nearest 0.00001 V (the integer part of
/// volts x 100000 would store 0.29 as 0.28999). False, with nothing written, for a value
/// that is not a number or whose magnitude rounds to 64 or more: it has no entry.
bool encode_reference(double volts, uint8_t bytes[3]);

} // namespace brd
