// wispdioq_exports.cpp - the WISPDIOQ exports: its ports through the shared digital
// operations with its model row, the rest through wispdioq.h.
#include "direct_dio.h"
#include "wispdioq.h"

using namespace brd::direct;

namespace {

// Gives the board its C-callable names and passes each call on, to the shared digital operations
// with the kWispdioq row or to the functions of wispdioq.h, returning their error code with 0 for
// success. The byte-wide port calls do some work here, because callers use 32-bit values where the
// shared operations use uint8_t. The board must have been through WISPDIOQInitBoard first.
constexpr const char *kPortText = "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 5";

} // namespace

extern "C" {

BRDERROR WISPDIOQInitBoard(BRDINITPARAMS *params, WISPDIOQINFO *info) {
  return wispdioq::init(params, info);
}
// When the registration cannot be undone the slot is kept, so the caller can try again with the
// same handle.
BRDERROR WISPDIOQFreeBoard(BRDHANDLE handle) {
  return wispdioq::free_board(handle);
}
BRDERROR WISPDIOQLED(BoardInfo *board, uint32_t state) {
  return wispdioq::led(board, state);
}
BRDERROR WISPDIOQDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction) {
  return dio_config(kWispdioq, board, port, direction);
}
BRDERROR WISPDIOQDIOConfigAll(BoardInfo *board, uint32_t *directions) {
  return dio_config_all(kWispdioq, board, directions);
}
BRDERROR WISPDIOQDIOOutputByte(BoardInfo *board, uint32_t port, uint32_t value) {
  if (!board) return brd::set_error(5, kNullArgument);
  if (port >= kWispdioq.dio_ports) return brd::set_error(5, kPortText);
  // Must be tested before the cast below, which would turn 256 into 0. The board and port are
  // tested first, so their errors win over a bad value.
  if (value > 255) return brd::set_error(5, "INVALID DATTA SPECIFIED.  VALID VALUES: 0 - 255");
  return dio_output_byte(kWispdioq, board, port, static_cast<uint8_t>(value));
}
BRDERROR WISPDIOQDIOInputByte(BoardInfo *board, uint32_t port, uint32_t *value) {
  uint8_t byte = 0;
  // The shared operation stores a single byte, so it gets a local one, widened afterwards. A null
  // `value` is passed on as null for it to refuse; the store below depends on that refusal.
  BRDERROR rc = dio_input_byte(kWispdioq, board, port, value ? &byte : nullptr);
  // On failure the caller's variable keeps its old value.
  if (!rc) *value = byte;
  return rc;
}
BRDERROR WISPDIOQDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kWispdioq, board, port, bit, value);
}
BRDERROR WISPDIOQDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kWispdioq, board, port, bit, value);
}
// The lock bits share register 7 with the sub-page, whose bits 6-7 are written back as read.
BRDERROR WISPDIOQDIOLock(BoardInfo *board, uint32_t lock) {
  return wispdioq::dio_lock(board, lock);
}
BRDERROR WISPDIOQDIOConfigPUD(BoardInfo *board, uint32_t value) {
  return wispdioq::dio_config_pud(board, value);
}
BRDERROR WISPDIOQEEPROMRead(BoardInfo *board, uint32_t address, uint32_t *data) {
  return wispdioq::eeprom_read(board, address, data);
}
BRDERROR WISPDIOQEEPROMWrite(BoardInfo *board, uint32_t address, uint32_t data) {
  return wispdioq::eeprom_write(board, address, data);
}
BRDERROR WISPDIOQSerialPortConfig(BoardInfo *board, uint32_t port, uint32_t value) {
  return wispdioq::serial_port_config(board, port, value);
}
BRDERROR WISPDIOQSerialPortAddressConfig(BoardInfo *board, uint32_t port, uint32_t address) {
  return wispdioq::serial_port_address_config(board, port, address);
}
BRDERROR WISPDIOQSerialIntRegConfig(BoardInfo *board, uint32_t address) {
  return wispdioq::serial_int_reg_config(board, address);
}
BRDERROR WISPDIOQSerialIntReg(BoardInfo *board, uint32_t *value) {
  return wispdioq::serial_int_reg(board, value);
}
BRDERROR WISPDIOQRegisterWrite(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t value) {
  return wispdioq::register_write(board, page, reg, value);
}
BRDERROR WISPDIOQRegisterRead(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t *value) {
  return wispdioq::register_read(board, page, reg, value);
}
// Sets the same field that the digital interrupt calls use: arming leaves it at 2 and cancelling
// at 3, so a sub-page chosen here does not outlast them.
BRDERROR WISPDIOQSetSubPage(BoardInfo *board, uint32_t sub_page) {
  return wispdioq::set_sub_page(board, sub_page);
}
BRDERROR WISPDIOQDigitalInterrupt(BoardInfo *board, WISPDIOQDINT *d) {
  return wispdioq::digital_interrupt(board, d);
}
BRDERROR WISPDIOQDigitalInterruptCancel(BoardInfo *board) {
  return wispdioq::digital_interrupt_cancel(board);
}

} // extern "C"
