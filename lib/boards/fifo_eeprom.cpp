// fifo_eeprom.cpp - EEPROM and trim DAC access of the FIFO A/D family.
#include "fifo_eeprom.h"

#include "board_regs.h"
#include "core/errors.h"
#include "fifo_family.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

constexpr int kOlderPolls = 10000;
constexpr uint32_t kMuxSettleMs = 10;
constexpr uint32_t kLastAddress = 0xFF;
constexpr uint32_t kLastTrim = 7;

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

BRDERROR read_eeprom(const BoardInfo *board, uint8_t address, uint8_t *out) {
  if (uses_older_eeprom(board)) {
    *out = eeprom_read_older(board, address);
    return 0;
  }
  if (!eeprom_read(board, address, out)) return set_error(20, kEepromTimedOut);
  return 0;
}

BRDERROR write_eeprom(const BoardInfo *board, uint8_t address, uint8_t value) {
  if (!eeprom_write(board, address, value)) return set_error(20, kEepromTimedOut);
  return 0;
}

BRDERROR write_trim(const BoardInfo *board, uint8_t number, uint8_t value) {
  if (uses_older_eeprom(board)) {
    trim_dac_write_older(board, number, value);
    return 0;
  }
  if (!trim_dac_write(board, number, value)) return set_error(20, kEepromTimedOut);
  return 0;
}

void cal_mux(const BoardInfo *board, bool on) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeControl, on ? kCalMuxOn : 0);
  SleepMs(kMuxSettleMs);
  select_page(board, kPageDio);
}

// The address register has 8 bits: a larger address would reach another cell.
BRDERROR get_eeprom_command(BoardInfo *board, BRDADDRDATA *record) {
  if (record->Address > kLastAddress) return set_error(5, "INVALID EEPROM ADDRESS SPECIFIED");
  return read_eeprom(board, static_cast<uint8_t>(record->Address), &record->Data);
}

BRDERROR set_eeprom_command(BoardInfo *board, const BRDADDRDATA *record) {
  if (record->Address > kLastAddress) return set_error(5, "INVALID EEPROM ADDRESS SPECIFIED");
  return write_eeprom(board, static_cast<uint8_t>(record->Address), record->Data);
}

// There are eight trim DACs; a larger number would reach one of them by its low bits.
BRDERROR set_trim_dac_command(BoardInfo *board, const BRDADDRDATA *record) {
  if (record->Address > kLastTrim) return set_error(5, "INVALID TRIM DAC SPECIFIED");
  return write_trim(board, static_cast<uint8_t>(record->Address), record->Data);
}

// Any value but 0 switches the multiplexer on: the value times 16 would reach the
// EEPROM command bits of the control register with 8 and above.
BRDERROR set_cal_mux_command(BoardInfo *board, const uint32_t *value) {
  cal_mux(board, *value != 0);
  return 0;
}

} // namespace brd::fifo
