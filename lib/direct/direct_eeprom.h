// direct_eeprom.h - the configuration EEPROM of the paged FPGA boards (page 5), the
// reference voltages stored in it and the trim DAC load.
#pragma once

#include "direct_board.h"

namespace brd::direct {

/// Unlock sequences of the board firmware, two bytes each, written just before every
/// EEPROM write command: A on register 8 opens addresses outside the protected block,
/// B on register 9 opens the protected block 128-255.
inline constexpr uint8_t kUnlockA[2] = {0xA5, 0x5A};
inline constexpr uint8_t kUnlockB[2] = {0x3C, 0xC3};

inline constexpr uint32_t kEepromSize = 512;
inline constexpr uint32_t kProtectedFirst = 128, kProtectedLast = 255;
inline constexpr int kReferenceEntries = 16;
inline constexpr uint32_t kReferenceBase = 32; // entry i at 32 + 3i

/// Entries 6, 7, 14 and 15 are not stored.
constexpr bool reference_stored(int entry) {
  return entry != 6 && entry != 7 && entry != 14 && entry != 15;
}

BRDERROR eeprom_read(BoardInfo *board, uint32_t address, uint32_t *data);
/// Addresses 0-127 and 256-511.
BRDERROR eeprom_write(BoardInfo *board, int32_t address, uint32_t data);
/// Addresses 0-511; the protected block with unlock B.
BRDERROR eeprom_write_x(BoardInfo *board, uint32_t address, uint32_t data);
BRDERROR set_trim_dac(BoardInfo *board, uint32_t trim_dac, uint32_t value);
BRDERROR get_reference_voltages(BoardInfo *board, float *volts);
BRDERROR set_reference_voltages(BoardInfo *board, const float *volts);

} // namespace brd::direct
