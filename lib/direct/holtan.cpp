// holtan.cpp - the HOLTAN PCI board's direct API but its A/D converter: initialisation,
// LED and configuration, 21 digital lines, the four D/A outputs, the waveform generator
// (the paged boards' operations on its flat registers), counters and PWM generators
// (the flat boards' sequences).
#include "holtan.h"

#include "direct_counters.h"
#include "direct_dio.h"
#include "direct_exports.h"
#include "direct_init.h"
#include "direct_pci_init.h"
#include "direct_user_int.h"
#include "flat_board.h"

#include "core/registry.h"
#include "hw/ports.h"

#include <cstdio>
#include <cstring>

namespace brd::direct::holtan {
namespace {

constexpr uint8_t kDataRegs[] = {32, 33, 34};
constexpr uint8_t kDirectionRegs[] = {40, 41, 42};
constexpr const char *kPortText = "INVALID PORT SPECIFIED.  VALID VALUES: 0 - A, 1 - B, 2 - C";
constexpr uint32_t kLines = 21;
constexpr const char *kDaMissing = "D/A chip is not present in this board";
constexpr const char *kAdMissing = "A/D chip is not present in this board";
constexpr uint8_t kIdentity = 12;
constexpr uint8_t kDaBusyBit = 7;
constexpr uint8_t kDaUpdateAll = 0x40;

// One record for the whole process, filled by HOLTANInitBoard. With several boards, the last one
// to pass its identity check decides what check_ad and check_da report for all of them.
Presence g_presence;

// Source 0 calls back on the A/D operation; 2 and 3 are types 0x400 and 0x800 (bits 2
// and 3 of register 112); 4 the digital line of register 114 (bit 4, type 4).
constexpr UserSource kSources[] = {{1, 0, 0}, {0, 0, 0}, {0x400, 2, 0}, {0x800, 3, 0}, {4, 4, 1}};

// Serves as both interrupt hooks of the board and reports success without touching a register.
BRDERROR no_interrupt_work(BoardInfo *, uint32_t) {
  return 0;
}

// The clock hook of the waveform generator: wave_config passes Clock - 1, so Clock 2 sets the rate
// of counter 1. The zeroed record leaves OutputEnable at 0, so the Output step writes 0x80 and no
// pulse width follows.
BRDERROR wave_clock(BoardInfo *b, uint32_t counter, float rate) {
  HOLTANCOUNTER c{};
  c.CounterNumber = counter;
  c.Rate = rate;
  return counter_set_rate(b, &c);
}

// A D/A busy wait: a time-out is 2, the wait's own error recorded.
BRDERROR wait_da(const BoardInfo *b) {
  if (!wait_bit_clear(b, kDaStatus, kDaBusyBit)) {
    set_error(20, "OPERATION TIMED OUT");
    return 2;
  }
  return 0;
}

// Both data bytes are in place before the command that uses them: 0x1234 goes out as 0x34, then
// 0x12. Bits above 15 are dropped. It does not wait, so a caller that needs an idle converter
// calls wait_da first.
void send(const BoardInfo *b, uint32_t data, uint8_t command) {
  write_reg(b, kDaData, static_cast<uint8_t>(data));
  write_reg(b, kDaData + 1, static_cast<uint8_t>(data >> 8));
  write_reg(b, kDaCommand, command);
}

// Waits before sending because an earlier command may still be running, and again afterwards so
// that success means this one has finished. The command has one bit per channel, 0x14 for channel
// 2, so `ch` must be 0-3: channel 4 would change the command part.
BRDERROR convert(BoardInfo *b, uint32_t ch, uint32_t code) {
  if (BRDERROR rc = wait_da(b)) return rc;
  send(b, code, static_cast<uint8_t>(0x10 + (1u << ch)));
  return wait_da(b);
}

// The mode is read back from the register that HOLTANDASetSettings writes, not remembered. With
// bit 0 clear there is nothing to update and the result is 0.
BRDERROR update_if_simultaneous(BoardInfo *b) {
  if (!(read_reg(b, kDaSim) & 1)) return 0;
  if (BRDERROR rc = wait_da(b)) return rc;
  write_reg(b, kDaStatus, kDaUpdateAll);
  return 0;
}

// The values are matched by position, so their order must follow the fields of CounterArgs;
// swapping two integers would still compile. The result is a copy, so changes made by the counter
// code do not reach the caller's record.
flat::CounterArgs args_of(const HOLTANCOUNTER *c) {
  return {c->CounterNumber,  c->CounterData,    c->ClockSource, c->OutputEnable,
          c->OutputPolarity, c->CountDirection, c->Reload,      c->CounterCommand,
          c->CommandData,    c->PulseWidth,     c->Rate};
}

} // namespace

std::atomic<int32_t> g_channels{0};
// Shared by all HOLTAN boards of the process through kUserInt.
std::atomic<bool> g_active{false};

// Unlike NAVIMAX and ZANDER, this board lists its interrupt sources in the Model row, and its
// presence record is what require_ad and require_da consult.
const Model kModel{.name = "HOLTAN",
                   .presence = &g_presence,
                   .dio_ports = 3,
                   .ad_shift = 0,
                   .da_shift = 0,
                   .base_text = nullptr,
                   .pwm_config_null_text = "POINTER TO HOLTANPWM OPTIONS IS NULL",
                   .pwm_command_null_text = "POINTER TO HOLTANpwm IS NULL",
                   .dio_config_port_text = kPortText,
                   .dio_bit_port_text = kPortText,
                   .port0_whole = false,
                   .user_sources = kSources,
                   .flat = true,
                   .timer_base = flat::kTimerBase,
                   .dio_data_regs = kDataRegs,
                   .dio_dir_regs = kDirectionRegs,
                   .dio_dir_masks = nullptr,
                   .dio_port_text = kPortText,
                   .pwm_null_board_text = nullptr,
                   .pwm_stop_all = true,
                   .pwm_output_hook = nullptr,
                   .pwm_stop_text = "VALID PWM NO : 0-3 or 0xFF to stop All PWMs"};

// BitSelect chooses one of the 21 digital lines, hence the limit of 20.
const TavorUserInt kUserInt{.model = kModel,
                            .max_bit_select = 20,
                            .bit_select_text =
                                "Invalid BitSelect value specified !.The valid values are (0 -20)",
                            .service_code = 0x71,
                            .active = &g_active};

// The row is built on the first call, and later calls return the same object. The buffer holds
// 1024 entries, so 256 frames of 4 just fit while 257 frames (1028 entries) are refused. A
// configuration accepts frames of up to 16, a load only up to 4.
const AnalogModel &analog() {
  static const AnalogModel m{
      .model = &kModel,
      .pellar = false,
      .da_channels = 4,
      .max_config_frame = 16,
      .ad_missing = kAdMissing,
      .ad_missing_cfg = kAdMissing,
      .wave_checks_presence = true,
      .wave_depth = 1024,
      .max_load_frame = 4,
      .frames_text = "Invalid Frames value specified !.The valid values are (1-1024)",
      .product_text = "Invalid Frames and FrameSize value specified !.Frames x FrameSize must "
                      "be less than or equal to 1024",
      .address_text = "Invalid Address value specified !.The valid values are (1-1024)",
      .wave_channels = 4,
      .wave_missing = kDaMissing,
      .wave_clock = wave_clock};
  return m;
}

// Presence is tested before the pointer, so a null board reports the missing chip if no A/D
// converter was found.
BRDERROR check_ad(const BoardInfo *b) {
  if (BRDERROR rc = require_ad(kModel, kAdMissing)) return rc;
  if (!b) return set_error(5, kNullArgument);
  return 0;
}

// Same order as check_ad: a missing D/A converter is reported before a null board.
BRDERROR check_da(const BoardInfo *b) {
  if (BRDERROR rc = require_da(kModel, kDaMissing)) return rc;
  if (!b) return set_error(5, kNullArgument);
  return 0;
}

BRDERROR counter_set_rate(BoardInfo *b, HOLTANCOUNTER *c) {
  // Tested here because args_of reads the record; a null board is caught later by counter_run.
  if (!c) return set_error(5, kNullArgument);
  flat::CounterArgs args = args_of(c);
  return flat::counter_run(flat::kHoltanBoard, flat::kHoltanBoard.set_rate, b, &args);
}

// Selects the counter first, since the command register acts on the selected one. Command 7 with
// data 1 writes 0x71; data above 15 would change the command, and nothing is checked here.
void counter_command(BoardInfo *b, uint32_t counter, uint8_t command, uint8_t data) {
  write_reg(b, flat::kCounterSelect, static_cast<uint8_t>(counter));
  write_reg(b, flat::kCounterCommand, static_cast<uint8_t>(command * 16 + data));
}

} // namespace brd::direct::holtan

namespace brd::direct::flat {
namespace {

// The reset comes first, then clock and divisor, and 0x10 loads the divisor. With OutputEnable 1,
// polarity 0 and pulse width 3 the output steps write 0x82 and 0x93; with OutputEnable 0 they
// write only 0x80.
constexpr Step kHoltanSetRate[] = {{Op::Select},    {Op::Cmd, 0xF0}, {Op::RateSource},
                                   {Op::Divisor},   {Op::Cmd, 0x10}, {Op::Cmd, 0x20},
                                   {Op::Cmd, 0x30}, {Op::Cmd, 0x71}, {Op::Output},
                                   {Op::PulseOne},  {Op::Cmd, 0x41}, {Op::End}};
// CounterData is written after the reset and before 0x10 loads it. The output bytes follow only
// when counting down on source 2 or 3 with OutputEnable 1.
constexpr Step kHoltanConfig[] = {{Op::Select},    {Op::Cmd, 0xF0}, {Op::Data},
                                  {Op::Cmd, 0x10}, {Op::Direction}, {Op::Source},
                                  {Op::Cmd, 0x30}, {Op::Reload},    {Op::OutputOwn},
                                  {Op::Cmd, 0x41}, {Op::End}};

} // namespace

// Only the counter sequences, PCI defaults and identification text are used from this row. It has
// no sources and a null active flag, so it must not be given to flat::user_int_config,
// user_int_run or user_int_cancel; the board's interrupts go through kUserInt.
const FlatBoard kHoltanBoard{.model = holtan::kModel,
                             .defaults = {0x2E91, 0x0C00},
                             .board_id = 12,
                             .id_text = "Could not perform Read operation to the Board",
                             .set_rate = kHoltanSetRate,
                             .config = kHoltanConfig,
                             .stores_commands = false,
                             .sources = nullptr,
                             .max_source = 0,
                             .active = nullptr,
                             .config_marks_active = false,
                             .mode0_all_sources = false};

} // namespace brd::direct::flat

using namespace brd;
using namespace brd::direct;
using namespace brd::direct::holtan;

extern "C" {

BRDERROR HOLTANInitBoard(BRDINITPARAMS *params) {
  if (!params) return set_error(5, kNullArgument);
  BoardInfo *b = nullptr;
  if (BRDERROR rc = pci_register_board(flat::kHoltanBoard.defaults, params, &b)) return rc;
  mark_in_use(b);
  const uint8_t id = read_reg(b, holtan::kBoardId);
  if (id != kIdentity) {
    std::printf(" Register value 0x%x is 0x%x\r\n", holtan::kBoardId, id);
    return set_error(1, flat::kHoltanBoard.id_text); // the board stays in use
  }
  // The high byte is scaled by 256: high 2 and low 5 give 0x0205.
  b->Config.FpgaRevision =
      static_cast<uint16_t>(read_reg(b, holtan::kFpgaHigh) * 256 + read_reg(b, holtan::kFpgaLow));
  for (uint8_t command : {0x40, 0x60, 0x70}) // the converter's start-up, without waits
    send(b, 0, command);
  // Each chip has its own fitted bit, bit 3 for the A/D and bit 2 for the D/A, so a register value
  // of 0x08 gives 1 for the A/D.
  const uint32_t ad = (read_reg(b, holtan::kAdFitted) >> 3) & 1,
                 da = (read_reg(b, holtan::kDaFitted) >> 2) & 1;
  // Relaxed order is enough for two independent flags that publish no other data. A missing chip
  // is only noted here; the initialisation still succeeds, and calls that need the chip fail
  // later.
  g_presence.ad.store(ad, std::memory_order_relaxed);
  g_presence.da.store(da, std::memory_order_relaxed);
  if (!ad) std::printf("A/D chip is not present \n");
  if (!da) std::printf("D/A chip is not present \n");
  b->IntEnableHook = no_interrupt_work;
  b->IntDisableHook = no_interrupt_work;
  // Only the memory copy is cleared; the output registers are not written here.
  std::memset(b->DioShadow, 0, 6);
  return 0;
}

BRDERROR HOLTANFreeBoard(BRDHANDLE handle) {
  return free_board(handle);
}

BRDERROR HOLTANLED(BoardInfo *b, uint32_t enable) {
  if (!b) return set_error(5, kNullArgument);
  if (enable > 1)
    return set_error(5, "Invalid enable value specified !. The valid values are 0 or 1");
  write_reg(b, holtan::kLed, enable ? 0 : 1); // 0 lights it
  return 0;
}

BRDERROR HOLTANConfig(BoardInfo *b, uint32_t value) {
  // The null and 0-3 checks are made by zander_config. Value 1 writes 0, 0xFC, 0xFD and, after 2
  // ms, 0xFC again.
  return flat::zander_config(b, value, holtan::kConfig);
}

// --- digital lines: line l is bit l mod 8 of port l / 8 ------------------------------

BRDERROR HOLTANDIOConfig(BoardInfo *b, uint32_t line, uint32_t dir) {
  if (!b) return set_error(5, kNullArgument);
  if (line >= kLines)
    return set_error(5, "INVALID DIO LINE NUMBER SPECIFIED.  VALID VALUES: 0 - 20");
  if (dir > 1) return set_error(5, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 1");
  update_reg(b, kDioDirection + line / 8, static_cast<uint8_t>(1u << (line % 8)), dir == 1);
  return 0;
}

BRDERROR HOLTANDIOConfigAll(BoardInfo *b, uint32_t *dirs) {
  // `dirs` must hold three entries, one byte of directions per port, and they replace the settings
  // of all lines at once.
  if (!b || !dirs) return set_error(5, kNullArgument);
  write_reg(b, kDioDirection, static_cast<uint8_t>(dirs[0]));
  write_reg(b, kDioDirection + 1, static_cast<uint8_t>(dirs[1]));
  write_reg(b, kDioDirection + 2, static_cast<uint8_t>(dirs[2] & 0x1F)); // lines 16-20
  return 0;
}

BRDERROR HOLTANDIOOutputByte(BoardInfo *b, uint32_t port, uint8_t value) {
  if (!b) return set_error(5, "BoardInfo pointer is NULL!");
  return dio_output_byte(kModel, b, port, value);
}

BRDERROR HOLTANDIOInputByte(BoardInfo *b, uint32_t port, uint8_t *value) {
  return dio_input_byte(kModel, b, port, value);
}

BRDERROR HOLTANDIOOutputBit(BoardInfo *b, uint32_t line, uint32_t value) {
  if (!b) return set_error(5, kNullArgument);
  if (line >= kLines)
    return set_error(5, "INVALID DIO LINE NUMBER SPECIFIED :VALID VALUES: 0 - 20");
  if (value > 1) return set_error(5, "INVALID Value SPECIFIED :VALID VALUES: 0 - 1");
  const uint32_t port = line / 8;
  const uint8_t mask = static_cast<uint8_t>(1u << (line % 8));
  b->DioShadow[port] =
      static_cast<uint8_t>(value ? b->DioShadow[port] | mask : b->DioShadow[port] & ~mask);
  write_reg(b, kDioData + port, b->DioShadow[port]);
  return 0;
}

BRDERROR HOLTANDIOInputBit(BoardInfo *b, uint32_t line, uint32_t *value) {
  if (!b || !value) return set_error(5, kNullArguments);
  if (line >= kLines)
    return set_error(5, "INVALID DIO LINE NUMBER SPECIFIED.  VALID VALUES: 0 - 20");
  uint8_t byte = 0;
  // Any failure of the port read is returned as 2, and `*value` is left as it was.
  if (dio_input_byte(kModel, b, line / 8, &byte)) return 2;
  *value = (byte >> (line % 8)) & 1;
  return 0;
}

// --- counters and PWM ------------------------------------------------------------------

BRDERROR HOLTANCounterSetRate(BoardInfo *b, HOLTANCOUNTER *c) {
  if (!b || !c) return set_error(5, kNullArgument);
  return counter_set_rate(b, c);
}

BRDERROR HOLTANCounterConfig(BoardInfo *b, HOLTANCOUNTER *c) {
  if (!b || !c) return set_error(5, kNullArgument);
  // The configuration has no Divisor step, so Rate is ignored; the count comes from CounterData
  // and the clock from ClockSource.
  flat::CounterArgs args = args_of(c);
  return flat::counter_run(flat::kHoltanBoard, flat::kHoltanBoard.config, b, &args);
}

// No range checks; the data registers only for the load command.
BRDERROR HOLTANCounterFunction(BoardInfo *b, HOLTANCOUNTER *c) {
  if (!b || !c) return set_error(5, kNullArgument);
  if (c->CounterCommand == 1) write_bytes(b, flat::kCounterData, c->CounterData, 4);
  write_reg(b, flat::kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  // CommandData is added without a mask, so it must stay below 16: command 2 with data 1 gives
  // 0x21, but data 0x11 would give 0x31.
  write_reg(b, flat::kCounterCommand,
            static_cast<uint8_t>(c->CounterCommand * 16 + c->CommandData));
  return 0;
}

BRDERROR HOLTANCounterReset(BoardInfo *b, uint32_t counter) {
  return flat::counter_reset(b, counter);
}

BRDERROR HOLTANCounterRead(BoardInfo *b, uint32_t counter, uint32_t *value) {
  if (!b || !value) return set_error(5, kNullArgument);
  // Only the number is needed for a read. It is not range-checked, and `*value` is written only
  // after the read succeeded.
  flat::CounterArgs args{};
  args.number = counter;
  if (BRDERROR rc = flat::counter_read(b, &args)) return rc;
  *value = args.data;
  return 0;
}

BRD_PWM_EXPORTS(HOLTAN, kModel)
BRDERROR HOLTANPWMReset(BoardInfo *b, uint32_t pwm) {
  return pwm_reset(b, pwm, kModel);
}

// --- user interrupts -------------------------------------------------------------------

BRDERROR HOLTANUserInterruptConfig(BoardInfo *b, HOLTANUSERINT *u) {
  // The row must be named, since the default argument would apply TAVOR's sources, limits and
  // active flag to this board.
  return tavor_user_int_config(b, u, kUserInt);
}
BRDERROR HOLTANUserInterruptRun(BoardInfo *b, uint32_t source, uint32_t bit_select, uint32_t edge) {
  return tavor_user_int_run(b, source, bit_select, edge, kUserInt);
}
BRDERROR HOLTANUserInterruptCancel(BoardInfo *b, uint32_t source) {
  return tavor_user_int_cancel(b, source, kUserInt);
}

// --- D/A -------------------------------------------------------------------------------

BRDERROR HOLTANDASetSettings(BoardInfo *b, uint32_t range, uint32_t sim) {
  // Both settings are validated before either register is written, so a bad `sim` does not leave a
  // new range behind.
  if (BRDERROR rc = check_da(b)) return rc;
  if (range > 1)
    return set_error(5, "Invalid Range value specified : Valid Range values are (0-1)");
  if (sim > 1) return set_error(5, "Invalid Sim value specified : Valid Range values are 0 or 1");
  write_reg(b, kDaRange, static_cast<uint8_t>(range));
  // This bit later decides whether HOLTANDAConvertScan and HOLTANDAUpdate send the common update.
  write_reg(b, kDaSim, static_cast<uint8_t>(sim));
  return 0;
}

BRDERROR HOLTANDAConvert(BoardInfo *b, uint32_t ch, uint32_t code) {
  if (BRDERROR rc = check_da(b)) return rc;
  // Keeps the channel within the four mask bits that convert builds. The common update is not sent
  // here; in simultaneous mode HOLTANDAUpdate does that.
  if (ch > 3) return set_error(5, "Invalid Channel No specified : Valid Channel values are (0-3)");
  return convert(b, ch, code);
}

BRDERROR HOLTANDAConvertScan(BoardInfo *b, uint32_t *enables, uint32_t *codes) {
  if (BRDERROR rc = check_da(b)) return rc;
  // Both arrays must have four entries, indexed by channel.
  if (!enables || !codes) return set_error(5, kNullArgument);
  // A channel takes part only if its enable is exactly 1. A time-out on one channel does not stop
  // the others and shows only as the last error, because the returned code comes from the final
  // update.
  for (uint32_t ch = 0; ch < 4; ++ch)
    if (enables[ch] == 1) (void)convert(b, ch, codes[ch]);
  return update_if_simultaneous(b);
}

BRDERROR HOLTANDAFunction(BoardInfo *b, uint32_t data, uint32_t command) {
  if (BRDERROR rc = check_da(b)) return rc;
  // Waits only before sending, so the command may still be running on return. Just the low 16 bits
  // of `data` and the low 8 of `command` are sent.
  if (BRDERROR rc = wait_da(b)) return rc;
  send(b, data, static_cast<uint8_t>(command));
  return 0;
}

BRDERROR HOLTANDAUpdate(BoardInfo *b) {
  if (BRDERROR rc = check_da(b)) return rc;
  // Succeeds without writing anything when simultaneous mode is off.
  return update_if_simultaneous(b);
}

// --- waveform ----------------------------------------------------------------------------

BRD_WAVEFORM_EXPORTS(HOLTAN, analog())

} // extern "C"
