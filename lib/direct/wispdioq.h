// wispdioq.h - the WISPDIOQ board: an ISA board of sixteen registers whose page register
// (+15) selects pages 0-2, six ports with lock bits, pull-up/down configuration, four
// serial ports' configuration registers, a 256-byte configuration EEPROM and edge
// interrupts on ports 0-2. Its ports are the direct boards' shared operations with its
// Model row (kWispdioq); the rest is here.
#pragma once

#include "direct_board.h"

namespace brd::direct::wispdioq {

// Page 0.
inline constexpr unsigned kLockSubPage = 7; // bits 0-5 lock ports 0-5, bits 6-7 the sub-page
inline constexpr unsigned kSubPageRegs = 8; // 8-10: ports 0-2 on the selected sub-page
inline constexpr unsigned kEeUnlock = 11, kEeAddress = 12, kEeData = 13, kEeCommand = 14;
inline constexpr uint8_t kEeBusyBit = 5; // of register 14
// Page 1.
inline constexpr unsigned kSerialAddress = 4, kSerialIntAddress = 8, kPullUpDown = 9,
                          kCapabilities = 10, kBoardId = 11;
inline constexpr uint8_t kDioDirectBit = 5, kSerialAddrConfigBit = 6, kSerialConfigBit = 7;
inline constexpr uint8_t kPage1 = 1, kPage2 = 2;
inline constexpr uint8_t kSubPageConfig = 1, kSubPageEnable = 2, kSubPageClear = 3;

inline constexpr const char *kNullBoard = "BoardInfo pointer is NULL!";

BRDERROR init(BRDINITPARAMS *params, WISPDIOQINFO *info);
BRDERROR free_board(BRDHANDLE handle);
BRDERROR led(BoardInfo *board, uint32_t state);
BRDERROR dio_lock(BoardInfo *board, uint32_t lock);
BRDERROR dio_config_pud(BoardInfo *board, uint32_t value);
BRDERROR register_write(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t value);
BRDERROR register_read(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t *value);
BRDERROR set_sub_page(BoardInfo *board, uint32_t sub_page);
/// Writes the sub-page field of register 7, page 0 being selected.
void select_sub_page(const BoardInfo *board, uint8_t sub_page);

BRDERROR eeprom_read(BoardInfo *board, uint32_t address, uint32_t *data);
BRDERROR eeprom_write(BoardInfo *board, uint32_t address, uint32_t data);
BRDERROR serial_port_config(BoardInfo *board, uint32_t port, uint32_t value);
BRDERROR serial_port_address_config(BoardInfo *board, uint32_t port, uint32_t address);
BRDERROR serial_int_reg_config(BoardInfo *board, uint32_t address);
BRDERROR serial_int_reg(BoardInfo *board, uint32_t *value);

BRDERROR digital_interrupt(BoardInfo *board, const WISPDIOQDINT *d);
BRDERROR digital_interrupt_cancel(BoardInfo *board);
/// Whether a WISPDIOQ digital interrupt is armed (process-wide).
bool digital_interrupt_active();

} // namespace brd::direct::wispdioq
