// sbc_dacal.h - D/A auto-calibration and verify of MIRADAIII, MIRADAII and VANTIS: D/A
// output 0 measured on the A/D through the calibration multiplexer, its low end trimmed
// with trim DACs 4 and 5 and its high end with 6 and 7, repeated until both ends read
// their targets.
#pragma once

#include "module.h"

#include <array>

namespace brd::sbc {

inline constexpr const char *kDaRangeText = "INVALID DARANGE SPECIFIED";

// Commands.
BRDERROR da_autocal_command(BoardInfo *board, void *record); // BRDAUTOCAL * (D/A view)
BRDERROR da_verify_command(BoardInfo *board, void *record);  // BRDDACALPARAMS *

inline constexpr std::array<Command, 2> kDaCalCommands{{
    {BRDCMD_DAAUTOCAL, da_autocal_command},
    {BRDCMD_DACALVERIFY, da_verify_command},
}};

} // namespace brd::sbc
