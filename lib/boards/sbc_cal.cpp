// sbc_cal.cpp - trim DAC, EEPROM and calibration multiplexer access of the single-board
// computers: the sequence of MIRADAIII and MIRADAII, and VANTIS's own.
#include "sbc_cal.h"

#include "board_regs.h"
#include "core/errors.h"
#include "sbc.h"

namespace brd::sbc {
namespace {

constexpr uint32_t kMuxPauseMs = 10;
constexpr uint32_t kReadPauseMs = 10;
constexpr uint32_t kEepromLastAddress = 0xFF;
constexpr const char *kAddressText = "INVALID EEPROM ADDRESS SPECIFIED";

// How a member's sequences differ.
struct CalVariant {
  uint32_t timeout_ms;
  bool read_pause; // 10 ms between the address and the read command
  bool keyed_trim; // the trim write takes the key, starts at once and waits only after
};
constexpr CalVariant kMiradas{2000, true, false};
constexpr CalVariant kVantis{6000, false, true};

const CalVariant &variant_of(const BoardInfo *board) {
  return board->Config.BoardType == BRD_VANTIS ? kVantis : kMiradas;
}

// A time-out leaves page 0 selected as every other path does.
class Page1 {
public:
  explicit Page1(const BoardInfo *board) : board_(board) { select_page(board, kPageCalibration); }
  ~Page1() { select_page(board_, kPageCounters); }
  Page1(const Page1 &) = delete;
  Page1 &operator=(const Page1 &) = delete;

private:
  const BoardInfo *board_;
};

BRDERROR wait_idle(const BoardInfo *board, uint8_t bit, const CalVariant &v) {
  return WaitForBit(reg_port(board, kCalCommand), bit, 0, v.timeout_ms);
}

// The multiplexer's state (bit 4) goes back with every command.
uint8_t with_mux(uint8_t status, uint8_t command) {
  return static_cast<uint8_t>((status & kCalMuxKept) | command);
}

} // namespace

BRDERROR trim_dac_write(const BoardInfo *board, uint8_t number, uint8_t value) {
  const CalVariant &v = variant_of(board);
  Page1 page(board);
  if (v.keyed_trim) {
    write_reg(board, kEepromKey, kEepromAccessKey);
    write_reg(board, kCalData, value);
    write_reg(board, kCalAddress, number);
    write_reg(board, kCalCommand, with_mux(read_reg(board, kCalCommand), kTrimWrite));
    // The board takes the value whether or not it reports done in time.
    (void)PollBit(reg_port(board, kCalCommand), kTrimBusyBit, 0, v.timeout_ms);
    return 0;
  }
  // A write still busy from before is waited for, but not reported.
  (void)PollBit(reg_port(board, kCalCommand), kTrimBusyBit, 0, v.timeout_ms);
  write_reg(board, kCalData, value);
  write_reg(board, kCalAddress, number);
  const uint8_t status = read_reg(board, kCalCommand);
  if (BRDERROR error = wait_idle(board, kTrimBusyBit, v)) return error;
  write_reg(board, kCalCommand, with_mux(status, kTrimWrite));
  return wait_idle(board, kTrimBusyBit, v);
}

BRDERROR eeprom_write(const BoardInfo *board, uint8_t address, uint8_t value) {
  const CalVariant &v = variant_of(board);
  Page1 page(board);
  write_reg(board, kEepromKey, kEepromAccessKey);
  write_reg(board, kCalData, value);
  write_reg(board, kCalAddress, address);
  const uint8_t status = read_reg(board, kCalCommand);
  if (BRDERROR error = wait_idle(board, kEepromBusyBit, v)) return error;
  write_reg(board, kCalCommand, with_mux(status, kEepromWrite));
  return wait_idle(board, kEepromBusyBit, v);
}

BRDERROR eeprom_read(const BoardInfo *board, uint8_t address, uint8_t *value) {
  const CalVariant &v = variant_of(board);
  Page1 page(board);
  write_reg(board, kEepromKey, kEepromAccessKey);
  write_reg(board, kCalAddress, address);
  if (v.read_pause) SleepMs(kReadPauseMs);
  const uint8_t status = read_reg(board, kCalCommand);
  if (BRDERROR error = wait_idle(board, kEepromBusyBit, v)) return error;
  write_reg(board, kCalCommand, with_mux(status, kEepromRead));
  if (BRDERROR error = wait_idle(board, kEepromBusyBit, v)) return error;
  *value = read_reg(board, kCalData);
  return 0;
}

void cal_mux(const BoardInfo *board, uint32_t value) {
  Page1 page(board);
  write_reg(board, kCalCommand, static_cast<uint8_t>(value << kCalMuxShift));
  SleepMs(kMuxPauseMs);
}

// The address register has 8 bits: a larger address would reach another cell.
BRDERROR get_eeprom_command(BoardInfo *board, void *record) {
  auto *r = static_cast<BRDADDRDATA *>(record);
  if (r->Address > kEepromLastAddress) return set_error(5, kAddressText);
  return eeprom_read(board, static_cast<uint8_t>(r->Address), &r->Data);
}

BRDERROR set_eeprom_command(BoardInfo *board, void *record) {
  const auto *r = static_cast<const BRDADDRDATA *>(record);
  if (r->Address > kEepromLastAddress) return set_error(5, kAddressText);
  return eeprom_write(board, static_cast<uint8_t>(r->Address), r->Data);
}

BRDERROR set_trim_dac_command(BoardInfo *board, void *record) {
  const auto *r = static_cast<const BRDADDRDATA *>(record);
  return trim_dac_write(board, static_cast<uint8_t>(r->Address), r->Data);
}

BRDERROR set_cal_mux_command(BoardInfo *board, void *record) {
  cal_mux(board, *static_cast<const uint32_t *>(record));
  return 0;
}

} // namespace brd::sbc
