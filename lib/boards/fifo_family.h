// fifo_family.h - the page selection and the shared pieces of the 32-channel FIFO A/D
// family (KORMAN, KORMANE, KORMANI, RUFEL, ARGOLA) and of the boards that share its
// analog core.
#pragma once

#include "fifo_regs.h" // the pages callers select

#include "core/board_info.h"

#include <cstdint>

namespace brd::fifo {

/// Selects the page; nothing keeps track of it, each user selects its own.
void select_page(const BoardInfo *board, uint8_t page);
/// FpgaRevision := page 3 offset 15 (low byte), then page 1 is selected.
void read_fpga_revision(BoardInfo *board);
/// Resets the A/D FIFO: offset 7 with its scan and FIFO-enable bits kept, bit 1 set.
/// The A/D module rewrites the channel range of a running A/D operation before this
/// (only reachable once A/D interrupt operations exist; never at initialisation).
void reset_ad_fifo(const BoardInfo *board);
/// Switches the enhanced features on or off (page 3). Always 0.
BRDERROR enhanced_features(const BoardInfo *board, bool on);

} // namespace brd::fifo
