// direct_da_tavor.cpp - TAVOR's quad D/A converter behind the page-1 shifter: output
// codes with the load strobe and simultaneous update, the gain, offset, clear-code,
// slew and control registers, read-back, per-channel settings and the start-up words.
#include "direct_analog.h"
#include "direct_analog_hooks.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "hw/ports.h"

#include <atomic>

namespace brd::direct {
namespace {

constexpr const char *kMissing = "D/A converter is not present in this board";
constexpr const char *kNull = "ARGUMENT CANNOT BE NULL!";
constexpr const char *kBadChannel = "Invalid Channel value specified !.The valid values are (0-3)";

// Page 1 registers.
constexpr uint8_t kDataLow = 0, kDataHigh = 1, kCommand = 2, kMode = 5, kLoad = 6, kStatus = 7;
constexpr uint8_t kBusyBit = 4;
constexpr uint8_t kLoadLow = 0x01, kLoadAll = 0x80;
// Command bytes: converter register in bits 4-2, channel in bits 1-0, bit 7 read.
constexpr uint8_t kCmdCode = 0x00, kCmdGain = 0x08, kCmdOffset = 0x10, kCmdClear = 0x18,
                  kCmdControl = 0x1C, kCmdRead = 0x80;
constexpr uint16_t kNop = 0xE000, kReadKey = 0xAA55;
constexpr uint16_t kControlBase = 0x4110, kOutputEnable = 0x40;

// The last code each channel was given, for every TAVOR board.
std::atomic<uint32_t> g_last_code[4];

// Busy until the converter has taken the word: a time-out is error 2 with the wait's
// own text recorded.
BRDERROR wait_busy(const BoardInfo *b) {
  if (!wait_bit_clear(b, kStatus, kBusyBit)) {
    set_error(20, "OPERATION TIMED OUT");
    return 2;
  }
  return 0;
}

void send(const BoardInfo *b, uint16_t data, uint8_t command) {
  write_reg(b, kDataLow, static_cast<uint8_t>(data));
  write_reg(b, kDataHigh, static_cast<uint8_t>(data >> 8));
  write_reg(b, kCommand, command);
}

BRDERROR send_waited(const BoardInfo *b, uint16_t data, uint8_t command) {
  send(b, data, command);
  return wait_busy(b);
}

BRDERROR check(const BoardInfo *b) {
  if (BRDERROR rc = require_da(*tavor_analog().model, kMissing)) return rc;
  if (!b) return set_error(5, kNull);
  return 0;
}

BRDERROR check_channel(const BoardInfo *b, uint32_t ch) {
  if (BRDERROR rc = check(b)) return rc;
  if (ch > 3) return set_error(5, kBadChannel);
  return 0;
}

// After the codes, simultaneous mode loads every output at once.
BRDERROR update_if_simultaneous(const BoardInfo *b) {
  select_page(b, kPageDa);
  if (read_reg(b, kMode) & 1) {
    if (BRDERROR rc = wait_busy(b)) return rc;
    write_reg(b, kLoad, kLoadAll);
  }
  select_page(b, kPageAd);
  return 0;
}

BRDERROR convert(BoardInfo *b, uint32_t ch, uint32_t code) {
  g_last_code[ch].store(code, std::memory_order_relaxed);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  send(b, static_cast<uint16_t>(code), static_cast<uint8_t>(kCmdCode + ch));
  if (!(read_reg(b, kMode) & 1)) { // immediate mode: load at once
    if (BRDERROR rc = wait_busy(b)) return rc;
    write_reg(b, kLoad, kLoadLow);
  }
  select_page(b, kPageAd);
  return 0;
}

// Gain, offset and clear code: the word, then the wait.
BRDERROR set_register(BoardInfo *b, uint32_t ch, uint32_t value, uint8_t command) {
  if (BRDERROR rc = check_channel(b, ch)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = send_waited(b, static_cast<uint16_t>(value), static_cast<uint8_t>(command + ch)))
    return rc;
  select_page(b, kPageAd);
  return 0;
}

} // namespace

// Each word is followed by its busy wait; page 1 is selected by the initialisation.
BRDERROR tavor_converter_startup(BoardInfo *b) {
  if (BRDERROR rc = send_waited(b, 0x8555, kCmdControl)) return rc;
  SleepMs(1);
  if (BRDERROR rc = send_waited(b, 0x2000, kCmdControl)) return rc;
  for (uint8_t ch = 0; ch < 4; ++ch)
    if (BRDERROR rc = send_waited(b, 0x0000, kCmdClear + ch)) return rc;
  if (BRDERROR rc = send_waited(b, 0x7077, kCmdControl)) return rc;
  for (uint8_t ch = 0; ch < 4; ++ch)
    if (BRDERROR rc = send_waited(b, kControlBase, kCmdControl + ch)) return rc;
  SleepMs(1);
  for (uint8_t ch = 0; ch < 4; ++ch)
    if (BRDERROR rc = send_waited(b, 0x0000, kCmdCode + ch)) return rc;
  for (uint8_t ch = 0; ch < 4; ++ch)
    if (BRDERROR rc = send_waited(b, kControlBase | kOutputEnable, kCmdControl + ch)) return rc;
  return 0;
}

} // namespace brd::direct

using namespace brd;
using namespace brd::direct;

extern "C" {

BRDERROR TAVORDAConvert(BoardInfo *b, uint32_t ch, uint32_t code) {
  if (BRDERROR rc = check_channel(b, ch)) return rc;
  return convert(b, ch, code);
}

BRDERROR TAVORDAConvertScan(BoardInfo *b, uint32_t *enables, uint32_t *codes) {
  if (BRDERROR rc = check(b)) return rc;
  if (!enables || !codes) return set_error(5, kNull);
  for (uint32_t ch = 0; ch < 4; ++ch)
    if (enables[ch] == 1) (void)convert(b, ch, codes[ch]);
  return update_if_simultaneous(b);
}

BRDERROR TAVORDAUpdate(BoardInfo *b) {
  if (BRDERROR rc = check(b)) return rc;
  return update_if_simultaneous(b);
}

BRDERROR TAVORDAFunction(BoardInfo *b, uint32_t data, uint32_t command) {
  if (BRDERROR rc = check(b)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  send(b, static_cast<uint16_t>(data), static_cast<uint8_t>(command));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR TAVORDARead(BoardInfo *b, uint32_t, uint32_t reg, uint32_t *value) {
  if (BRDERROR rc = check(b)) return rc;
  if (reg > 26)
    return set_error(5, " Invalid Register number specified . Valid values are (0-26)");
  if (!value) return set_error(5, kNull);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  if (BRDERROR rc = send_waited(b, kReadKey, static_cast<uint8_t>(reg + kCmdRead))) return rc;
  if (BRDERROR rc = send_waited(b, kNop, kCmdControl)) return rc;
  *value = read_pair(b, kDataLow);
  select_page(b, kPageAd);
  return 0;
}

BRDERROR TAVORSetGain(BoardInfo *b, uint32_t ch, uint32_t value) {
  return set_register(b, ch, value, kCmdGain);
}

BRDERROR TAVORSetOffset(BoardInfo *b, uint32_t ch, uint32_t value) {
  return set_register(b, ch, value, kCmdOffset);
}

BRDERROR TAVORSetClearCode(BoardInfo *b, uint32_t ch, uint32_t value) {
  return set_register(b, ch, value, kCmdClear);
}

BRDERROR TAVORSetSlew(BoardInfo *b, uint32_t ch, uint32_t enable, uint32_t clock, uint32_t step) {
  if (BRDERROR rc = check_channel(b, ch)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  uint32_t data = enable == 0 ? 0 : 0x1000 + clock * 8 + step;
  send(b, static_cast<uint16_t>(data), static_cast<uint8_t>(kCmdControl + ch));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR TAVORDASetSim(BoardInfo *b, uint32_t simup) {
  if (BRDERROR rc = check(b)) return rc;
  if (simup > 1)
    return set_error(5, "Invalid Simup value  specified : Valid Simup values are (0 or 1)");
  select_page(b, kPageDa);
  write_reg(b, kMode, static_cast<uint8_t>(simup));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR TAVORDASetSettings(BoardInfo *b, uint32_t ch, uint32_t range, uint32_t over,
                            uint32_t clr) {
  if (BRDERROR rc = check_channel(b, ch)) return rc;
  if (range > 6)
    return set_error(5, "Invalid Range value specified : Valid Range values are (0-6)");
  if (over > 1)
    return set_error(5, "Invalid OverRange value specified : Valid Range values are 0 or 1");
  if (clr > 1)
    return set_error(5, "Invalid ClearEnable value specified : Valid Range values are 0 or 1");
  // The channel's code is held at its range's zero while the range changes, then given
  // back: the code from before this call, which the zero would otherwise replace.
  const uint32_t last = g_last_code[ch].load(std::memory_order_relaxed);
  if (BRDERROR rc = convert(b, ch, range == 2 || range == 3 ? 0x8000 : 0)) return rc;
  const uint16_t control = static_cast<uint16_t>(0x4100 + clr * 0x80 + 0x10 + over * 8 + range);
  const uint8_t command = static_cast<uint8_t>(kCmdControl + ch);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  if (BRDERROR rc = send_waited(b, control, command)) return rc;
  if (range >= 4) {
    if (BRDERROR rc = TAVORSetGain(b, ch, 0xFE00)) return rc;
    select_page(b, kPageDa);
    if (BRDERROR rc = wait_busy(b)) return rc;
    if (BRDERROR rc = TAVORSetOffset(b, ch, 0x8000)) return rc;
    select_page(b, kPageDa);
    if (BRDERROR rc = wait_busy(b)) return rc;
  }
  if (BRDERROR rc = convert(b, ch, last)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = send_waited(b, control | kOutputEnable, command)) return rc;
  select_page(b, kPageAd);
  return 0;
}

} // extern "C"
