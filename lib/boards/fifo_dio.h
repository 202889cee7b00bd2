// fifo_dio.h - what the FIFO A/D family adds to the shared digital I/O: the configuration
// byte on page 1 and the auxiliary digital lines.
#pragma once

#include "module.h"

#include <array>

namespace brd::fifo {

/// Configuration byte to page 1 offset 15; page 0 is left selected.
BRDERROR dio_set_config(BoardInfo *board, const uint8_t *bytes);
/// RUFEL: the same, leaving page 1 selected.
BRDERROR dio_set_config_rufel(BoardInfo *board, const uint8_t *bytes);

BRDERROR aux_output(BoardInfo *board, void *record); // BRDDIOPARAMS *
BRDERROR aux_input(BoardInfo *board, void *record);  // BRDDIOPARAMS *

inline constexpr std::array<Command, 2> kAuxDioCommands{{
    {BRDCMD_KORMANDIOOUTPUTBYTE, aux_output},
    {BRDCMD_KORMANDIOINPUTBYTE, aux_input},
}};

} // namespace brd::fifo
