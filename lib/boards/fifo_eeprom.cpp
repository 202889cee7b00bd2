// fifo_eeprom.cpp - EEPROM and trim DAC access of the FIFO A/D family.
#include "fifo_eeprom.h"

#include "board_regs.h"
#include "fifo_family.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

constexpr int kOlderPolls = 10000;

// Page 3, the key, the data when there is some, then the address or trim DAC number;
// returns the control byte as it reads before the access.
uint8_t open_access(const BoardInfo *board, uint8_t address, const uint8_t *data) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeKey, kEepromAccessKey);
  if (data) write_reg(board, kEeData, *data);
  write_reg(board, kEeAddress, address);
  return read_reg(board, kEeControl);
}

// Both busy indications clear, the command, and busy clear again.
bool run_access(const BoardInfo *board, uint8_t control, uint8_t command) {
  if (!wait_reg_bit(board, kBusyStatus, kEepromBusyBit, 0, kEepromTimeoutMs)) return false;
  if (!wait_reg_bit(board, kEeControl, kEeBusyBit, 0, kEepromTimeoutMs)) return false;
  write_reg(board, kEeControl, static_cast<uint8_t>((control & kCalMuxOn) | command));
  return wait_reg_bit(board, kEeControl, kEeBusyBit, 0, kEepromTimeoutMs);
}

// The older boards signal busy in offset 4 bits 6-5; a board that never clears them is
// given up on after kOlderPolls reads.
void poll_older_busy(const BoardInfo *board) {
  for (int i = 0; i < kOlderPolls && (read_reg(board, kBusyStatus) & kOlderBusy); ++i) {
  }
}

} // namespace

bool uses_older_eeprom(const BoardInfo *board) {
  return board->Config.BoardType == BRD_KORMAN && board->Config.FpgaRevision < kNewerEepromRevision;
}

bool eeprom_read(const BoardInfo *board, uint8_t address, uint8_t *out) {
  uint8_t control = open_access(board, address, nullptr);
  if (!run_access(board, control, kEeStart | kEeRead)) return false;
  *out = read_reg(board, kEeData);
  select_page(board, kPageDio);
  return true;
}

bool eeprom_write(const BoardInfo *board, uint8_t address, uint8_t value) {
  uint8_t control = open_access(board, address, &value);
  if (!run_access(board, control, kEeStart)) return false;
  select_page(board, kPageDio);
  return true;
}

bool trim_dac_write(const BoardInfo *board, uint8_t number, uint8_t value) {
  uint8_t control = open_access(board, number, &value);
  write_reg(board, kEeControl, static_cast<uint8_t>((control & kCalMuxOn) | kTrimStart));
  return wait_reg_bit(board, kEeControl, kTrimBusyBit, 0, kEepromTimeoutMs);
}

uint8_t eeprom_read_older(const BoardInfo *board, uint8_t address) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeKey, kEepromAccessKey);
  read_reg(board, kEeControl);
  write_reg(board, kEeAddress, address);
  write_reg(board, kEeControl, kEeStart | kEeRead);
  poll_older_busy(board);
  SleepMs(2);
  uint8_t value = read_reg(board, kEeData);
  write_reg(board, kEeControl, 0);
  return value;
}

void trim_dac_write_older(const BoardInfo *board, uint8_t number, uint8_t value) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeData, value);
  SleepMs(1);
  write_reg(board, kEeAddress, number & 7);
  SleepMs(1);
  bool mux_on = read_reg(board, kAdData) & kCalMuxState;
  write_reg(board, kEeControl, mux_on ? kCalMuxOn | kTrimStart : kTrimStart);
  poll_older_busy(board);
  SleepMs(1);
}

} // namespace brd::fifo
