// conversions.h - raw converter codes to volts and back, by board type and the
// converter settings; no hardware is touched.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// A/D code to volts (`Gain` already checked to be 0..3). Error 4 for a type
/// without an A/D class, 14 for unipolar gain 0 on the boards that shift the gain
/// code (the voltage then keeps the unscaled value).
BRDERROR ad_code_to_voltage(uint8_t type, const BRDADSETTINGS &settings, int16_t code,
                            double *voltage);
/// Volts to an A/D code, clamped to the converter's range (`Gain` checked, 0..3).
BRDERROR voltage_to_ad_code(uint8_t type, const BRDADSETTINGS &settings, double voltage,
                            int16_t *code);
/// D/A code to volts; never fails.
void da_code_to_voltage(uint8_t type, const BRDDASETTINGS &settings, uint32_t code,
                        double *voltage);
/// Volts to a D/A code, unclamped (kept to 32 bits). Fails only when the result is
/// not a number or beyond any integer (a DARange of 0, an infinite voltage).
BRDERROR voltage_to_da_code(uint8_t type, const BRDDASETTINGS &settings, double voltage,
                            uint32_t *code);

} // namespace brd
