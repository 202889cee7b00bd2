// direct_analog_hooks.h - what the shared initialisation of the paged FPGA boards asks
// of their converter side.
#pragma once

#include "core/board_info.h"

namespace brd::direct {

/// The TAVOR D/A converter start-up, run by the initialisation with page 1 selected
/// when the D/A converter is fitted. Nonzero (2) when one of its busy waits timed out,
/// the wait's own error then being the last error.
BRDERROR tavor_converter_startup(BoardInfo *board);

} // namespace brd::direct
