// ref_voltage.cpp - reference-voltage entries and ideal codes.
#include "ref_voltage.h"

#include "core/errors.h"

#include <cmath>

namespace brd::cal {
namespace {

constexpr long long kUnits = 100000; // fraction units per volt
constexpr long long kLimit = 64 * kUnits;
constexpr uint32_t kSign = 1u << 23;

} // namespace

// Rounding to the nearest unit keeps 0.29 as 0.29000: m x 100000 is 28999.999... in
// binary floating point, which its integer part would store as 0.28999.
bool encode_reference(double volts, RefVoltageEntry *out) {
  if (!std::isfinite(volts) || std::fabs(volts) >= 64.0) return false;
  long long units = std::llround(std::fabs(volts) * kUnits);
  if (units >= kLimit) return false;
  uint32_t bits = (volts < 0 ? kSign : 0) | static_cast<uint32_t>(units / kUnits) << 17 |
                  static_cast<uint32_t>(units % kUnits);
  *out = {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits)};
  return true;
}

double decode_reference(const RefVoltageEntry &entry) {
  uint32_t bits = uint32_t{entry[0]} << 16 | uint32_t{entry[1]} << 8 | entry[2];
  double v = ((bits >> 17) & 63) + static_cast<double>(bits & 0x1FFFF) / kUnits;
  return bits & kSign ? -v : v;
}

BRDERROR check_references(const double *volts, int count) {
  RefVoltageEntry entry{};
  for (int i = 0; i < count; ++i)
    if (!encode_reference(volts[i], &entry))
      return set_error_fmt(
          5, "INVALID REFERENCE VOLTAGE %d SPECIFIED (MAGNITUDE MUST BE BELOW 64 V)", i);
  return 0;
}

bool ideal_code(double volts, double low, double high, double steps, int32_t *code) {
  double span = high - low;
  if (!(span > 0) || !std::isfinite(volts) || volts < low || volts > high) return false;
  double c = std::trunc((volts - low) / span * steps - 32768.0);
  *code = static_cast<int32_t>(c);
  return true;
}

} // namespace brd::cal
