// fifo_eeprom.cpp - EEPROM and trim DAC access of the FIFO A/D family.
#include "fifo_eeprom.h"

#include "board_regs.h"
#include "fifo_family.h"

namespace brd::fifo {
namespace {

constexpr unsigned kEeData = 12;    // page 3: EEPROM data / trim DAC value
constexpr unsigned kEeAddress = 13; // page 3: EEPROM address / trim DAC number
constexpr unsigned kEeControl = 14; // page 3: start, read, busy, calibration mux, trim start
constexpr unsigned kEeKey = 15;     // page 3: access key
constexpr unsigned kBusyStatus = 4; // bit 6 EEPROM busy; bits 6-5 polled by the older sequence
constexpr unsigned kStart = 0;      // bit 4 picks the older trim DAC command

constexpr uint8_t kCalMuxBit = 0x10;
constexpr uint8_t kReadCommand = 0xC0;
constexpr uint8_t kWriteCommand = 0x80;
constexpr uint8_t kTrimCommand = 0x08;
constexpr uint8_t kEeBusyBit = 5;   // of offset 14
constexpr uint8_t kTrimBusyBit = 6; // of offset 14
constexpr uint8_t kStatusBusyBit = 6;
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
  if (!wait_reg_bit(board, kBusyStatus, kStatusBusyBit, 0, kEepromTimeoutMs)) return false;
  if (!wait_reg_bit(board, kEeControl, kEeBusyBit, 0, kEepromTimeoutMs)) return false;
  write_reg(board, kEeControl, static_cast<uint8_t>((control & kCalMuxBit) | command));
  return wait_reg_bit(board, kEeControl, kEeBusyBit, 0, kEepromTimeoutMs);
}

// The older boards signal busy in offset 4 bits 6-5; a board that never clears them is
// given up on after kOlderPolls reads.
void poll_older_busy(const BoardInfo *board) {
  for (int i = 0; i < kOlderPolls && (read_reg(board, kBusyStatus) & 0x60); ++i) {
  }
}

} // namespace

bool uses_older_eeprom(const BoardInfo *board) {
  return board->Config.BoardType == BRD_KORMAN && board->Config.FpgaRevision < kNewerEepromRevision;
}

bool eeprom_read(const BoardInfo *board, uint8_t address, uint8_t *out) {
  uint8_t control = open_access(board, address, nullptr);
  if (!run_access(board, control, kReadCommand)) return false;
  *out = read_reg(board, kEeData);
  select_page(board, kPageDio);
  return true;
}

bool eeprom_write(const BoardInfo *board, uint8_t address, uint8_t value) {
  uint8_t control = open_access(board, address, &value);
  if (!run_access(board, control, kWriteCommand)) return false;
  select_page(board, kPageDio);
  return true;
}

bool trim_dac_write(const BoardInfo *board, uint8_t number, uint8_t value) {
  uint8_t control = open_access(board, number, &value);
  write_reg(board, kEeControl, static_cast<uint8_t>((control & kCalMuxBit) | kTrimCommand));
  return wait_reg_bit(board, kEeControl, kTrimBusyBit, 0, kEepromTimeoutMs);
}

uint8_t eeprom_read_older(const BoardInfo *board, uint8_t address) {
  select_page(board, kPageCalibration);
  write_reg(board, kEeKey, kEepromAccessKey);
  read_reg(board, kEeControl);
  write_reg(board, kEeAddress, address);
  write_reg(board, kEeControl, kReadCommand);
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
  bool mux_on = read_reg(board, kStart) & kCalMuxBit;
  write_reg(board, kEeControl, mux_on ? 0x18 : kTrimCommand);
  poll_older_busy(board);
  SleepMs(1);
}

} // namespace brd::fifo
