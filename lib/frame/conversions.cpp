// conversions.cpp - the A/D and D/A code and voltage conversions and their exports.
// The two directions follow each family's rules as they stand and are deliberately
// not exact inverses of each other on some types.
#include "conversions.h"

#include "api_common.h"

#include "boards/board_list.h"

#include <cmath>

namespace brd {
namespace {

// Converts A/D and D/A codes to volts and back by arithmetic alone, using the rules in each board
// type's descriptor. An export checks its output pointer, resolves the handle to a board type and
// calls the matching function in brd. The A/D functions index this table with Gain directly, so
// Gain must be 0 to 3 by then; their exports enforce it.
constexpr double kGainFactor[4] = {1, 2, 4, 8};

const Conversions &rules_of(uint8_t type) {
  return descriptor_of(type).conversions;
}

constexpr const char *kNotSupported = "OPERATION NOT SUPPORTED BY SOFTWARE";

} // namespace

// Scales the code to a fraction of full scale, multiplies by the range and divides by the gain.
// For a 12-bit bipolar code 3072 on a 10 V range with Gain 1: (3072 - 2048) / 2048 = 0.5, then 5
// V, then 2.5 V.
BRDERROR ad_code_to_voltage(uint8_t type, const BRDADSETTINGS &s, int16_t code, double *voltage) {
  const Conversions &c = rules_of(type);
  const AdRules &r = c.to_volts;
  if (r.cls == AdClass::None) return set_error(4, kNotSupported);
  const bool unipolar = s.Polarity == 1;
  const double k = code;
  double n;
  // 16-bit codes are signed in both polarities, so unipolar zero is -32768; 12-bit codes start at
  // 0, and bipolar zero is 2048.
  if (r.cls == AdClass::Bits16)
    n = unipolar ? (k + 32768) / 65536 : k / 32768;
  else
    n = unipolar ? k / 4096 : (k - 2048) / 2048;
  double full_scale;
  if (c.polarity_spans_10v && s.Polarity != 0)
    full_scale = 10;
  else
    full_scale = (r.fixed_10v || s.Range == 1) ? 10 : 5;
  const double v = n * full_scale;
  *voltage = v;
  // On these types unipolar gain codes sit one place higher: Gain 3 divides by 4, not 8. Gain 0
  // would index before the table, so it is refused, with the undivided voltage already stored.
  if (r.gain_shift && unipolar) {
    if (s.Gain == 0) return set_error(14, "GAIN_1 is not valid for ZELDORIA or MIRADA unipolar");
    *voltage = v / kGainFactor[s.Gain - 1];
    return 0;
  }
  *voltage = v / kGainFactor[s.Gain];
  return 0;
}

// Follows the to_code rules, which are separate from to_volts, and leaves *code untouched on
// error.
BRDERROR voltage_to_ad_code(uint8_t type, const BRDADSETTINGS &s, double voltage, int16_t *code) {
  const Conversions &c = rules_of(type);
  const AdRules &r = c.to_code;
  if (r.cls == AdClass::None) return set_error(4, kNotSupported);
  const bool unipolar = s.Polarity == 1;
  const double x = voltage * kGainFactor[s.Gain];
  double k;
  if (r.cls == AdClass::Bits16) {
    const double f = (r.fixed_10v || s.Range == 1) ? 10 : 5;
    k = unipolar ? x / f * 65536 - 32768 : x / f * 32768;
  } else if (unipolar) {
    // Range is not consulted here: 2.5 V at gain factor 1 gives 1024.
    k = x / 10 * 4096;
  } else {
    const double f = s.Range == 1 ? 10 : 5;
    k = x / f * 2048 + 2048;
  }
  if (r.gain_shift && unipolar && s.Gain == 0)
    return set_error(14, "GAIN_1 is not valid for ZELDORIA/MIRADA unipolar");
  // Both limit comparisons below are false for NaN, which would then reach the integer cast, where
  // its result is undefined.
  if (std::isnan(k)) return set_error(5, "VOLTAGE IS NOT A NUMBER");
  // Limiting comes before the cast because int16_t cannot hold every result: 10 V in 12-bit
  // unipolar gives 4096 and is stored as 4095.
  const double lo = c.codes_12bit ? 0 : -32768;
  const double hi = c.codes_12bit ? 4095 : 32767;
  *code = static_cast<int16_t>(k > hi ? hi : k < lo ? lo : std::trunc(k));
  return 0;
}

// Any nonzero Polarity spans 0 to DARange, zero spans -DARange to +DARange. With 4096 steps, no
// offset and DARange 10, code 2048 is 5 V or 0 V.
void da_code_to_voltage(uint8_t type, const BRDDASETTINGS &s, uint32_t code, double *voltage) {
  const Conversions &d = rules_of(type);
  const double c = static_cast<double>(code) + d.da_offset;
  const double f = s.DARange;
  *voltage = s.Polarity != 0 ? c / d.da_steps * f : c / d.da_steps * 2 * f - f;
}

BRDERROR voltage_to_da_code(uint8_t type, const BRDDASETTINGS &s, double voltage, uint32_t *code) {
  const Conversions &d = rules_of(type);
  // A DARange of 0 makes the quotient infinite or NaN, which the magnitude test below turns into
  // error 5.
  const double f = s.DARange;
  // Some boards' polarity sense is the other way round in this direction only.
  const bool two_sided = d.da_polarity_swapped ? s.Polarity == 1 : s.Polarity == 0;
  const double t = two_sided ? std::trunc((voltage + f) / (2 * f) * d.da_steps)
                             : std::trunc(voltage / f * d.da_steps);
  // The offset is removed after truncation, so the result can be negative: -1 is stored as
  // 4294967295.
  const double k = t - d.da_offset;
  // 2^63: beyond it (or not a number) there is no integer to keep 32 bits of.
  if (!(std::fabs(k) < 9223372036854775808.0))
    return set_error(5, "VOLTAGE CANNOT BE CONVERTED TO A D/A CODE");
  *code = static_cast<uint32_t>(static_cast<int64_t>(k)); // kept modulo 2^32
  return 0;
}

} // namespace brd

using namespace brd;
using namespace brd::api;

namespace {

constexpr const char *kInvalidGain = "INVALID GAIN: MUST BE BETWEEN 0-3";

} // namespace

extern "C" {

BRDERROR brdADCodeToVoltage(uint32_t handle, BRDADSETTINGS settings, int16_t code,
                            double *voltage) {
  if (!voltage) return null_argument();
  // Has to precede the conversion, which uses Gain as an index into four entries.
  if (settings.Gain > 3) return set_error(5, kInvalidGain);
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  return ad_code_to_voltage(type, settings, code, voltage);
}

BRDERROR brdVoltageToADCode(uint32_t handle, BRDADSETTINGS settings, double voltage,
                            int16_t *code) {
  if (!code) return null_argument();
  if (settings.Gain > 3) return set_error(5, kInvalidGain);
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  return voltage_to_ad_code(type, settings, voltage, code);
}

BRDERROR brdDACodeToVoltage(uint32_t handle, BRDDASETTINGS settings, uint32_t code,
                            double *voltage) {
  if (!voltage) return null_argument();
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  // This direction has no failing case, so success is returned once the type is known.
  da_code_to_voltage(type, settings, code, voltage);
  return 0;
}

BRDERROR brdVoltageToDACode(uint32_t handle, BRDDASETTINGS settings, double voltage,
                            uint32_t *code) {
  if (!code) return null_argument();
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  return voltage_to_da_code(type, settings, voltage, code);
}

} // extern "C"
