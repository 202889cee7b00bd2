// direct_eeprom.cpp - EEPROM read and write with their unlock sequences, the reference
// voltage entries and the trim DACs of the paged FPGA boards.
#include "direct_eeprom.h"

#include "boards/board_release.h"

#include <cmath>

namespace brd::direct {
namespace {

// Reaches the configuration EEPROM and the trim DACs through the page 5 address, data, command and
// status registers. The public calls check their arguments and pass to the checked transfers,
// which wait for an idle EEPROM, run the command, wait again and go back to page 0. A wait that
// times out returns 20 with page 5 still selected. Reference voltages are packed into three bytes
// per entry and moved through the same public read and write, one byte at a time.
constexpr const char *kBusyText = "EEPROM BUSY BIT TIMED OUT";
constexpr const char *kDataText = "Invalid Data value specified !.The valid values are (0 -255)";
constexpr uint32_t kMaxTrimDac = 11;
/// A reference entry holds an integer part of 0 to 63.
constexpr double kReferenceLimit = 64.0;

// Selects page 5 and waits for the EEPROM to be idle; false after the time-out.
bool eeprom_ready(const BoardInfo *board) {
  select_page(board, kPageEeprom);
  return wait_bit_clear(board, kEeStatus, kEeBusyBit);
}

// Splits the address over two registers, since it needs nine bits: 300 (0x12C) goes out as 0x2C
// low and 0x01 high.
void write_address(const BoardInfo *board, uint32_t address) {
  write_reg(board, kEeAddressLow, static_cast<uint8_t>(address));
  write_reg(board, kEeAddressHigh, static_cast<uint8_t>(address >> 8));
}

bool in_protected_block(uint32_t address) {
  return address >= kProtectedFirst && address <= kProtectedLast;
}

} // namespace

// All three waits share one text here, so the message alone does not tell whether the EEPROM was
// busy beforehand or the command itself did not finish.
const EepromStyle kPagedEeprom{
    .command = kEeCommand, .busy_text = kBusyText, .read_text = kBusyText, .write_text = kBusyText};

// The unlock of the address's block, address, data, command, then the wait.
BRDERROR eeprom_store(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                      uint32_t data, bool protect) {
  // The block decides both the register and the byte pair, so `protect` must match the address;
  // this function does not check that itself.
  unsigned unlock_reg = protect ? kEeUnlockB : kEeUnlockA;
  for (uint8_t byte : protect ? kUnlockB : kUnlockA)
    write_reg(board, unlock_reg, byte);
  write_address(board, address);
  write_reg(board, kEeData, static_cast<uint8_t>(data));
  write_reg(board, style.command, kEeWrite);
  if (!wait_bit_clear(board, kEeStatus, kEeBusyBit)) return set_error(20, style.write_text);
  return 0;
}

// Reads need no unlock sequence. `*data` is assigned only after the wait succeeds, so a time-out
// leaves the caller's value as it was.
BRDERROR eeprom_fetch(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                      uint32_t *data) {
  write_address(board, address);
  write_reg(board, style.command, kEeRead);
  if (!wait_bit_clear(board, kEeStatus, kEeBusyBit)) return set_error(20, style.read_text);
  *data = read_reg(board, kEeData);
  return 0;
}

BRDERROR eeprom_write_checked(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                              uint32_t data, bool protect) {
  // The idle wait comes before the unlock bytes, so nothing of the new write is sent while an
  // earlier command is still running.
  if (!eeprom_ready(board)) return set_error(20, style.busy_text);
  if (BRDERROR rc = eeprom_store(style, board, address, data, protect)) return rc;
  select_page(board, kPageAd);
  return 0;
}

BRDERROR eeprom_read_checked(const EepromStyle &style, const BoardInfo *board, uint32_t address,
                             uint32_t *data) {
  if (!eeprom_ready(board)) return set_error(20, style.busy_text);
  if (BRDERROR rc = eeprom_fetch(style, board, address, data)) return rc;
  select_page(board, kPageAd);
  return 0;
}

BRDERROR eeprom_read(BoardInfo *board, uint32_t address, uint32_t *data) {
  if (!board || !data) return set_error(5, kNullArgument);
  if (address >= kEepromSize)
    return set_error(5, "Invalid Address value specified !.The valid values are (0 - 511)");
  return eeprom_read_checked(kPagedEeprom, board, address, data);
}

BRDERROR eeprom_write(BoardInfo *board, int32_t address, uint32_t data) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (data > 255) return set_error(5, kDataText);
  // The sign is tested first, so the cast to unsigned only sees values of zero and up; the size is
  // cast to signed to keep the last comparison signed too.
  if (address < 0 || in_protected_block(static_cast<uint32_t>(address)) ||
      address >= static_cast<int32_t>(kEepromSize))
    return set_error(5,
                     "Invalid Address value specified !.The valid values are (0-127 or 256-511)");
  return eeprom_write_checked(kPagedEeprom, board, static_cast<uint32_t>(address), data, false);
}

BRDERROR eeprom_write_x(BoardInfo *board, uint32_t address, uint32_t data) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (data > 255) return set_error(5, kDataText);
  if (address >= kEepromSize)
    return set_error(5, "Invalid Address value specified !.The valid values are (0-511)");
  // The address picks the unlock: 200 lies in the protected block and goes with B, 300 goes with
  // A.
  return eeprom_write_checked(kPagedEeprom, board, address, data, in_protected_block(address));
}

// Loads a trim DAC through the EEPROM's own address, data and command registers, with the DAC
// number in place of the address. Completion shows in a busy bit of its own, and no unlock is
// written.
BRDERROR set_trim_dac(BoardInfo *board, uint32_t trim_dac, uint32_t value) {
  if (!board) return set_error(5, kNullBoardInfo);
  if (trim_dac > kMaxTrimDac)
    return set_error(5, "Invalid TrimDAC specified. The valid values are 0-11");
  if (value > 255)
    return set_error(5, "Invalid TrimDAC value specified. The valid values are 0-255");
  select_page(board, kPageEeprom);
  write_reg(board, kEeAddressLow, static_cast<uint8_t>(trim_dac));
  write_reg(board, kEeData, static_cast<uint8_t>(value));
  write_reg(board, kEeCommand, kTrimLoad);
  if (!wait_bit_clear(board, kEeStatus, kTrimBusyBit))
    return set_error(20, "EEPROM TDBUSY BIT TIMED OUT");
  select_page(board, kPageAd);
  return 0;
}

// `volts` must have room for 16 floats; the elements of entries that are not stored are left
// untouched.
BRDERROR get_reference_voltages(BoardInfo *board, float *volts) {
  if (!board || !volts) return set_error(5, kNullArgument);
  LastErrorKept kept;     // a failed read is passed over, not reported
  uint32_t bytes[3] = {}; // a failed read keeps the previous entry's byte
  for (int i = 0; i < kReferenceEntries; ++i) {
    if (!reference_stored(i)) continue;
    for (uint32_t b = 0; b < 3; ++b) {
      uint32_t value = 0;
      if (eeprom_read(board, kReferenceBase + 3 * i + b, &value) == 0) bytes[b] = value;
    }
    // The fraction counts units of 0.00001 and needs 17 bits, so its top bit sits in bit 0 of the
    // first byte. Bytes 11, 0x24, 0xF8 give 65536 + 9464 = 75000, and with the whole part 11 >> 1
    // = 5 the result is 5.75.
    uint32_t fraction = (bytes[0] & 1) << 16 | bytes[1] << 8 | bytes[2];
    // The mask drops the sign, which the shift has moved to bit 6.
    double v = ((bytes[0] >> 1) & 63) + fraction / 100000.0;
    volts[i] = static_cast<float>(bytes[0] & 0x80 ? -v : v);
  }
  // Needed even though each good read already returns to page 0, because one that timed out leaves
  // page 5 selected.
  select_page(board, kPageAd);
  return 0;
}

// The range test is written as a negated "less than" so that NaN is refused along with infinities
// and magnitudes from 64 up.
BRDERROR set_reference_voltages(BoardInfo *board, const float *volts) {
  if (!board) return set_error(5, "Board Info can't be Null!");
  if (!volts) return set_error(5, "Reference voltages can't be Null!");
  // An entry holds magnitudes below 64 only; anything else would spill into the sign
  // bit, so the whole call is refused before anything is written.
  for (int i = 0; i < kReferenceEntries; ++i)
    if (reference_stored(i) && !(std::fabs(volts[i]) < kReferenceLimit))
      return set_error(
          5, "Invalid reference voltage specified !.The valid values are (-63.99999 - 63.99999)");
  LastErrorKept kept; // the writes' results are not the call's
  for (int i = 0; i < kReferenceEntries; ++i) {
    if (!reference_stored(i)) continue;
    uint32_t sign = volts[i] < 0 ? 1 : 0;
    double magnitude = std::fabs(static_cast<double>(volts[i]));
    auto whole = static_cast<uint32_t>(magnitude);
    // Cut off rather than rounded, which keeps the fraction at 99999 or less and so within its 17
    // bits.
    auto fraction = static_cast<uint32_t>((magnitude - whole) * 100000);
    // Sign in bit 7, whole part in bits 1 to 6, fraction bit 16 in bit 0: -2.5 has fraction 50000
    // (0xC350) and becomes 132, 0xC3, 0x50.
    uint32_t bytes[3] = {sign * 128 + whole * 2 + ((fraction >> 16) & 1), (fraction >> 8) & 0xFF,
                         fraction & 0xFF};
    for (uint32_t b = 0; b < 3; ++b)
      eeprom_write(board, static_cast<int32_t>(kReferenceBase + 3 * i + b), bytes[b]);
  }
  select_page(board, kPageAd);
  return 0;
}

} // namespace brd::direct
