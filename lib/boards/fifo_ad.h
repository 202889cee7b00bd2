// fifo_ad.h - polled A/D operations of the FIFO A/D family: settings, channel range,
// single sample and scan; and the FIFO reset that the interrupt set-ups share.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::fifo {

inline constexpr uint32_t kAdTimeoutMs = 3000;

/// Validates the range against the multiplexer's input configuration, writes both ends
/// (each followed by the settle wait) and caches them in LowChannel/HighChannel.
BRDERROR set_channel_range(BoardInfo *board, uint8_t low, uint8_t high);

/// Resets the sample FIFO, first rewriting the channel range of a running A/D interrupt
/// operation.
void reset_fifo(BoardInfo *board);

// Commands. The settings come in three variants.
BRDERROR ad_settings_korman(BoardInfo *board, void *record);  // BRDADSETTINGS *
BRDERROR ad_settings_kormani(BoardInfo *board, void *record); // BRDADSETTINGS *
BRDERROR ad_settings(BoardInfo *board, void *record);         // KORMANE, RUFEL, ARGOLA
BRDERROR ad_sample(BoardInfo *board, void *record);           // int16_t *
BRDERROR ad_scan(BoardInfo *board, void *record);             // BRDADSCAN *
/// Set channel and set scan: the record's two channels.
BRDERROR ad_set_channel(BoardInfo *board, void *record); // BRDADSCAN *

/// What every member does the same way; the settings are per member.
inline constexpr std::array<Command, 4> kAdCommands{{
    {BRDCMD_ADSAMPLE, ad_sample},
    {BRDCMD_ADSCAN, ad_scan},
    {BRDCMD_ADSETCHANNEL, ad_set_channel},
    {BRDCMD_ADSETSCAN, ad_set_channel},
}};

} // namespace brd::fifo
