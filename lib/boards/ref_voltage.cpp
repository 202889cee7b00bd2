// ref_voltage.cpp - encoding and decoding of the EEPROM's reference-voltage entries.
#include "ref_voltage.h"

#include <cmath>

namespace brd {
namespace {

constexpr uint32_t kSign = 0x800000;
constexpr unsigned kIntegerShift = 17;
constexpr uint32_t kIntegerMask = 0x3F;
constexpr uint32_t kFractionMask = 0x1FFFF;
constexpr uint32_t kUnits = 100000; // fraction units per volt
constexpr double kLimit = 64.0;     // the integer part has six bits

} // namespace

double decode_reference(const uint8_t bytes[3]) {
  const uint32_t bits = uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
  const double magnitude = ((bits >> kIntegerShift) & kIntegerMask) +
                           static_cast<double>(bits & kFractionMask) / kUnits;
  return bits & kSign ? -magnitude : magnitude;
}

bool encode_reference(double volts, uint8_t bytes[3]) {
  if (std::isnan(volts)) return false;
  const double units = std::round(std::fabs(volts) * kUnits);
  if (units >= kLimit * kUnits) return false;
  const auto total = static_cast<uint32_t>(units);
  uint32_t bits = (total / kUnits) << kIntegerShift | total % kUnits;
  if (volts < 0 && total != 0) bits |= kSign;
  bytes[0] = static_cast<uint8_t>(bits >> 16);
  bytes[1] = static_cast<uint8_t>(bits >> 8);
  bytes[2] = static_cast<uint8_t>(bits);
  return true;
}

} // namespace brd
