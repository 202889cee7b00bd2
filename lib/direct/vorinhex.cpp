// vorinhex.cpp - the VORINHEX D/A board: up to four quad converter chips behind the
// page-1 shifter, the waveform generator, six digital ports, a counter clock, the
// 512-byte EEPROM with the outputs' calibration, and its ISA initialisation. Its
// operations are the paged boards' shared ones with VORINHEX's rows; what is its own
// is here.
#include "direct_analog.h"
#include "direct_counters.h"
#include "direct_dio.h"
#include "direct_eeprom.h"
#include "direct_exports.h"
#include "direct_init.h"
#include "direct_pci_init.h"
#include "direct_quad_da.h"
#include "direct_user_int.h"

#include "boards/board_init.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/ports.h"

#include <atomic>
#include <cstring>

namespace brd::direct {
namespace {

// Serves the exported calls of a paged sixteen-channel D/A board. The ISA and PCI initialisations
// register the board in their own ways and join in start_board, which checks the identity, counts
// the converter chips and prepares the BoardInfo that the register-level calls take. A register
// call typically checks its arguments, selects a page, does its accesses and selects kPageAd
// again, so the page register is state shared by them all. Analog, digital, PWM, user-interrupt
// and EEPROM calls largely hand one of the constant rows to shared routines. The EEPROM's upper
// half joins two of them: VORINHEXStoreCalX fills it and load_cal reads it back.
constexpr const char *kPortText = "INVALID PORT SPECIFIED.  VALID VALUES: 0 - A, 1 - B, 2 - C, "
                                  "3 - D, 4 - E, 5 - F";
constexpr uint8_t kPageCount = 16;
// Lies outside pages 0-15, so neither VORINHEXSetPage nor the raw register calls accept it from a
// caller.
constexpr uint8_t kStartPage = 0x80; // the page register's value around the start-up
constexpr uint8_t kIdentity = 10;    // page 7 register 9
constexpr unsigned kIdRegister = 9, kRevisionLow = 10, kRevisionHigh = 11;
constexpr unsigned kChipCount = 2; // page 15: chips in bits 2-7
constexpr uint32_t kMaxChips = 4;
constexpr unsigned kDioCommand = 6, kDioPort5 = 7; // page 2
constexpr uint32_t kDioPorts = 6;
// Above addresses 0-255, the range VORINHEXEEPROMWrite accepts, so that call cannot overwrite the
// calibration.
constexpr uint32_t kCalBase = 256; // calibration words, low byte first
// 16 channels x 2 range groups x 2 words (gain, offset) = 64 words, or 128 bytes at addresses
// 256-383.
constexpr uint32_t kCalWords = 64;

// One count for the process, not one for each board: every start_board that gets past the identity
// check stores its own. It is 0 until then.
std::atomic<uint32_t> g_chips{0};
Presence g_presence; // not tested: VORINHEX reads no presence registers

constexpr UserSource kSources[] = {{0x100, 2, 0}, {0x200, 3, 0}, {4, 1, 0}};

const Model kVorinhex{.name = "VORINHEX",
                      .presence = &g_presence,
                      .dio_ports = kDioPorts,
                      .ad_shift = 0,
                      .da_shift = 0,
                      .base_text = "INVALID BASE ADDRESS",
                      .pwm_config_null_text = "POINTER TO VORINHEXPWM OPTIONS IS NULL",
                      .pwm_command_null_text = "POINTER TO VORINHEXpwm IS NULL",
                      .dio_config_port_text = kPortText,
                      .dio_bit_port_text = kPortText,
                      .port0_whole = false,
                      .user_sources = kSources,
                      .dio_port_text = kPortText,
                      .pwm_stop_all = true,
                      .bit_first = true,
                      .pwm_stop_text = "VALID PWM NO : 0-3 or 0xFF to stop All PWMs"};

const PellarUserInt kUserInt{.model = kVorinhex, .stop_checks = false, .stop_clears_active = true};

// Page 3: counter data 0-3, select 4, command 5.
constexpr unsigned kCounterSelect = 4, kCounterCommand = 5;

const EepromStyle kStyle{.command = kEeStatus, // register 7 takes the commands
                         .busy_text = "EEPROM IS BUSY ",
                         .read_text = "EEPROM READ TIMED OUT",
                         .write_text = "EEPROM WRITE TIMED OUT"};
constexpr const char *kAddressText511 =
    "Invalid Address value specified : Valid Address  values are (0-511)";

// Declared ahead because the table in analog() takes its address.
BRDERROR wave_clock(BoardInfo *b, uint32_t counter, float rate);

// The table is built on the first call, and later calls return the same object, so references to
// it stay valid.
const AnalogModel &analog() {
  static const AnalogModel m{.model = &kVorinhex,
                             .pellar = false,
                             .da_channels = 16,
                             .max_config_frame = 16,
                             .ad_missing = nullptr,
                             .ad_missing_cfg = nullptr,
                             .wave_checks_presence = false,
                             .max_load_frame = 16,
                             .wave_channels = 16,
                             .wave_clock = wave_clock};
  return m;
}

// The calibration of channel `ch` for its range, from the words VORINHEXStoreCalX
// stores: range group f (ranges 2 and 3: 1), gain at word 2(c + 16f), offset after it.
BRDERROR load_cal(BoardInfo *b, uint32_t ch, uint32_t range);

} // namespace

// The chip count is given as a pointer because it is known only once start_board has read page 15;
// this row is a constant built before that.
const QuadDac kVorinhexDac{.presence = nullptr,
                           .missing = nullptr,
                           .channels = 16,
                           .channel_text =
                               "Invalid Channel No specified : Valid Channel values are (0-15)",
                           .chip_of_command = true,
                           .chips = &g_chips};

namespace {

// Programs counter `n` for `rate` by dividing one of two clocks, 50000000 from a rate of 5 up and
// 1000000 below it. The slower clock keeps the divisor of a low rate within 32 bits. The rate must
// be positive and not under about 0.00024, where 1000000 / rate would pass the 32-bit limit; above
// 50000000 the divisor truncates to 0.
BRDERROR counter_set_rate(BoardInfo *b, uint32_t n, float rate, uint32_t oe, uint32_t pol) {
  if (!b) return set_error(5, kNullArgument);
  const bool fast = rate >= 5.0f;
  // The fraction is dropped: 1000 gives 50000, 5 gives 10000000, and 2, on the slower clock, gives
  // 500000.
  const auto divisor = static_cast<uint32_t>((fast ? 50000000.0 : 1000000.0) / rate);
  select_page(b, kPageCounters);
  write_reg(b, 4, static_cast<uint8_t>(n));
  // Low byte first: 50000 is 0xC350, so registers 0-3 get 0x50, 0xC3, 0, 0. They must be filled
  // before command 0x10 below loads them.
  for (unsigned i = 0; i < 4; ++i)
    write_reg(b, i, static_cast<uint8_t>(divisor >> (8 * i)));
  // The high four bits are the command and the low four its data, as VORINHEXCounterFunction
  // composes them. The codes match VORINHEXCounterConfig's: load, direction 0, clock source 2 or
  // 3, command 3 with 0, output, reload 1, and 0x41 last. With oe 1 and pol 0 the output command
  // is 0x82.
  const uint8_t commands[] = {0x10,
                              0x20,
                              static_cast<uint8_t>(fast ? 0x62 : 0x63),
                              0x30,
                              static_cast<uint8_t>(0x80 + 2 * oe + pol),
                              0x71,
                              0x41};
  for (uint8_t command : commands)
    write_reg(b, 5, command);
  select_page(b, kPageAd);
  return 0;
}

// The waveform generator's clock hook: output enable 0 and polarity 1, so the output command is
// 0x81. The null check is left to counter_set_rate.
BRDERROR wave_clock(BoardInfo *b, uint32_t counter, float rate) {
  return counter_set_rate(b, counter, rate, 0, 1);
}

// Reaches both halves of the EEPROM, so load_cal and VORINHEXEEPROMRead can share it. A null board
// and a null `data` are refused with the same text.
BRDERROR read_byte(BoardInfo *b, uint32_t address, uint32_t *data) {
  if (!b || !data) return set_error(5, kNullBoardInfo);
  if (address > 511) return set_error(5, kAddressText511);
  return eeprom_read_checked(kStyle, b, address, data);
}

BRDERROR load_cal(BoardInfo *b, uint32_t ch, uint32_t range) {
  // Ranges above 3 have no stored calibration. This counts as success, and the channel's gain and
  // offset registers stay as they are.
  if (range > 3) return 0;
  const uint32_t f = range == 2 || range == 3 ? 1 : 0;
  // Four bytes for each channel, the second range group 64 bytes after the first. Channel 5 in
  // range 2 has f = 1, so a = 256 + 4 x 21 = 340: gain at 340-341, offset at 342-343. The last
  // entry, channel 15 with f = 1, ends at 383.
  const uint32_t a = kCalBase + 4 * (ch + 16 * f);
  uint32_t bytes[4] = {};
  for (uint32_t i = 0; i < 4; ++i)
    if (BRDERROR rc = read_byte(b, a + i, &bytes[i])) return rc;
  // Both words have been read by now, so a failed EEPROM read changes neither register. A failed
  // gain write leaves the offset unwritten.
  if (BRDERROR rc = quad_set_register(kVorinhexDac, b, ch, bytes[0] + 256 * bytes[1], kCmdGain))
    return rc;
  return quad_set_register(kVorinhexDac, b, ch, bytes[2] + 256 * bytes[3], kCmdOffset);
}

// Tests the whole 32-bit number, so the callers' later cast to uint8_t loses nothing.
BRDERROR check_page(BoardInfo *b, uint32_t page) {
  if (!b) return set_error(5, kNullArgument);
  if (page >= kPageCount) return set_error(5, "Valid Page No : (0-15)");
  return 0;
}

} // namespace
} // namespace brd::direct

using namespace brd;
using namespace brd::direct;

extern "C" {} // extern "C"

namespace brd::direct {
namespace {

// What both initialisations do once the board is registered: identification, the chip
// count and the converters' start-up.
BRDERROR start_board(BoardInfo *b) {
  mark_in_use(b);
  select_page(b, kStartPage);
  // Blocks the calling thread for a full second with the start-up page selected; the identity and
  // revision are read only after it.
  SleepMs(1000);
  select_page(b, kPageControl);
  // High byte 2 and low byte 5 give 2 x 256 + 5 = 517 (0x0205). It is stored ahead of the identity
  // check, so the field is filled even when that check fails.
  b->Config.FpgaRevision =
      static_cast<uint16_t>(read_reg(b, kRevisionHigh) * 256 + read_reg(b, kRevisionLow));
  if (read_reg(b, kIdRegister) != kIdentity)
    return set_error(1, "Could not perform Read operation to the Board");
  select_page(b, kPagePresence);
  // Bits 2-7 may read more than the four chips a board carries: the rest have no busy bit.
  uint32_t chips = read_reg(b, kChipCount) >> 2;
  // A register value of 0x0B gives 2 chips; 0xFC gives 63, stored as 4. The store must come before
  // quad_startup, whose chip count is taken through kVorinhexDac from this variable. Relaxed order
  // is enough, as no other data is published with the count.
  g_chips.store(chips > kMaxChips ? kMaxChips : chips, std::memory_order_relaxed);
  select_page(b, kPageDa);
  if (quad_startup(b, chip_count(kVorinhexDac), 0)) return 2; // the wait's error stays
  select_page(b, kPageControl);
  select_page(b, kStartPage);
  // Both hooks report success and touch no register. The lambda captures nothing, so it converts
  // to a plain function pointer.
  b->IntEnableHook = [](BoardInfo *, uint32_t) -> BRDERROR { return 0; };
  b->IntDisableHook = b->IntEnableHook;
  // One shadow byte for each of the six ports.
  std::memset(b->DioShadow, 0, kDioPorts);
  clear_last_codes();
  return 0;
}

constexpr PciIds kPciIds{0x6D2F, 0x0A00};

} // namespace
} // namespace brd::direct

extern "C" {

// Both limits are inclusive, and a base address outside them is refused before anything is
// registered.
BRDERROR VORINHEXISAInitBoard(BRDINITPARAMS *params) {
  if (!params) return set_error(5, kNullArgument);
  if (params->BaseAddress < 0x40 || params->BaseAddress > 0x3C0)
    return set_error(5, "INVALID BASE ADDRESS");
  BoardInfo *b = nullptr;
  if (BRDERROR rc = register_paged(params, &b)) return rc;
  return start_board(b);
}

// Finds the board by kPciIds, with no base address check here. A failed registration returns
// before start_board touches a register.
BRDERROR VORINHEXPCIInitBoard(BRDINITPARAMS *params) {
  BoardInfo *b = nullptr;
  if (BRDERROR rc = pci_register_board(kPciIds, params, &b)) return rc;
  return start_board(b);
}

BRDERROR VORINHEXFreeBoard(BRDHANDLE handle) {
  return free_board(handle);
}

// Leaves the chosen page selected, unlike the raw register calls, which go back to kPageAd. It
// lasts only until another call selects a page.
BRDERROR VORINHEXSetPage(BoardInfo *b, uint32_t page) {
  // Only the low byte counts: 0x103 selects page 3, while 0x10 is refused. This test precedes the
  // null check, so a bad page with a null board also returns 5 without an error text.
  if ((page & 0xFF) >= kPageCount) return 5; // nothing recorded, nothing written
  if (!b) return set_error(5, kNullArgument);
  select_page(b, static_cast<uint8_t>(page));
  return 0;
}

BRDERROR VORINHEXWriteByte(BoardInfo *b, uint32_t page, uint32_t reg, uint32_t value) {
  if (BRDERROR rc = check_page(b, page)) return rc;
  select_page(b, static_cast<uint8_t>(page));
  // Only the low byte of `value` reaches the register: 0x1FF writes 0xFF.
  write_reg(b, reg, static_cast<uint8_t>(value));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR VORINHEXReadByte(BoardInfo *b, uint32_t page, uint32_t reg, uint32_t *value) {
  if (BRDERROR rc = check_page(b, page)) return rc;
  // Refused before the page is selected, so a bad call leaves the page register alone.
  if (!value) return set_error(5, kNullArgument);
  select_page(b, static_cast<uint8_t>(page));
  *value = read_reg(b, reg);
  select_page(b, kPageAd);
  return 0;
}

// `values` must have room for sixteen uint32_t, one for each register in order.
BRDERROR VORINHEXReadPage(BoardInfo *b, uint32_t page, uint32_t *values) {
  if (BRDERROR rc = check_page(b, page)) return rc;
  if (!values) return set_error(5, kNullArgument);
  select_page(b, static_cast<uint8_t>(page));
  for (unsigned reg = 0; reg < 16; ++reg)
    values[reg] = read_reg(b, reg);
  select_page(b, kPageAd);
  return 0;
}

BRDERROR VORINHEXLED(BoardInfo *b, uint32_t enable) {
  return set_led(b, enable, true);
}

// Ports 0-4 share one command register that carries the port number, the mode and the direction
// together. Port 5 has a register of its own, which takes `dir` as a whole byte and ignores
// `mode`. For ports 0-4, `dir` and `mode` must be 0 or 1, since a mode of 2 would add 4 and name
// the next port.
BRDERROR VORINHEXDIOConfig(BoardInfo *b, uint32_t port, uint32_t dir, uint32_t mode) {
  if (!b) return set_error(5, kNullArgument);
  if (port >= kDioPorts) return set_error(5, kPortText);
  select_page(b, kPageDio);
  if (port == 5)
    write_reg(b, kDioPort5, static_cast<uint8_t>(dir));
  else
    write_reg(b, kDioCommand, static_cast<uint8_t>((port == 4 ? 16 : 4 * port) + 2 * mode + dir));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR VORINHEXDIOOutputByte(BoardInfo *b, uint32_t port, uint8_t value) {
  return dio_output_byte(kVorinhex, b, port, value);
}
BRDERROR VORINHEXDIOInputByte(BoardInfo *b, uint32_t port, uint8_t *value) {
  return dio_input_byte(kVorinhex, b, port, value);
}
BRDERROR VORINHEXDIOOutputBit(BoardInfo *b, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kVorinhex, b, port, bit, value);
}
BRDERROR VORINHEXDIOInputBit(BoardInfo *b, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kVorinhex, b, port, bit, value);
}

BRD_QUAD_DA_EXPORTS(VORINHEX, kVorinhexDac)
BRDERROR VORINHEXDARead(BoardInfo *b, uint32_t chip, uint32_t reg, uint32_t *value) {
  return quad_read(kVorinhexDac, b, chip, reg, value);
}

BRDERROR VORINHEXDASetSettings(BoardInfo *b, uint32_t ch, uint32_t range, uint32_t over,
                               uint32_t clr, uint32_t load) {
  // Only a `load` of exactly 1 passes the EEPROM calibration on; any other value passes no loader.
  return quad_set_settings(kVorinhexDac, b, ch, range, over, clr, load == 1 ? load_cal : nullptr);
}

// Each argument stands for four channels in a row, and only the value 1 selects its group: g2 = 1
// clears channels 8-11. The first failure ends the call, with the channels before it already
// written.
BRDERROR VORINHEXClear(BoardInfo *b, uint32_t g0, uint32_t g1, uint32_t g2, uint32_t g3) {
  if (!b) return set_error(5, kNullArgument);
  const uint32_t groups[] = {g0, g1, g2, g3};
  for (uint32_t g = 0; g < 4; ++g)
    if (groups[g] == 1)
      for (uint32_t ch = 4 * g; ch < 4 * g + 4; ++ch)
        if (BRDERROR rc = quad_set_register(kVorinhexDac, b, ch, 0, kCmdClear)) return rc;
  return 0;
}

BRD_WAVEFORM_EXPORTS(VORINHEX, analog())

BRDERROR VORINHEXCounterSetRate(BoardInfo *b, uint32_t n, float rate, uint32_t oe, uint32_t pol) {
  return counter_set_rate(b, n, rate, oe, pol);
}

// Runs the full command sequence with the caller's own fields. CounterData goes to registers 0-3
// as given, so the caller works out the divisor that counter_set_rate would compute.
BRDERROR VORINHEXCounterConfig(BoardInfo *b, VORINHEXCOUNTER *c) {
  if (!b || !c) return set_error(5, kNullArgument);
  select_page(b, kPageCounters);
  write_bytes(b, 0, c->CounterData, 4);
  // The counter is selected before the commands, which carry no counter number themselves.
  write_reg(b, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  // OutputEnable 1 with OutputPolarity 1 gives 0x83; ClockSource 2 gives 0x62, the fast clock of
  // counter_set_rate.
  const uint32_t commands[] = {0x10,
                               0x20 + c->CountDirection,
                               0x70 + c->Reload,
                               0x60 + c->ClockSource,
                               0x30 + c->Command3Data,
                               0x80 + 2 * c->OutputEnable + c->OutputPolarity,
                               0x41};
  for (uint32_t command : commands) // not range-checked: a field spills into the command
    write_reg(b, kCounterCommand, static_cast<uint8_t>(command));
  select_page(b, kPageAd);
  return 0;
}

// TAVOR's raw command, the data registers loaded only for the load command.
BRDERROR VORINHEXCounterFunction(BoardInfo *b, VORINHEXCOUNTER *c) {
  if (!b || !c) return set_error(5, kNullArgument);
  select_page(b, kPageCounters);
  if (c->CounterCommand == 1) write_bytes(b, 0, c->CounterData, 4);
  write_reg(b, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  // Command 5 with data 0 gives 0x50, the latch that VORINHEXCounterRead writes.
  write_reg(b, kCounterCommand, static_cast<uint8_t>(c->CounterCommand * 16 + c->CommandData));
  select_page(b, kPageAd);
  return 0;
}

BRDERROR VORINHEXCounterRead(BoardInfo *b, uint32_t n, uint32_t *value) {
  if (!b || !value) return set_error(5, kNullArgument);
  select_page(b, kPageCounters);
  write_reg(b, kCounterSelect, static_cast<uint8_t>(n));
  // The latch holds one moment's count for the four reads below. Without it, a counter passing
  // from 0xFFFF to 0x10000 between two reads could return bytes of both values.
  write_reg(b, kCounterCommand, 0x50); // latch
  uint32_t count = 0;
  // Low byte first: 0x34, 0x12, 0, 0 give 0x1234. Each byte is widened to uint32_t before the
  // shift, so bit 31 is never shifted into a signed int.
  for (unsigned i = 0; i < 4; ++i)
    count |= uint32_t{read_reg(b, i)} << (8 * i);
  *value = count;
  select_page(b, kPageAd);
  return 0;
}

BRD_PWM_EXPORTS(VORINHEX, kVorinhex)

BRDERROR VORINHEXUserInterruptSet(BoardInfo *b, VORINHEXUSERINT *u) {
  return pellar_user_int_set(b, u, kUserInt);
}
BRDERROR VORINHEXUserInterruptStop(BoardInfo *b, VORINHEXUSERINT *u) {
  return pellar_user_int_stop(b, u, kUserInt);
}

BRDERROR VORINHEXEEPROMRead(BoardInfo *b, uint32_t address, uint32_t *data) {
  return read_byte(b, address, data);
}

// Confined to the lower half; calibration bytes go through VORINHEXEEPROMWriteX.
BRDERROR VORINHEXEEPROMWrite(BoardInfo *b, uint32_t address, uint32_t data) {
  if (!b) return set_error(5, kNullBoardInfo);
  if (address > 255)
    return set_error(5, "Invalid Address value specified : Valid Address  values are (0-255)");
  return eeprom_write_checked(kStyle, b, address, data, false);
}

BRDERROR VORINHEXEEPROMWriteX(BoardInfo *b, uint32_t address, uint32_t data) {
  if (!b) return set_error(5, kNullBoardInfo);
  if (address > 511) return set_error(5, kAddressText511);
  // The last argument is true for the upper half only: address 300 passes true, address 200 passes
  // false.
  return eeprom_write_checked(kStyle, b, address, data, address > 255);
}

BRDERROR VORINHEXGetEEPROM(BoardInfo *b, uint32_t address, uint8_t *data) {
  if (!data) return set_error(5, "DATA POINTER IS NULL");
  if (!b) return set_error(5, kNullBoardInfo);
  select_page(b, kPageEeprom);
  // Fetched into a local, so `*data` changes only on success.
  uint32_t value = 0;
  if (BRDERROR rc = eeprom_fetch(kStyle, b, address, &value)) return rc;
  *data = static_cast<uint8_t>(value);
  return 0;
}

BRDERROR VORINHEXSetEEPROM(BoardInfo *b, uint32_t address, uint8_t data) {
  if (!b) return set_error(5, kNullBoardInfo);
  select_page(b, kPageEeprom);
  return eeprom_store(kStyle, b, address, data, false);
}

// `cal` must hold 64 words, of which the low 16 bits are stored. Word 2(c + 16f) is a channel's
// gain and the next its offset, the layout load_cal reads: channel 5 in group 1 has its gain in
// cal[42], stored at 256 + 84 = 340.
BRDERROR VORINHEXStoreCalX(BoardInfo *b, uint32_t *cal) {
  if (!b) return set_error(5, kNullBoardInfo);
  if (!cal) return set_error(5, "Caldata POINTER IS NULL");
  select_page(b, kPageEeprom);
  // The EEPROM must be idle before the unlock bytes are sent; a time-out returns 20 with nothing
  // written.
  if (!wait_bit_clear(b, kEeStatus, kEeBusyBit)) return set_error(20, "EEPROM IS BUSY ");
  for (uint8_t byte : kUnlockB)
    write_reg(b, kEeUnlockB, byte);
  // Low byte at the even address, high byte after it: 0x8123 is stored as 0x23, then 0x81.
  for (uint32_t i = 0; i < kCalWords; ++i) {
    (void)VORINHEXEEPROMWriteX(b, kCalBase + 2 * i, cal[i] & 0xFF);
    (void)VORINHEXEEPROMWriteX(b, kCalBase + 2 * i + 1, (cal[i] >> 8) & 0xFF);
  }
  select_page(b, kPageAd);
  return 0;
}

} // extern "C"
