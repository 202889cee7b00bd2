// fifo_waveform.h - the waveform generator of KORMANI, KORMANE, RUFEL and ARGOLA: a
// buffer of D/A codes on page 5 that the board plays out by itself.
#pragma once

#include "module.h"

#include <array>

namespace brd::fifo {

BRDERROR wg_command(BoardInfo *board, void *record);    // uint32 command value
BRDERROR wg_config_set(BoardInfo *board, void *record); // BRDWGCONFIG *
BRDERROR wg_config_get(BoardInfo *board, void *record); // BRDWGCONFIG *
BRDERROR wg_buffer_set(BoardInfo *board, void *record); // WgBufferRecord *

inline constexpr std::array<Command, 4> kWaveformCommands{{
    {BRDCMD_WGCOMMAND, wg_command},
    {BRDCMD_WGCONFIGSET, wg_config_set},
    {BRDCMD_WGCONFIGGET, wg_config_get},
    {BRDCMD_WGBUFFERSET, wg_buffer_set},
}};

} // namespace brd::fifo
