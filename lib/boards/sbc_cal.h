// sbc_cal.h - the calibration access of the single-board computers on page 1 of their
// window: trim DAC write, EEPROM read and write, calibration multiplexer, with the waits
// on the busy bits. VANTIS has sequences of its own.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

inline constexpr const char *kCalTimedOut = "OPERATION TIMED OUT";

/// Each returns 0, or 20 kCalTimedOut when the board stayed busy; every path
/// leaves page 0 selected.
BRDERROR trim_dac_write(const BoardInfo *board, uint8_t number, uint8_t value);
BRDERROR eeprom_write(const BoardInfo *board, uint8_t address, uint8_t value);
BRDERROR eeprom_read(const BoardInfo *board, uint8_t address, uint8_t *value);
void cal_mux(const BoardInfo *board, uint32_t value);

// Commands.
BRDERROR get_eeprom_command(BoardInfo *board, void *record);   // BRDADDRDATA *
BRDERROR set_eeprom_command(BoardInfo *board, void *record);   // BRDADDRDATA *
BRDERROR set_trim_dac_command(BoardInfo *board, void *record); // BRDADDRDATA *
BRDERROR set_cal_mux_command(BoardInfo *board, void *record);  // uint32_t *

inline constexpr std::array<Command, 4> kCalAccessCommands{{
    {BRDCMD_SETCALMUX, set_cal_mux_command},
    {BRDCMD_GETEEPROM, get_eeprom_command},
    {BRDCMD_SETEEPROM, set_eeprom_command},
    {BRDCMD_SETTRIMDAC, set_trim_dac_command},
}};

} // namespace brd::sbc
