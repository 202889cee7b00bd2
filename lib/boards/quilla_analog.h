// quilla_analog.h - the analog circuit of the QUILLA single-board computer (35): the
// single-board computers' register set with the page in offset 1, an A/D input
// configuration of its own, and four D/A outputs that take 12- or 16-bit codes and can
// be updated together.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::quilla {

// Registers beside the family's (sbc_regs.h).
inline constexpr unsigned kDaControl = 11;   // with the digital configuration: the bits below
inline constexpr unsigned kInputConfig = 13; // page 2: the A/D input configuration
inline constexpr unsigned kDaConfig = 14;    // page 2: the D/A configuration
inline constexpr unsigned kDaWide = 15;      // page 2: write code bits 15-8; read: update

// kDaControl.
inline constexpr uint8_t kUpdateTogether = 0x20; // bit 5: outputs change on the update read
inline constexpr uint8_t kWideCodes = 0x40;      // bit 6: 16-bit codes
// kInputConfig.
inline constexpr uint8_t kInputUnipolar = 0x08;
inline constexpr uint8_t kInputDifferential = 0x02;
inline constexpr uint8_t kInputScan5 = 0x30; // ScanInterval 5
// kDaConfig.
inline constexpr uint8_t kDaRangeMask = 0x03;
inline constexpr uint8_t kDaPolarity1 = 0x08;
inline constexpr uint8_t kDaOption = 0x80;     // with a 3-bit option in bits 6-4
inline constexpr uint8_t kDaConfigWide = 0x10; // bit 4 read back as 1: 16-bit codes

/// Loads trim DACs 4-7 from the EEPROM block of D/A mode 4 x polarity + range: 2 when
/// a trim DAC write timed out.
BRDERROR load_da_calibration(BoardInfo *board, uint8_t polarity, uint8_t range);

// Commands.
BRDERROR ad_settings(BoardInfo *board, void *record);     // BRDADSETTINGS *
BRDERROR ad_sample(BoardInfo *board, void *record);       // int16_t *
BRDERROR da_settings(BoardInfo *board, void *record);     // BRDDASETTINGS *
BRDERROR da_convert(BoardInfo *board, void *record);      // DaConvertRecord *
BRDERROR da_convert_scan(BoardInfo *board, void *record); // BRDDASCAN *

inline constexpr std::array<Command, 3> kDaCommands{{
    {BRDCMD_DACONVERT, da_convert},
    {BRDCMD_DACONVERTSCAN, da_convert_scan},
    {BRDCMD_DASETSETTINGS, da_settings},
}};

} // namespace brd::quilla
