// fifo_eeprom.h - EEPROM and trim DAC access of the FIFO A/D family (page 3), in the
// sequence of the current boards and in the older one of the early KORMANs; the
// calibration multiplexer; the commands that reach them.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::fifo {

/// KORMANs below this FPGA revision use the older sequences.
inline constexpr uint16_t kNewerEepromRevision = 0x30;
/// The board stays busy at most this long in the current sequences.
inline constexpr uint32_t kEepromTimeoutMs = 6000;
/// Text of a busy time-out in the current sequences.
inline constexpr const char *kEepromTimedOut = "OPERATION TIMED OUT";

/// EEPROM read and write, trim DAC write: false when the board stayed busy past
/// kEepromTimeoutMs. Nothing is recorded; the callers decide what a time-out means. The
/// EEPROM accesses leave page 1 selected, the trim DAC write page 3.
bool eeprom_read(const BoardInfo *board, uint8_t address, uint8_t *out);
bool eeprom_write(const BoardInfo *board, uint8_t address, uint8_t value);
bool trim_dac_write(const BoardInfo *board, uint8_t number, uint8_t value);

/// The older sequences; their results are not checked by anyone.
uint8_t eeprom_read_older(const BoardInfo *board, uint8_t address);
void trim_dac_write_older(const BoardInfo *board, uint8_t number, uint8_t value);

/// True when this board needs the older sequences.
bool uses_older_eeprom(const BoardInfo *board);

/// The sequence the board needs, with a time-out recorded as error 20
/// kEepromTimedOut. The older read cannot time out; EEPROM writes always take the
/// current sequence.
BRDERROR read_eeprom(const BoardInfo *board, uint8_t address, uint8_t *out);
BRDERROR write_eeprom(const BoardInfo *board, uint8_t address, uint8_t value);
BRDERROR write_trim(const BoardInfo *board, uint8_t number, uint8_t value);

/// Calibration multiplexer on or off (page 3), then 10 ms for the inputs to settle;
/// page 1 is selected after.
void cal_mux(const BoardInfo *board, bool on);

// Commands.
BRDERROR get_eeprom_command(BoardInfo *board, BRDADDRDATA *record);
BRDERROR set_eeprom_command(BoardInfo *board, const BRDADDRDATA *record);
BRDERROR set_trim_dac_command(BoardInfo *board, const BRDADDRDATA *record);
BRDERROR set_cal_mux_command(BoardInfo *board, const uint32_t *value);

} // namespace brd::fifo
