// fifo_family.h - the register page and the shared pieces of the 32-channel FIFO A/D
// family (KORMAN, KORMANE, KORMANI, RUFEL, ARGOLA) and of the boards that share its
// analog core.
#pragma once

#include "core/board_info.h"

#include <cstdint>

namespace brd::fifo {

// Registers (offsets from BaseAddress).
inline constexpr unsigned kFifoControl = 7; // bit 1 FIFO reset, bit 2 scan, bit 3 FIFO enable
inline constexpr unsigned kPageSelect = 8;  // write: which page offsets 12..15 show
inline constexpr unsigned kDetect = 11;     // low nibble reads back what was written
inline constexpr unsigned kPaged14 = 14;
inline constexpr unsigned kPaged15 = 15;

// Pages of offsets 12..15.
inline constexpr uint8_t kPageCounters = 0;
inline constexpr uint8_t kPageDio = 1;
inline constexpr uint8_t kPageFifoThreshold = 2;
inline constexpr uint8_t kPageCalibration = 3; // EEPROM, trim DACs, FPGA revision (15)
inline constexpr uint8_t kPageCalController = 4;
inline constexpr uint8_t kPageWaveform = 5;
inline constexpr uint8_t kPageDa = 7;

// Page-3 offset-15 commands.
inline constexpr uint8_t kEnhancedOn = 0xA6;
inline constexpr uint8_t kEnhancedOff = 0xA7;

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
