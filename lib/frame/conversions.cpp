// conversions.cpp - the A/D and D/A code and voltage conversions and their exports.
// The two directions follow each family's rules as they stand and are deliberately
// not exact inverses of each other on some types.
#include "conversions.h"

#include "api_common.h"

#include <cmath>

namespace brd {
namespace {

constexpr double kGainFactor[4] = {1, 2, 4, 8};

enum class AdClass { None, Bits16, Bits12 };

// Which rule set a type follows; `to_code` selects the voltage-to-code variant,
// whose lists differ from the code-to-voltage ones.
struct AdRules {
  AdClass cls = AdClass::None;
  bool fixed_10v = false;  // full scale 10 V whatever Range says
  bool gain_shift = false; // unipolar gain codes count from 1
};

AdRules ad_rules(uint8_t type, bool to_code) {
  AdRules r;
  switch (type) {
  case 0:
  case 12:
  case 16:
  case 19:
  case 20:
  case 22:
  case 25:
  case 27:
  case 28:
  case 32:
  case 33:
  case 34:
  case 35:
  case 36:
  case 42:
  case 43:
    r.cls = AdClass::Bits16;
    break;
  case 41:
    r.cls = to_code ? AdClass::None : AdClass::Bits16;
    break;
  case 4:
  case 15:
  case 37:
  case 44:
  case 45:
    r.cls = AdClass::Bits12;
    break;
  default:
    break;
  }
  switch (type) {
  case 19:
  case 25:
  case 28:
  case 33:
  case 42:
  case 43:
    r.fixed_10v = true;
    r.gain_shift = true;
    break;
  case 20:
    r.fixed_10v = true;
    break;
  case 35:
    r.fixed_10v = !to_code;
    r.gain_shift = to_code;
    break;
  default:
    break;
  }
  return r;
}

constexpr const char *kNotSupported = "OPERATION NOT SUPPORTED BY SOFTWARE";

struct DaSteps {
  double steps;
  double offset;
};

DaSteps da_steps(uint8_t type) {
  if (type == BRD_VORINTA) return {65536, 32768};
  if (type == BRD_HASKO) return {256, 0};
  return {4096, 0};
}

} // namespace

BRDERROR ad_code_to_voltage(uint8_t type, const BRDADSETTINGS &s, int16_t code, double *voltage) {
  const AdRules r = ad_rules(type, false);
  if (r.cls == AdClass::None) return set_error(4, kNotSupported);
  const bool unipolar = s.Polarity == 1;
  const double c = code;
  double n;
  if (r.cls == AdClass::Bits16)
    n = unipolar ? (c + 32768) / 65536 : c / 32768;
  else
    n = unipolar ? c / 4096 : (c - 2048) / 2048;
  double full_scale;
  if ((type == BRD_KORVA || type == BRD_KORVAB) && s.Polarity != 0)
    full_scale = 10;
  else
    full_scale = (r.fixed_10v || s.Range == 1) ? 10 : 5;
  const double v = n * full_scale;
  *voltage = v;
  if (r.gain_shift && unipolar) {
    if (s.Gain == 0) return set_error(14, "GAIN_1 is not valid for ZELDORIA or MIRADA unipolar");
    *voltage = v / kGainFactor[s.Gain - 1];
    return 0;
  }
  *voltage = v / kGainFactor[s.Gain];
  return 0;
}

BRDERROR voltage_to_ad_code(uint8_t type, const BRDADSETTINGS &s, double voltage, int16_t *code) {
  const AdRules r = ad_rules(type, true);
  if (r.cls == AdClass::None) return set_error(4, kNotSupported);
  const bool unipolar = s.Polarity == 1;
  const double x = voltage * kGainFactor[s.Gain];
  double k;
  if (r.cls == AdClass::Bits16) {
    const double f = (r.fixed_10v || s.Range == 1) ? 10 : 5;
    k = unipolar ? x / f * 65536 - 32768 : x / f * 32768;
  } else if (unipolar) {
    k = x / 10 * 4096;
  } else {
    const double f = s.Range == 1 ? 10 : 5;
    k = x / f * 2048 + 2048;
  }
  if (r.gain_shift && unipolar && s.Gain == 0)
    return set_error(14, "GAIN_1 is not valid for ZELDORIA/MIRADA unipolar");
  if (std::isnan(k)) return set_error(5, "VOLTAGE IS NOT A NUMBER");
  const bool code_12bit = type == BRD_KORVA || type == BRD_KORVAB || type == BRD_TESSIN;
  const double lo = code_12bit ? 0 : -32768;
  const double hi = code_12bit ? 4095 : 32767;
  *code = static_cast<int16_t>(k > hi ? hi : k < lo ? lo : std::trunc(k));
  return 0;
}

void da_code_to_voltage(uint8_t type, const BRDDASETTINGS &s, uint32_t code, double *voltage) {
  const DaSteps d = da_steps(type);
  const double c = static_cast<double>(code) + d.offset;
  const double f = s.DARange;
  *voltage = s.Polarity != 0 ? c / d.steps * f : c / d.steps * 2 * f - f;
}

BRDERROR voltage_to_da_code(uint8_t type, const BRDDASETTINGS &s, double voltage, uint32_t *code) {
  const DaSteps d = da_steps(type);
  const double f = s.DARange;
  // QUILLA's polarity sense is the other way round in this direction only.
  const bool two_sided = type == BRD_QUILLA ? s.Polarity == 1 : s.Polarity == 0;
  const double t =
      two_sided ? std::trunc((voltage + f) / (2 * f) * d.steps) : std::trunc(voltage / f * d.steps);
  const double k = t - d.offset;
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
