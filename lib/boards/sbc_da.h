// sbc_da.h - D/A output of the single-board computers: four 12-bit outputs written one
// at a time, and MIRADAIII's output polarity.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

inline constexpr uint32_t kDaTimeoutMs = 3000;

/// Writes one code: bits 7-0 to offset 6, then bits 11-8 with the channel to offset 7,
/// which starts the conversion.
void write_da(const BoardInfo *board, uint8_t channel, uint16_t code);

// Commands.
BRDERROR da_convert(BoardInfo *board, void *record);      // DaConvertRecord *
BRDERROR da_convert_scan(BoardInfo *board, void *record); // BRDDASCAN *
BRDERROR da_settings(BoardInfo *board, void *record);     // BRDDASETTINGS *, MIRADAIII only

inline constexpr std::array<Command, 2> kDaCommands{{
    {BRDCMD_DACONVERT, da_convert},
    {BRDCMD_DACONVERTSCAN, da_convert_scan},
}};
inline constexpr std::array<Command, 1> kDaSettingsCommand{{{BRDCMD_DASETSETTINGS, da_settings}}};

} // namespace brd::sbc
