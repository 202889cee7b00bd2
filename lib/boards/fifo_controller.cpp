// fifo_controller.cpp - the calibration controller of KORMANE, KORMANI and RUFEL on
// page 4: command and status, its memory by address, its program control. The command
// values and status bits are the controller firmware's; they are passed through.
#include "fifo_cal.h"

#include "board_regs.h"
#include "core/errors.h"
#include "fifo_family.h"

namespace brd::fifo {
namespace {

constexpr uint32_t kControllerTimeoutMs = 3000;
constexpr uint32_t kResetMs = 600;      // command 1 restarts the controller
constexpr uint32_t kLastAddress = 0x7F; // bit 7 of the address register asks for a read

bool controller_ready(const BoardInfo *board) {
  return wait_reg_bit(board, kCalAddress, kCalBusyBit, 0, kControllerTimeoutMs);
}

BRDERROR check_address(uint32_t address) {
  if (address > kLastAddress) return set_error(5, "INVALID PIC ADDRESS SPECIFIED");
  return 0;
}

} // namespace

BRDERROR aac_command(BoardInfo *board, const uint32_t *value) {
  select_page(board, kPageCalController);
  write_reg(board, kCalCommand, static_cast<uint8_t>(*value));
  if (*value == 1) SleepMs(kResetMs);
  return 0;
}

// Five uint32: status bits 3, 0, 4, 2 and 1, in that order.
BRDERROR aac_get_status(BoardInfo *board, void *record) {
  select_page(board, kPageCalController);
  const uint8_t b = read_reg(board, kCalCommand);
  static constexpr int kBits[5] = {3, 0, 4, 2, 1};
  auto *out = static_cast<uint32_t *>(record);
  for (int i = 0; i < 5; ++i)
    out[i] = (b >> kBits[i]) & 1u;
  return 0;
}

BRDERROR pic_outp(BoardInfo *board, const BRDADDRDATA *record) {
  if (BRDERROR error = check_address(record->Address)) return error;
  select_page(board, kPageCalController);
  write_reg(board, kCalData, record->Data);
  write_reg(board, kCalAddress, static_cast<uint8_t>(record->Address));
  if (!controller_ready(board)) return set_error(20, "WAIT BIT TIMED OUT");
  return 0;
}

BRDERROR pic_inp(BoardInfo *board, BRDADDRDATA *record) {
  if (BRDERROR error = check_address(record->Address)) return error;
  select_page(board, kPageCalController);
  write_reg(board, kCalAddress, static_cast<uint8_t>(record->Address | kCalReadRequest));
  if (!controller_ready(board)) return set_error(20, "WAIT BIT TIMED OUT");
  record->Data = read_reg(board, kCalData);
  return 0;
}

BRDERROR pic_prog_enable(BoardInfo *board, const uint32_t *value) {
  select_page(board, kPageCalController);
  write_reg(board, kCalProgram, *value ? kProgEnable : kProgDisable);
  return 0;
}

BRDERROR pic_prog_set(BoardInfo *board, const PicProgRecord *record) {
  select_page(board, kPageCalController);
  const uint32_t *v = record->Value;
  write_reg(
      board, kCalProgram,
      static_cast<uint8_t>((v[0] ? 0x20 : 0x10) + (v[1] ? 0x08 : 0x04) + (v[2] ? 0x02 : 0x01)));
  return 0;
}

BRDERROR pic_prog_get(BoardInfo *board, uint32_t *value) {
  select_page(board, kPageCalController);
  *value = read_reg(board, kCalProgram);
  return 0;
}

} // namespace brd::fifo
