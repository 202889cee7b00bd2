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

/// Where a board's EEPROM takes its command and what its waits report.
struct EepromStyle {
  unsigned command;       // page 5 register of the read and write commands
  const char *busy_text;  // the EEPROM still busy before the access
  const char *read_text;  // the read did not finish
  const char *write_text; // the write did not finish
};
extern const EepromStyle kPagedEeprom; // TAVOR and PELLAR

/// The transfers after the checks, page 5 selected: the write with the unlock of its
/// block (B when `protect`), and the read; each waits for the EEPROM after its command.
BRDERROR eeprom_store(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                      uint32_t data, bool protect);
BRDERROR eeprom_fetch(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                      uint32_t *data);
/// The same, selecting page 5 and waiting for the EEPROM first, and page 0 after.
BRDERROR eeprom_write_checked(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                              uint32_t data, bool protect);
BRDERROR eeprom_read_checked(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                             uint32_t *data);

BRDERROR eeprom_read(BoardInfo *board, uint32_t address, uint32_t *data);
/// Addresses 0-127 and 256-511.
BRDERROR eeprom_write(BoardInfo *board, int32_t address, uint32_t data);
/// Addresses 0-511; the protected block with unlock B.
BRDERROR eeprom_write_x(BoardInfo *board, uint32_t address, uint32_t data);
BRDERROR set_trim_dac(BoardInfo *board, uint32_t trim_dac, uint32_t value);
BRDERROR get_reference_voltages(BoardInfo *board, float *volts);
BRDERROR set_reference_voltages(BoardInfo *board, const float *volts);

} // namespace brd::direct
