// sbc_adcal.h - A/D auto-calibration and verify of the single-board computers that
// calibrate (MIRADAIII, MIRADAII, VANTIS, QUILLA): eight calibration modes of gain and
// polarity, each with an offset and a gain reference, searched with trim DACs 0-3 and
// stored in the EEPROM block the A/D settings load.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

/// One calibration mode: Gain = mode AND 3, Polarity = bit 2, Range 1.
struct AdCalMode {
  bool valid;
  float low, high; // the span, volts
  uint8_t offset_ref, gain_ref;
};
using AdCalModes = std::array<AdCalMode, 8>;

/// The modes of a board type (MIRADAIII's for a type without its own).
const AdCalModes &ad_cal_modes(uint8_t board_type);

// Commands.
BRDERROR ad_autocal_command(BoardInfo *board, void *record); // BRDAUTOCAL *
BRDERROR ad_verify_command(BoardInfo *board, void *record);  // BRDADCALPARAMS *

inline constexpr std::array<Command, 2> kAdCalCommands{{
    {BRDCMD_ADAUTOCAL, ad_autocal_command},
    {BRDCMD_ADCALVERIFY, ad_verify_command},
}};

} // namespace brd::sbc
