// ports.cpp - the raw port exports, board-relative register access, the bit wait,
// sleep and clock.
#include "ports.h"

#include "priority.h"

#include "core/errors.h"
#include "core/registry.h"

namespace brd {

// Puts C entry points over the inline port primitives and the platform's clock and sleep. Exports
// that take pointers, pages or registers check them first, and a failed check returns through
// set_error before any port is touched. Register calls then turn a handle and offset, or a page
// and register, into an absolute port. The bit wait is split in two: PollBit only answers yes or
// no, and WaitForBit turns that into an error code.
void SleepMs(uint32_t ms) { platform().sleep_ms(ms); }

uint32_t TimeMs(uint32_t *out) {
  uint32_t now = platform().time_ms();
  if (out) *out = now;
  return now;
}

bool PollBit(uint32_t port, uint8_t bit, uint8_t value, uint32_t timeout_ms) {
  if (bit > 7) return false;
  // The wanted value is compared with the extracted bit as a whole byte, so a value
  // other than 0 or 1 never matches.
  auto matches = [&] { return static_cast<uint8_t>((PortRead8(port) >> bit) & 1u) == value; };
  // A bit already at its value succeeds without the clock being read, even with a time-out of 0.
  if (matches()) return true;
  uint32_t start = TimeMs(nullptr);
  for (;;) {
    // Unsigned subtraction keeps the elapsed time right when the clock wraps: start 0xFFFFFFF0 and
    // now 0x10 give 32 ms.
    if (TimeMs(nullptr) - start > timeout_ms) return false;
    if (matches()) return true;
  }
}

BRDERROR WaitForBit(uint32_t port, uint8_t bit, uint8_t value, uint32_t timeout_ms) {
  // Checked here as well because PollBit answers false for a bad bit too, which would otherwise be
  // reported as a time-out.
  if (bit > 7) return set_error(2, "SOFTWARE FAILURE");
  if (!PollBit(port, bit, value, timeout_ms)) return set_error(20, "OPERATION TIMED OUT");
  return 0;
}

} // namespace brd

using namespace brd;

namespace {
constexpr const char *kNullArgument = "ARGUMENT CANNOT BE NULL!";
constexpr const char *kInvalidBoard = "INVALID BOARD TYPE SPECIFIED";

// Offsets below 32 are relative to the board's base; the board must be in use.
BRDERROR register_port(uint32_t handle, uint16_t offset, uint32_t *port) {
  // From 32 up the offset is already the port and the handle is not looked at: 0x300 stays 0x300,
  // while offset 5 on a board at 0x300 gives 0x305.
  if (offset >= 32) {
    *port = offset;
    return 0;
  }
  BoardInfo *board = board_info(static_cast<uint16_t>(handle));
  if (!board || !slot_in_use(board)) return set_error(14, kInvalidBoard);
  *port = uint32_t{board->Config.BaseAddress} + offset;
  return 0;
}

BRDERROR check_page_register(uint32_t page, uint32_t reg) {
  if (page > 15)
    return set_error(5, "INVALID PAGE VALUE SPECIFIED : The valid Page values are 0x0-0xF");
  // Registers stop at 15 because pages lie 16 ports apart: page 2 register 16 would land on page 3
  // register 0, both at offset 48.
  if (reg > 15)
    return set_error(
        5, "INVALID REGISTER VALUE SPECIFIED : The valid Register values are 0x0-0xF");
  return 0;
}
} // namespace

extern "C" {

BRDERROR brdInp(uint32_t port, uint8_t *value) {
  if (!value) return set_error(5, kNullArgument);
  *value = PortRead8(port);
  return 0;
}

BRDERROR brdInpw(uint32_t port, uint16_t *value) {
  if (!value) return set_error(5, kNullArgument);
  *value = PortRead16(port);
  return 0;
}

BRDERROR brdInpl(uint32_t port, uint32_t *value) {
  if (!value) return set_error(5, kNullArgument);
  *value = PortRead32(port);
  return 0;
}

BRDERROR brdInpws(uint32_t port, uint16_t *buffer, uint32_t count) {
  if (!buffer) return set_error(5, kNullArgument);
  PortReadWords(port, buffer, static_cast<uint16_t>(count));
  return 0;
}

BRDERROR brdOutp(uint32_t port, uint32_t value) {
  PortWrite8(port, static_cast<uint8_t>(value));
  return 0;
}

BRDERROR brdOutpw(uint32_t port, uint32_t value) {
  PortWrite16(port, static_cast<uint16_t>(value));
  return 0;
}

BRDERROR brdOutpl(uint32_t port, uint32_t value) {
  PortWrite32(port, value);
  return 0;
}

BRDERROR brdOutpws(uint32_t port, uint16_t *buffer, uint32_t count) {
  if (!buffer) return set_error(5, kNullArgument);
  PortWriteWords(port, buffer, static_cast<uint16_t>(count));
  return 0;
}

BRDERROR brdRegisterRead(uint32_t handle, uint16_t offset, uint8_t *value) {
  if (!value) return set_error(5, kNullArgument);
  uint32_t port = 0;
  // On failure the caller's value is left as it was and no port is read.
  if (BRDERROR rc = register_port(handle, offset, &port)) return rc;
  *value = PortRead8(port);
  return 0;
}

BRDERROR brdRegisterWrite(uint32_t handle, uint16_t offset, uint8_t value) {
  uint32_t port = 0;
  if (BRDERROR rc = register_port(handle, offset, &port)) return rc;
  PortWrite8(port, value);
  return 0;
}

BRDERROR BRDRegisterRead(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t *value) {
  if (!board || !value) return set_error(5, kNullArgument);
  if (BRDERROR rc = check_page_register(page, reg)) return rc;
  *value = PortRead8(uint32_t{board->Config.BaseAddress} + 16 * page + reg);
  return 0;
}

BRDERROR BRDRegisterWrite(BoardInfo *board, uint32_t page, uint32_t reg, uint32_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (BRDERROR rc = check_page_register(page, reg)) return rc;
  // The page goes into the address and no page register is written: base 0x300, page 2, register 5
  // is port 0x325.
  PortWrite8(uint32_t{board->Config.BaseAddress} + 16 * page + reg, static_cast<uint8_t>(value));
  return 0;
}

BRDERROR BRDWaitForBit(uint32_t port, uint8_t bit, uint8_t value, uint32_t timeout_ms) {
  return WaitForBit(port, bit, value, timeout_ms);
}

BRDERROR brdSleep(uint32_t ms) {
  SleepMs(ms);
  return 0;
}

BRDERROR brdGetTime(uint32_t *ms) {
  if (!ms) return set_error(5, kNullArgument);
  TimeMs(ms);
  return 0;
}

// The argument is ignored, and the result is 0 even when the platform refuses the raise.
BRDERROR brdSetSystemPriority(uint32_t) {
  RaiseSystemPriority();
  return 0;
}

} // extern "C"
