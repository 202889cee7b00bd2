// sbc_ad.h - polled A/D operations of the single-board computers: channel range,
// settings of each member, one conversion and the two scan variants.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

inline constexpr uint32_t kAdTimeoutMs = 3000;
inline constexpr const char *kWaitTimedOut = "WAIT BIT TIMED OUT";

/// Writes the range, waits for the input to settle and caches it in LowChannel and
/// HighChannel (the board hook).
BRDERROR set_channel_range(BoardInfo *board, uint8_t low, uint8_t high);

/// Loads trim DACs 0-3 from the EEPROM block of an A/D setting: 2 when a trim DAC write
/// timed out.
BRDERROR load_ad_calibration(BoardInfo *board, uint8_t polarity, uint8_t gain);

// Commands. The settings per member: MIRADAIII, MIRADAII, MIRADA and ZELD, VANTIS.
BRDERROR ad_settings_miradaiii(BoardInfo *board, void *record); // BRDADSETTINGS *
BRDERROR ad_settings_miradaii(BoardInfo *board, void *record);
BRDERROR ad_settings_mirada(BoardInfo *board, void *record);
BRDERROR ad_settings_vantis(BoardInfo *board, void *record);
BRDERROR ad_sample(BoardInfo *board, void *record); // int16_t *
/// The scan of MIRADAIII and MIRADAII; the other writes the scan bit once more first.
BRDERROR ad_scan(BoardInfo *board, void *record);         // BRDADSCAN *
BRDERROR ad_scan_rewrite(BoardInfo *board, void *record); // MIRADA, ZELD, VANTIS
/// Set channel and set scan: the record's two channels.
BRDERROR ad_set_channel(BoardInfo *board, void *record); // BRDADSCAN *

constexpr std::array<Command, 5> ad_commands(Operation settings, Operation scan) {
  return {{{BRDCMD_ADSETSETTINGS, settings},
           {BRDCMD_ADSAMPLE, ad_sample},
           {BRDCMD_ADSCAN, scan},
           {BRDCMD_ADSETCHANNEL, ad_set_channel},
           {BRDCMD_ADSETSCAN, ad_set_channel}}};
}

} // namespace brd::sbc
