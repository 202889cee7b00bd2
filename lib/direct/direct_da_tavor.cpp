// direct_da_tavor.cpp - the quad D/A converter chips behind the page-1 shifter (TAVOR's
// one, VORINHEX's up to four): output codes with the load strobe and simultaneous
// update, the gain, offset, clear-code, slew and control registers, read-back,
// per-channel settings and the start-up words; and TAVOR's exports of them.
#include "direct_analog.h"
#include "direct_analog_hooks.h"
#include "direct_exports.h"
#include "direct_quad_da.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "hw/ports.h"

#include <atomic>

namespace brd::direct {
namespace {

// Drives up to four quad converter chips through one shifter, with a QuadDac row supplying the
// presence test, channel limit, texts and chip count that differ between models. The quad_
// functions validate against the row, select the D/A page, send a data word with a command naming
// chip, register and channel, and select the A/D page again on success. The mode register's bit 0
// decides whether a code is loaded at once or held for a common load. Last codes are shared by all
// boards, and quad_set_settings uses them to restore an output after a range change.
constexpr const char *kNull = "ARGUMENT CANNOT BE NULL!";

// Page 1 registers.
constexpr uint8_t kDataLow = 0, kDataHigh = 1, kCommand = 2, kMode = 5, kLoad = 6, kStatus = 7;
// Each chip has its own busy bit, so a wait must name the chip that the last word went to; chip 2
// is bit 6.
constexpr uint8_t kBusyBit = 4; // of chip 0; chip n's is bit 4 + n
// Loads all chips together, while convert sets just the bit of one chip, 1 << chip.
constexpr uint8_t kLoadAll = 0x80;
// Command bytes: chip in bits 6-5, chip register in bits 4-2, channel in bits 1-0, bit 7
// a read request.
constexpr uint8_t kCmdCode = 0x00, kCmdControl = 0x1C, kCmdRead = 0x80;
constexpr uint16_t kNop = 0xE000, kReadKey = 0xAA55;
constexpr uint16_t kControlBase = 0x4110, kOutputEnable = 0x40;

// The last code each channel was given, for every TAVOR and VORINHEX board.
std::atomic<uint32_t> g_last_code[kLastCodes];

uint8_t chip_of(uint32_t ch) {
  return static_cast<uint8_t>(ch / 4);
}
// Channel 6 with kCmdControl gives 32 * 1 + 0x1C + 2 = 0x3E: chip 1, that chip's channel 2. The
// register code must leave its low two bits clear for the channel to fit.
uint8_t command_for(uint32_t ch, uint8_t reg) {
  return static_cast<uint8_t>(32 * chip_of(ch) + reg + ch % 4);
}

// Busy until the chip has taken the word: a time-out is error 2 with the wait's own
// text recorded.
BRDERROR wait_chip(const BoardInfo *b, uint8_t chip) {
  if (!wait_bit_clear(b, kStatus, static_cast<uint8_t>(kBusyBit + chip))) {
    set_error(20, "OPERATION TIMED OUT");
    return 2;
  }
  return 0;
}

// The command is written last, once both data bytes are in place.
void send(const BoardInfo *b, uint16_t data, uint8_t command) {
  write_reg(b, kDataLow, static_cast<uint8_t>(data));
  write_reg(b, kDataHigh, static_cast<uint8_t>(data >> 8));
  write_reg(b, kCommand, command);
}

BRDERROR send_waited(const BoardInfo *b, uint16_t data, uint8_t command) {
  send(b, data, command);
  // The chip to wait for is taken from the command itself; the mask removes the read request in
  // bit 7, so 0xA5 still means chip 1.
  return wait_chip(b, (command >> 5) & 3);
}

// After the codes, simultaneous mode loads every output at once, each chip idle first.
BRDERROR update_if_simultaneous(const QuadDac &row, const BoardInfo *b) {
  select_page(b, kPageDa);
  // In immediate mode convert has already loaded the outputs, so there is nothing to do here.
  if (read_reg(b, kMode) & 1) {
    for (uint32_t chip = 0; chip < chip_count(row); ++chip)
      if (BRDERROR rc = wait_chip(b, static_cast<uint8_t>(chip))) return rc;
    write_reg(b, kLoad, kLoadAll);
  }
  select_page(b, kPageAd);
  return 0;
}

// Callers have checked ch, which indexes g_last_code directly. The code is remembered before the
// transfer, so it is kept even if the chip times out, and at full width, although only its low 16
// bits are sent.
BRDERROR convert(BoardInfo *b, uint32_t ch, uint32_t code) {
  g_last_code[ch].store(code, std::memory_order_relaxed);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_chip(b, chip_of(ch))) return rc;
  send(b, static_cast<uint16_t>(code), command_for(ch, kCmdCode));
  if (!(read_reg(b, kMode) & 1)) { // immediate mode: load the chip at once
    // The load strobe must not come until the chip has taken the whole word, or the output would
    // load the previous code. In simultaneous mode the strobe is left to update_if_simultaneous.
    if (BRDERROR rc = wait_chip(b, chip_of(ch))) return rc;
    write_reg(b, kLoad, static_cast<uint8_t>(1u << chip_of(ch)));
  }
  select_page(b, kPageAd);
  return 0;
}

} // namespace

// A null chips pointer marks a single-chip model: chip_count gives 1, quad_read ignores its chip
// argument, and quad_function waits on chip 0 whatever the command says.
const QuadDac kTavorDac{.presence = &kTavor,
                        .missing = "D/A converter is not present in this board",
                        .channels = 4,
                        .channel_text =
                            "Invalid Channel value specified !.The valid values are (0-3)",
                        .chip_of_command = false,
                        .chips = nullptr};

void clear_last_codes() {
  for (auto &code : g_last_code)
    code.store(0, std::memory_order_relaxed);
}

uint32_t chip_count(const QuadDac &row) {
  return row.chips ? row.chips->load(std::memory_order_relaxed) : 1;
}

// A row without a presence model skips that test, leaving it to the caller, and just the board
// pointer is checked.
BRDERROR quad_check(const QuadDac &row, const BoardInfo *b) {
  if (row.presence)
    if (BRDERROR rc = require_da(*row.presence, row.missing)) return rc;
  if (!b) return set_error(5, kNull);
  return 0;
}

BRDERROR quad_check_channel(const QuadDac &row, const BoardInfo *b, uint32_t ch) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  if (ch >= row.channels) return set_error(5, row.channel_text);
  return 0;
}

BRDERROR quad_convert(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t code) {
  if (BRDERROR rc = quad_check_channel(row, b, ch)) return rc;
  return convert(b, ch, code);
}

BRDERROR quad_convert_scan(const QuadDac &row, BoardInfo *b, const uint32_t *enables,
                           const uint32_t *codes) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  if (!enables || !codes) return set_error(5, kNull);
  // A time-out on one channel is dropped so that the remaining channels are still written; the
  // value returned is that of the update. Both arrays need row.channels entries, and only an
  // enable of exactly 1 selects a channel.
  for (uint32_t ch = 0; ch < row.channels; ++ch)
    if (enables[ch] == 1) (void)convert(b, ch, codes[ch]);
  return update_if_simultaneous(row, b);
}

BRDERROR quad_update(const QuadDac &row, BoardInfo *b) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  return update_if_simultaneous(row, b);
}

// Sends a raw word after waiting for the chip to be free, but does not wait for it to finish. Data
// and command are cut to 16 and 8 bits, and g_last_code is not updated even if the word is an
// output code.
BRDERROR quad_function(const QuadDac &row, BoardInfo *b, uint32_t data, uint32_t command) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  select_page(b, kPageDa);
  const uint8_t chip = row.chip_of_command ? (command >> 5) & 3 : 0;
  if (BRDERROR rc = wait_chip(b, chip)) return rc;
  send(b, static_cast<uint16_t>(data), static_cast<uint8_t>(command));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR quad_read(const QuadDac &row, BoardInfo *b, uint32_t chip, uint32_t reg, uint32_t *value) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  if (row.chips && chip >= chip_count(row))
    return set_error(5, " Invalid Chip number specified . Valid values are (0-3)");
  if (!row.chips) chip = 0; // TAVOR's argument is not used
  if (reg > 26) return set_error(5, " Invalid Register number specified . Valid values are (0-26)");
  if (!value) return set_error(5, kNull);
  const uint8_t base = static_cast<uint8_t>(32 * chip);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_chip(b, static_cast<uint8_t>(chip))) return rc;
  // The first word asks for the register and the second, a no-operation to the same chip, brings
  // the answer into the data registers. For chip 1, register 5 the commands are 0x80 + 32 + 5 =
  // 0xA5 and then 0x20 + 0x1C = 0x3C.
  if (BRDERROR rc = send_waited(b, kReadKey, static_cast<uint8_t>(kCmdRead + base + reg)))
    return rc;
  if (BRDERROR rc = send_waited(b, kNop, static_cast<uint8_t>(base + kCmdControl))) return rc;
  *value = read_pair(b, kDataLow);
  select_page(b, kPageAd);
  return 0;
}

// The command is a register code without chip or channel, which command_for adds. The value is cut
// to its low 16 bits.
BRDERROR quad_set_register(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t value,
                           uint8_t command) {
  if (BRDERROR rc = quad_check_channel(row, b, ch)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = send_waited(b, static_cast<uint16_t>(value), command_for(ch, command)))
    return rc;
  select_page(b, kPageAd);
  return 0;
}

BRDERROR quad_set_slew(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t enable,
                       uint32_t clock, uint32_t step) {
  if (BRDERROR rc = quad_check_channel(row, b, ch)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_chip(b, chip_of(ch))) return rc;
  // The step fills the low three bits and the clock starts at bit 3, so clock 3 with step 5 gives
  // 0x1000 + 24 + 5 = 0x101D. A step of 8 or more would carry into the clock. Disabling sends 0
  // and ignores both.
  uint32_t data = enable == 0 ? 0 : 0x1000 + clock * 8 + step;
  send(b, static_cast<uint16_t>(data), command_for(ch, kCmdControl));
  select_page(b, kPageAd);
  return 0;
}

// One setting serves the whole board: convert and update_if_simultaneous read this register back
// to choose between loading at once and loading together.
BRDERROR quad_set_sim(const QuadDac &row, BoardInfo *b, uint32_t simup) {
  if (BRDERROR rc = quad_check(row, b)) return rc;
  if (simup > 1)
    return set_error(5, "Invalid Simup value  specified : Valid Simup values are (0 or 1)");
  select_page(b, kPageDa);
  write_reg(b, kMode, static_cast<uint8_t>(simup));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR quad_set_settings(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t range,
                           uint32_t over, uint32_t clr, CalLoad load) {
  if (BRDERROR rc = quad_check_channel(row, b, ch)) return rc;
  if (range > 6)
    return set_error(5, "Invalid Range value specified : Valid Range values are (0-6)");
  if (over > 1)
    return set_error(5, "Invalid OverRange value specified : Valid Range values are 0 or 1");
  if (clr > 1)
    return set_error(5, "Invalid ClearEnable value specified : Valid Range values are 0 or 1");
  // The channel's code is held at its range's zero while the range changes, then given
  // back: the code from before this call, which the zero would otherwise replace.
  const uint32_t last = g_last_code[ch].load(std::memory_order_relaxed);
  // Ranges 2 and 3 have their zero at mid-scale, 0x8000; the others have it at code 0.
  if (BRDERROR rc = convert(b, ch, range == 2 || range == 3 ? 0x8000 : 0)) return rc;
  // Range 3 with over-range and no clear gives 0x4100 + 0x10 + 8 + 3 = 0x411B. The output enable
  // bit is left out here and added by the last word, 0x415B, after the code is back.
  const uint16_t control = static_cast<uint16_t>(0x4100 + clr * 0x80 + 0x10 + over * 8 + range);
  const uint8_t command = command_for(ch, kCmdControl);
  const uint8_t chip = chip_of(ch);
  select_page(b, kPageDa);
  if (BRDERROR rc = wait_chip(b, chip)) return rc;
  if (BRDERROR rc = send_waited(b, control, command)) return rc;
  // A null load means no calibration. It runs after the range is set and before the fixed gain and
  // offset below, so for ranges 4-6 those values are written last.
  if (load)
    if (BRDERROR rc = load(b, ch, range)) return rc;
  if (range >= 4) {
    if (BRDERROR rc = quad_set_register(row, b, ch, 0xFE00, kCmdGain)) return rc;
    // quad_set_register ends on the A/D page, so the D/A page is needed again before the status
    // register can be polled.
    select_page(b, kPageDa);
    if (BRDERROR rc = wait_chip(b, chip)) return rc;
    if (BRDERROR rc = quad_set_register(row, b, ch, 0x8000, kCmdOffset)) return rc;
    select_page(b, kPageDa);
    if (BRDERROR rc = wait_chip(b, chip)) return rc;
  }
  if (BRDERROR rc = convert(b, ch, last)) return rc;
  select_page(b, kPageDa);
  if (BRDERROR rc = send_waited(b, control | kOutputEnable, command)) return rc;
  select_page(b, kPageAd);
  return 0;
}

// Each word is followed by its busy wait; page 1 is selected by the initialisation.
// Every step goes to each chip before the next step.
BRDERROR quad_startup(BoardInfo *b, uint32_t chips, uint32_t sleep_ms) {
  struct Step {
    uint16_t data;
    uint8_t command;
    uint8_t channels; // 1: the chip's command alone; 4: command + k for k 0-3
    bool sleep_after;
  };
  // Control word 0x4110 is what quad_set_settings builds for range 0 with no over-range or clear.
  // It goes out first without the output enable bit, then code 0 is written, and only the last
  // step sends 0x4150, so an output is enabled after its code is known.
  static constexpr Step kSteps[] = {{0x8555, kCmdControl, 1, true},
                                    {0x2000, kCmdControl, 1, false},
                                    {0x0000, kCmdClear, 4, false},
                                    {0x7077, kCmdControl, 1, false},
                                    {kControlBase, kCmdControl, 4, true},
                                    {0x0000, kCmdCode, 4, false},
                                    {kControlBase | kOutputEnable, kCmdControl, 4, false}};
  for (const Step &step : kSteps) {
    for (uint32_t chip = 0; chip < chips; ++chip)
      for (uint8_t k = 0; k < step.channels; ++k)
        if (BRDERROR rc =
                send_waited(b, step.data, static_cast<uint8_t>(32 * chip + step.command + k)))
          return rc;
    // One sleep covers all chips, since each of them has received the step by now.
    if (step.sleep_after) SleepMs(sleep_ms);
  }
  return 0;
}

BRDERROR tavor_converter_startup(BoardInfo *b) {
  return quad_startup(b, 1, 1);
}

} // namespace brd::direct

using namespace brd;
using namespace brd::direct;

extern "C" {

BRD_QUAD_DA_EXPORTS(TAVOR, kTavorDac)

BRDERROR TAVORDARead(BoardInfo *b, uint32_t unused, uint32_t reg, uint32_t *value) {
  return quad_read(kTavorDac, b, unused, reg, value);
}

// Passes no calibration loader, so gain and offset change only for ranges 4-6.
BRDERROR TAVORDASetSettings(BoardInfo *b, uint32_t ch, uint32_t range, uint32_t over,
                            uint32_t clr) {
  return quad_set_settings(kTavorDac, b, ch, range, over, clr, nullptr);
}

} // extern "C"
