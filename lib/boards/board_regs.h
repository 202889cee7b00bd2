// board_regs.h - byte access to a board's registers at BaseAddress + offset.
#pragma once

#include "frame/board_info.h"
#include "hw/ports.h"

namespace brd {

inline uint32_t reg_port(const BoardInfo *board, unsigned offset) {
  return board->Config.BaseAddress + offset;
}
inline uint8_t read_reg(const BoardInfo *board, unsigned offset) {
  return PortRead8(reg_port(board, offset));
}
inline void write_reg(const BoardInfo *board, unsigned offset, uint8_t value) {
  PortWrite8(reg_port(board, offset), value);
}

} // namespace brd
