// direct_da_pellar.cpp - PELLAR's eight D/A channels in two groups behind the page-1
// shifter: output codes, simultaneous update, gain and offset, read-back, the group
// settings with their calibration trims, and the monitor that routes an output to the
// A/D through the calibration multiplexer.
#include "direct_analog.h"
#include "direct_eeprom.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "hw/ports.h"

#include <atomic>

namespace brd::direct {
namespace {

// Programs the PELLAR D/A outputs through a shifter that takes a 16-bit word in two data registers
// and starts on the command byte. The usual path is: check arguments, select the D/A page, send,
// wait for the busy bit to clear, then select the A/D page again for the other code. Codes take
// effect through a separate update when the mode register's bit 0 is set, which the group settings
// decide. Those settings also reset the converter and can reload trims from the EEPROM. The
// monitor works apart from this, sharing one saved input mode across boards.
constexpr const char *kMissing = "D/A converter is not present in this board";
constexpr const char *kNullBoard = "BoardInfo pointer can not be null!";
constexpr const char *kBadChannel = "Invalid Channel value specified!.The valid values are 0-7";
constexpr const char *kWaitTimedOut = "WAIT BIT TIMED OUT";

// Page 1 registers.
constexpr uint8_t kDataLow = 0, kDataHigh = 1, kCommand = 4, kRanges = 5, kMode = 6,
                  kControl = 7;
// Bit 7 is polled in the same register, kControl, that takes the reset and update strobes below,
// so a wait needs the D/A page selected.
constexpr uint8_t kBusyBit = 7;
constexpr uint8_t kResetFirst = 1, kResetSecond = 2, kUpdateAll = 4;
// Command bytes: the first value for channels 0-3, the second (plus the channel) for 4-7.
constexpr uint8_t kCmdCode[2] = {0xC8, 0xCC}, kCmdGain[2] = {0x48, 0x4C},
                  kCmdOffset[2] = {0x88, 0x8C};
constexpr uint8_t kCmdGroupA = 2, kCmdGroupB = 3, kCmdRead = 5, kCmdMonitor = 0x0C, kCmdNop = 0;
constexpr uint16_t kBipolar = 0x2000;
// Page 0 register 3 (input mode; bit 6 settling) and page 5 register 7 (calibration mux).
constexpr uint8_t kSedi = 3, kSettlingBit = 6, kCalMux = 7, kCalMuxOn = 2;

constexpr uint32_t kResetWaitMs = 2, kTrimLoadWaitMs = 5;

// The input mode the monitor saved, for every PELLAR board.
std::atomic<uint8_t> g_saved_mode{0};

BRDERROR wait_busy(const BoardInfo *b) {
  if (!wait_bit_clear(b, kControl, kBusyBit)) return set_error(20, kWaitTimedOut);
  return 0;
}

// The command goes last because both data bytes must be in place when it is written. Bits of data
// above 15 are dropped here, so callers that accept a wider value check it first or lose the top.
void send(const BoardInfo *b, uint32_t data, uint8_t command) {
  write_reg(b, kDataLow, static_cast<uint8_t>(data));
  write_reg(b, kDataHigh, static_cast<uint8_t>(data >> 8));
  write_reg(b, kCommand, command);
}

BRDERROR send_waited(const BoardInfo *b, uint32_t data, uint8_t command) {
  send(b, data, command);
  return wait_busy(b);
}

// The second base already allows for channels starting at 4, which leaves a gap in the command
// codes: with kCmdCode, channel 3 gives 0xC8 + 3 = 0xCB and channel 4 gives 0xCC + 4 = 0xD0. The
// caller must have limited ch to 0-7.
uint8_t channel_command(const uint8_t (&base)[2], uint32_t ch) {
  return static_cast<uint8_t>(base[ch < 4 ? 0 : 1] + ch);
}

// The presence test comes before the null test, so a missing converter is the error reported when
// both apply.
BRDERROR check(const BoardInfo *b) {
  if (BRDERROR rc = require_da(*pellar_analog().model, kMissing)) return rc;
  if (!b) return set_error(5, kNullBoard);
  return 0;
}

// Polls a page 0 register, so the A/D page must be selected before the call, unlike wait_busy,
// which needs the D/A page.
BRDERROR settle(const BoardInfo *b) {
  if (!wait_bit_clear(b, kSedi, kSettlingBit)) return set_error(20, kWaitTimedOut);
  return 0;
}

// Shared by gain and offset, which differ only in the command base. The value is not range
// checked: send passes on its low 16 bits, so 0x12345 goes out as 0x2345.
BRDERROR set_register(BoardInfo *b, uint32_t ch, uint32_t value, const uint8_t (&base)[2]) {
  if (!b) return set_error(5, kNullBoard);
  if (ch > 7) return set_error(5, kBadChannel);
  select_page(b, kPageDa);
  if (BRDERROR rc = send_waited(b, value, channel_command(base, ch))) return rc;
  select_page(b, kPageAd);
  return 0;
}

// Trim DACs first..first+3 from four EEPROM bytes, 5 ms apart.
BRDERROR load_trims(BoardInfo *b, uint32_t address, uint32_t first) {
  // The bytes are applied one at a time, so a failure at the third leaves the first two trims
  // already changed and the rest as they were.
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t value = 0;
    if (BRDERROR rc = eeprom_read(b, address + k, &value)) return rc;
    if (BRDERROR rc = set_trim_dac(b, first + k, value)) return rc;
    SleepMs(kTrimLoadWaitMs);
  }
  return 0;
}

// The fields are signed, so negatives are rejected here before PELLARDASetSettings packs them into
// register bits and EEPROM addresses. The first bad field in table order decides the text.
BRDERROR check_settings(const PELLARDASETTINGS *s) {
  struct Field {
    int32_t value;
    int32_t high;
    const char *text;
  };
  const Field fields[] = {
      {s->RangeA, 3, "Invalid RangeA value specified!.The valid values are 0-3"},
      {s->RangeB, 3, "Invalid RangeB value specified!.The valid values are 0-3"},
      {s->PolarityA, 1, "Invalid PolarityA value specified!.The valid values are 0-1"},
      {s->PolarityB, 1, "Invalid PolarityB value specified!.The valid values are 0-1"},
      {s->Mode, 1, "Invalid Mode value specified!.The valid values are 0-1"},
      {s->Simultaneous, 1, "Invalid Simultaneous value specified!.The valid values are 0-1"},
      {s->LoadCalA, 1, "Invalid LoadCal value specified. The valid values are 0-1"},
      {s->LoadCalB, 1, "Invalid LoadCal value specified. The valid values are 0-1"},
  };
  for (const Field &f : fields)
    if (f.value < 0 || f.value > f.high) return set_error(5, f.text);
  // Polarity 1 is unipolar and has no range 0. This needs both fields, so it follows the
  // single-field limits.
  if (s->PolarityA == 1 && s->RangeA == 0)
    return set_error(5, "Invalid Unipolar rangeA value specified!.The valid values are 1-3");
  if (s->PolarityB == 1 && s->RangeB == 0)
    return set_error(5, "Invalid Unipolar rangeB value specified!.The valid values are 1-3");
  return 0;
}

// The leading wait lets an earlier transfer finish before its data registers are overwritten; the
// second confirms that this code has been taken. Nothing here makes a simultaneous update; that is
// left to update.
BRDERROR convert(BoardInfo *b, uint32_t ch, uint32_t code) {
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  if (BRDERROR rc = send_waited(b, code, channel_command(kCmdCode, ch))) return rc;
  select_page(b, kPageAd);
  return 0;
}

BRDERROR update(BoardInfo *b) {
  select_page(b, kPageDa);
  write_reg(b, kControl, kUpdateAll);
  if (BRDERROR rc = wait_busy(b)) return rc;
  select_page(b, kPageAd);
  return 0;
}

} // namespace
} // namespace brd::direct

using namespace brd;
using namespace brd::direct;

extern "C" {

BRDERROR PELLARDAConvert(BoardInfo *b, uint32_t ch, uint32_t code) {
  if (BRDERROR rc = check(b)) return rc;
  if (ch > 7) return set_error(5, kBadChannel);
  if (code > 65535)
    return set_error(5, "Invalid DACode value specified!.The valid values are 0-65535");
  return convert(b, ch, code);
}

BRDERROR PELLARDAConvertScan(BoardInfo *b, PELLARDASCAN *scan) {
  if (BRDERROR rc = check(b)) return rc;
  if (!scan || !scan->ChannelEnable || !scan->Codes)
    return set_error(5, "PELLARDASCAN pointer can not be null!");
  // Only an enable of exactly 1 selects a channel. Codes are checked as each channel is reached,
  // so a code above 65535 on channel 5 stops the scan after the enabled channels below it have
  // been written.
  for (uint32_t ch = 0; ch < 8; ++ch)
    if (scan->ChannelEnable[ch] == 1)
      if (BRDERROR rc = PELLARDAConvert(b, ch, scan->Codes[ch])) return rc;
  // PELLARDAConvert leaves the A/D page selected, so the D/A page has to come back before the mode
  // register can be read.
  select_page(b, kPageDa);
  // Bit 0 is the Simultaneous setting written by PELLARDASetSettings. When it is set, the codes
  // sent above are released together by one update.
  if (read_reg(b, kMode) & 1)
    if (BRDERROR rc = update(b)) return rc;
  select_page(b, kPageAd);
  return 0;
}

BRDERROR PELLARDAUpdate(BoardInfo *b) {
  if (BRDERROR rc = check(b)) return rc;
  return update(b);
}

// Sends a raw word and command byte, with the same two waits as convert. The command is not
// interpreted, so it can change settings that the other functions rely on.
BRDERROR PELLARDAFunction(BoardInfo *b, uint32_t data, uint32_t command) {
  if (BRDERROR rc = check(b)) return rc;
  if (data > 65535)
    return set_error(5, "Invalid DAData value specified!.The valid values are 0-65535");
  if (command > 255)
    return set_error(5, "Invalid DACommand value specified!.The valid values are 0-255");
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_busy(b)) return rc;
  if (BRDERROR rc = send_waited(b, data, static_cast<uint8_t>(command))) return rc;
  select_page(b, kPageAd);
  return 0;
}

BRDERROR PELLARDARead(BoardInfo *b, uint32_t selector, uint32_t *value) {
  if (BRDERROR rc = check(b)) return rc;
  if (!value) return set_error(5, "Value pointer can not be null!");
  select_page(b, kPageDa);
  // Reading takes two transfers: the first carries the selector with the read command, the second
  // is an empty one, after which the data registers hold the answer. Each must finish before the
  // next step, or the pair read would be stale.
  if (BRDERROR rc = send_waited(b, selector, kCmdRead)) return rc;
  if (BRDERROR rc = send_waited(b, 0, kCmdNop)) return rc;
  *value = read_pair(b, kDataLow);
  select_page(b, kPageAd);
  return 0;
}

BRDERROR PELLARSetGain(BoardInfo *b, uint32_t ch, uint32_t value) {
  return set_register(b, ch, value, kCmdGain);
}

BRDERROR PELLARSetOffset(BoardInfo *b, uint32_t ch, uint32_t value) {
  return set_register(b, ch, value, kCmdOffset);
}

BRDERROR PELLARDAMonitorSelect(BoardInfo *b, uint32_t enable, uint32_t channel) {
  if (!b) return set_error(5, "Board Info pointer can't be Null!");
  if (enable > 1)
    return set_error(5, "Invalid MonEnable value specified. The valid values are 0-1 !");
  if (channel > 9)
    return set_error(5, "Invalid DAChannel value specified. The valid values are 0-9 !");
  // The multiplexer is switched before the input mode, and the channel limit applies even when
  // disabling, although the channel is then not used.
  select_page(b, kPageEeprom);
  write_reg(b, kCalMux, enable ? kCalMuxOn : 0);
  select_page(b, kPageAd);
  if (enable) {
    // The mode is read before 1 is written over it, since this value is what a later disable puts
    // back. Only bit 0 is kept.
    g_saved_mode.store(read_reg(b, kSedi) & 1, std::memory_order_relaxed);
    write_reg(b, kSedi, 1);
    if (BRDERROR rc = settle(b)) return rc;
    // Selections are coded in groups of four with gaps between them: channel 3 gives 0x23, channel
    // 4 gives 0x28, channel 7 gives 0x2B, and 8 and 9 give 0x30 and 0x31.
    uint32_t data = channel < 4 ? 0x20 + channel : channel < 8 ? 0x24 + channel : 0x28 + channel;
    select_page(b, kPageDa);
    if (BRDERROR rc = send_waited(b, data, kCmdMonitor)) return rc;
  } else {
    write_reg(b, kSedi, g_saved_mode.load(std::memory_order_relaxed));
    if (BRDERROR rc = settle(b)) return rc;
  }
  select_page(b, kPageAd);
  return 0;
}

BRDERROR PELLARDASetSettings(BoardInfo *b, PELLARDASETTINGS *s) {
  if (BRDERROR rc = check(b)) return rc;
  if (!s) return set_error(5, "PELLARDASETTINGS pointer can not be null!");
  if (BRDERROR rc = check_settings(s)) return rc;
  select_page(b, kPageDa);
  // Group B's range sits in bits 3-2 and group A's in bits 1-0, so RangeA 2 with RangeB 1 writes
  // 6. The limits in check_settings keep the two from overlapping.
  write_reg(b, kRanges, static_cast<uint8_t>(s->RangeB * 4 + s->RangeA));
  write_reg(b, kMode, static_cast<uint8_t>(s->Mode * 2 + s->Simultaneous));
  // The two resets are separate strobes, each given its own 2 ms before the next access. The
  // polarity words follow them, so they are sent to a converter that has already been reset.
  write_reg(b, kControl, kResetFirst);
  SleepMs(kResetWaitMs);
  write_reg(b, kControl, kResetSecond);
  SleepMs(kResetWaitMs);
  if (BRDERROR rc = send_waited(b, s->PolarityA == 0 ? kBipolar : 0, kCmdGroupA)) return rc;
  if (BRDERROR rc = send_waited(b, s->PolarityB == 0 ? kBipolar : 0, kCmdGroupB)) return rc;
  // Each group has eight four-byte slots indexed by polarity and range: group A from 192, group B
  // from 224. Bipolar range 2 of group A reads 192 + 4 * 2 = 200 to 203; unipolar range 3 reads
  // 220 to 223. Group A fills trim DACs 4-7 and group B 8-11.
  if (s->LoadCalA == 1)
    if (BRDERROR rc = load_trims(b, 192 + 4 * static_cast<uint32_t>(s->PolarityA * 4 + s->RangeA), 4))
      return rc;
  if (s->LoadCalB == 1)
    if (BRDERROR rc = load_trims(b, 224 + 4 * static_cast<uint32_t>(s->PolarityB * 4 + s->RangeB), 8))
      return rc;
  select_page(b, kPageAd);
  return 0;
}

} // extern "C"
