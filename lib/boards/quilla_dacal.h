// quilla_dacal.h - QUILLA's D/A calibration: a table of D/A modes (polarity and range),
// each with its end codes and their targets, trimmed with trim DACs 6 and 7 at the low
// end and 4 and 5 at the high end, stored in the EEPROM block the D/A settings load.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::quilla {

/// One D/A mode; targets are A/D codes of the +-10 V setting.
struct DaCalMode {
  bool valid;
  uint8_t polarity, range;
  uint16_t low_code;
  int16_t low_target;
  uint16_t high_code;
  int16_t high_target;
};
extern const std::array<DaCalMode, 8> kDaCalModes;

// Commands.
BRDERROR da_autocal_command(BoardInfo *board, void *record); // BRDAUTOCAL * (D/A view)
BRDERROR da_verify_command(BoardInfo *board, void *record);  // BRDDACALPARAMS *

inline constexpr std::array<Command, 2> kDaCalCommands{{
    {BRDCMD_DAAUTOCAL, da_autocal_command},
    {BRDCMD_DACALVERIFY, da_verify_command},
}};

} // namespace brd::quilla
