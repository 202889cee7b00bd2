// fifo_da.h - polled D/A output of the FIFO A/D family: four channels of 12-bit codes,
// 16-bit codes on the newer KORMANI, one at a time or updated together.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::fifo {

inline constexpr int kDaChannels = 4;
/// FPGA revision from which a KORMANI can take 16-bit codes.
inline constexpr uint16_t kDa16BitRevision = 96;

/// The board takes 16-bit codes: a KORMANI from revision 96 initialised with Da16Bit.
bool da_16bit(const BoardInfo *board);
/// Puts a 16-bit code into the D/A data register (page 7) with the enhanced features on.
void write_da16_data(const BoardInfo *board, uint32_t code);

// Commands.
BRDERROR da_convert(BoardInfo *board, void *record);         // KORMAN, KORMANE, RUFEL, ARGOLA
BRDERROR da_convert_kormani(BoardInfo *board, void *record); // DaConvertRecord *
BRDERROR da_scan_each(BoardInfo *board, void *record);       // KORMAN: BRDDASCAN *
BRDERROR da_scan_together(BoardInfo *board, void *record);   // KORMANE, RUFEL
BRDERROR da_scan_together_kormani(BoardInfo *board, void *record);
BRDERROR da_scan_together_argola(BoardInfo *board, void *record);
BRDERROR da_settings_kormani(BoardInfo *board, void *record); // BRDDASETTINGS *

} // namespace brd::fifo
