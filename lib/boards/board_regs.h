// board_regs.h - byte access to a board's registers at BaseAddress + offset.
#pragma once

#include "core/board_info.h"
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
/// Waits until bit `bit` of the register reads `value`; false after `timeout_ms`. Nothing
/// is recorded: the caller reports the time-out with its own text.
inline bool wait_reg_bit(const BoardInfo *board, unsigned offset, uint8_t bit, uint8_t value,
                         uint32_t timeout_ms) {
  return PollBit(reg_port(board, offset), bit, value, timeout_ms);
}

} // namespace brd
