// am9513.cpp - the AM9513 counter operations of the MERLO and NAVILAB boards: register
// commands, multi-counter commands, the measurements and the PWM generator. Every check
// of an operation comes before its first register write.
#include "am9513.h"

#include "board_regs.h"
#include "core/api_records.h"
#include "core/errors.h"
#include "dio_ports.h"
#include "hw/ports.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brd::am9513 {
namespace {

static_assert(sizeof(BRDMERLOMASTERMODE) == 6);
static_assert(offsetof(BRDMERLOCOUNTERMODE, Output) == 9);
static_assert(offsetof(BRDMERLOSPECIALFUNCTION, AlarmValue) == 2);
static_assert(sizeof(BRDMERLOPWM) == 19);

// Chip commands.
constexpr uint8_t kMasterReset = 0xFF;
constexpr uint8_t kLoadAll = 0x5F; // load counters 1-5 from their load registers
constexpr uint8_t kPointMasterMode = 0x17;
constexpr uint8_t kPointAlarm1 = 0x07, kPointAlarm2 = 0x0F;
constexpr uint8_t kLoadOffset = 0x08, kHoldOffset = 0x10; // + counter: its load, hold register
constexpr uint8_t kClearOutput = 0xE0, kSetOutput = 0xE8, kStep = 0xF0; // + counter
constexpr uint8_t kArm = 1, kLoadAndArm = 3, kDisarm = 6;               // multi-counter actions
constexpr uint8_t kMaxAction = 6;

// The internal frequencies F1-F5, source codes 11-15.
constexpr uint8_t kSourceF1 = 11;
constexpr uint32_t kF[5] = {4000000, 400000, 40000, 4000, 400};

constexpr const char *kBadCounter = "INVALID COUNTER, MUST BE 1-10";
constexpr const char *kTimedOut = "OPERATION TIMED OUT";

/// Where one of the counters 1-10 is: its chip's ports and its number on the chip.
struct Place {
  unsigned data, command;
  uint8_t local; // 1-5
  uint8_t mask;  // its bit in a multi-counter command
};

bool valid_counter(uint8_t counter) {
  return counter >= 1 && counter <= 10;
}

Place place_of(uint8_t counter) {
  const bool chip2 = counter > 5;
  const auto local = static_cast<uint8_t>(chip2 ? counter - 5 : counter);
  return {chip2 ? kData2 : kData1, chip2 ? kCommand2 : kCommand1, local,
          static_cast<uint8_t>(1u << (local - 1))};
}

// A command to the chip, then a 16-bit register: low byte, then high byte.
void write_word(const BoardInfo *board, unsigned data, unsigned command, uint8_t pointer,
                uint16_t value) {
  write_reg(board, command, pointer);
  write_reg(board, data, static_cast<uint8_t>(value));
  write_reg(board, data, static_cast<uint8_t>(value >> 8));
}

uint16_t read_word(const BoardInfo *board, unsigned data) {
  const uint8_t low = read_reg(board, data);
  const uint8_t high = read_reg(board, data);
  return static_cast<uint16_t>(high << 8 | low);
}

void write_register(const BoardInfo *board, uint8_t counter, uint8_t offset, uint16_t value) {
  const Place p = place_of(counter);
  write_word(board, p.data, p.command, static_cast<uint8_t>(p.local + offset), value);
}

void multi(const BoardInfo *board, const Place &p, uint8_t action) {
  write_reg(board, p.command, static_cast<uint8_t>(action * 32 + p.mask));
}

BRDERROR register_command(BoardInfo *board, const Am9513RegisterRecord *r, uint8_t offset) {
  if (!valid_counter(r->Counter)) return set_error(5, kBadCounter);
  write_register(board, r->Counter, offset, r->Value);
  return 0;
}

// The PWM's output modes: a steady level or the toggling output of the generator.
enum class PwmMode : uint8_t { Low, High, Modulated };

// Output field of the counter mode for each PWM mode. A counter that is never armed
// makes no terminal count: an active-low TC pulse output rests high.
constexpr uint8_t kPwmOutput[] = {0, 5, 2};
constexpr uint16_t kPwmReloadBoth = 0x40, kPwmRepeat = 0x20;

} // namespace

void reset_chips(BoardInfo *board) {
  for (unsigned port : {kCommand1, kCommand2})
    for (uint8_t command : {kMasterReset, kLoadAll, uint8_t{5 + kHoldOffset}})
      write_reg(board, port, command);
}

void set_int_enable(const BoardInfo *board, bool on) {
  write_reg(board, kCommand2, kSelectAux);
  write_reg(board, kIntEnable, on ? 1 : 0);
}

BRDERROR reset(BoardInfo *board) {
  reset_chips(board);
  return 0;
}

BRDERROR set_master_mode(BoardInfo *board, void *record) {
  const auto *r = static_cast<const BRDMERLOMASTERMODE *>(record);
  if (r->Group != 1 && r->Group != 2) return set_error(5, "GROUP MUST BE EITHER 1 OR 2");
  if (r->FoutDivider == 0 || r->FoutDivider > 16) return set_error(5, "FOUT DIVIDER MUST BE 1-16");
  if (r->FoutSource > 15) return set_error(5, "FOUT SOURCE MUST BE 0-15");
  if (r->TodMode > 3) return set_error(5, "TOD MODE MUST BE 0-3");
  const unsigned divider = r->FoutDivider == 16 ? 0 : r->FoutDivider;
  const auto value =
      static_cast<uint16_t>(0xC000 + divider * 256 + r->FoutSource * 16 + (r->Compare2 ? 8 : 0) +
                            (r->Compare1 ? 4 : 0) + r->TodMode);
  const bool chip2 = r->Group == 2;
  write_word(board, chip2 ? kData2 : kData1, chip2 ? kCommand2 : kCommand1, kPointMasterMode,
             value);
  return 0;
}

BRDERROR set_counter_mode(BoardInfo *board, void *record) {
  const auto *r = static_cast<const BRDMERLOCOUNTERMODE *>(record);
  if (!valid_counter(r->Counter)) return set_error(5, kBadCounter);
  if (r->Gating > 8) return set_error(5, "INVALID GATING OPTION, MUST BE 0-8");
  if (r->Source > 15) return set_error(5, "INVALID SOURCE, MUST BE 0-15");
  if (r->Output > 5) return set_error(5, "INVALID OUTPUT, MUST BE 0-5");
  const uint8_t flags[] = {r->SpecialGate, r->ReloadSource, r->Repeat, r->Bcd, r->CountUp};
  uint32_t value = r->Gating * 8192u + (r->GateEdge ? 4096u : 0) + r->Source * 256u + r->Output;
  for (int i = 0; i < 5; ++i)
    if (flags[i]) value += 0x80u >> i;
  // Kept to 16 bits: a gating of 8 falls outside and leaves the gating field 0.
  const Place p = place_of(r->Counter);
  write_word(board, p.data, p.command, p.local, static_cast<uint16_t>(value));
  return 0;
}

BRDERROR counter_control(BoardInfo *board, const Am9513ControlRecord *record) {
  const BRDMERLOMULTICTRL &m = *record->Control;
  if (m.Group1Action == 0 && m.Group2Action == 0) return 0;
  if (m.Group1Action > kMaxAction || m.Group2Action > kMaxAction)
    return set_error(5, "INVALID COUNTER ACTION");
  if (m.Group1Action && m.Group1Mask > 31)
    return set_error(5, "INVALID COUNTER SELECTION FOR GROUP 1");
  if (m.Group2Action && m.Group2Mask > 31)
    return set_error(5, "INVALID COUNTER SELECTION FOR GROUP 2");
  if (m.Group1Action)
    write_reg(board, kCommand1, static_cast<uint8_t>(m.Group1Action * 32 + m.Group1Mask));
  if (m.Group2Action)
    write_reg(board, kCommand2, static_cast<uint8_t>(m.Group2Action * 32 + m.Group2Mask));
  if (record->Status) {
    record->Status[0] = read_reg(board, kCommand1);
    record->Status[1] = read_reg(board, kCommand2);
  }
  return 0;
}

BRDERROR set_load(BoardInfo *board, const Am9513RegisterRecord *record) {
  return register_command(board, record, kLoadOffset);
}

BRDERROR set_hold(BoardInfo *board, const Am9513RegisterRecord *record) {
  return register_command(board, record, kHoldOffset);
}

BRDERROR read_hold(BoardInfo *board, Am9513RegisterRecord *record) {
  if (!valid_counter(record->Counter)) return set_error(5, kBadCounter);
  const Place p = place_of(record->Counter);
  write_reg(board, p.command, static_cast<uint8_t>(p.local + kHoldOffset));
  record->Value = read_word(board, p.data);
  return 0;
}

BRDERROR special_function(BoardInfo *board, void *record) {
  const auto *r = static_cast<const BRDMERLOSPECIALFUNCTION *>(record);
  if (!valid_counter(r->Counter)) return set_error(5, kBadCounter);
  if (r->Action > 3) return set_error(5, "INVALID ACTION");
  const Place p = place_of(r->Counter);
  if (r->Action < 3) {
    static constexpr uint8_t kCommand[] = {kClearOutput, kSetOutput, kStep};
    write_reg(board, p.command, static_cast<uint8_t>(kCommand[r->Action] + p.local));
    return 0;
  }
  if (p.local > 2) return set_error(5, "INVALID COUNTER.  CAN ONLY SET ALARM ON 1,2,6 OR 7");
  write_word(board, p.data, p.command, p.local == 1 ? kPointAlarm1 : kPointAlarm2, r->AlarmValue);
  return 0;
}

// Counter 4 counts 4000 periods of F(g+1) while its toggled output, high from the start,
// gates counter 5 counting the input; the count is saved when the output falls.
BRDERROR measure_frequency(BoardInfo *board, Am9513FrequencyRecord *record) {
  const uint8_t g = record->GateInterval, s = record->InputSource;
  if (g > 4) return set_error(5, "INVALID INTERVAL, MUST BE 0-4");
  if (s == 0 || s > 9) return set_error(5, "INVALID SOURCE, MUST BE 1-9");
  write_word(board, kData1, kCommand1, 4, static_cast<uint16_t>((g + kSourceF1) << 8 | 0x02));
  write_word(board, kData1, kCommand1, 5, static_cast<uint16_t>((s + 0x80) << 8 | 0x0A));
  write_word(board, kData1, kCommand1, 4 + kLoadOffset, 4000);
  write_word(board, kData1, kCommand1, 5 + kLoadOffset, 0);
  for (uint8_t command : {uint8_t{kSetOutput + 4}, uint8_t{kClearOutput + 5}, uint8_t{0x78}})
    write_reg(board, kCommand1, command); // output 4 high, output 5 low, load and arm 4, 5
  constexpr uint8_t kOut4 = 4;
  constexpr uint32_t kWaitMs = 15000;
  if (!wait_reg_bit(board, kCommand1, kOut4, 1, kWaitMs) ||
      !wait_reg_bit(board, kCommand1, kOut4, 0, kWaitMs))
    return set_error(20, kTimedOut);
  write_reg(board, kCommand1, 0x98); // disarm and save 4, 5
  write_reg(board, kCommand1, 5 + kHoldOffset);
  const uint16_t count = read_word(board, kData1);
  // A count that ran over has reloaded and toggled counter 5's output, cleared above.
  constexpr uint8_t kOut5 = 0x20;
  if (count >= 65535 || (read_reg(board, kCommand1) & kOut5))
    return set_error(11, "MEASURE FREQUENCY RESULTED IN COUNTER OVERFLOW");
  record->Result = static_cast<float>(count * static_cast<double>(kF[g]) / 4000.0);
  return 0;
}

// Counter 5 counts F(t+1) from one rising edge of its gate to the next, which saves the
// count into its hold register; a count that runs over toggles its output.
BRDERROR measure_period(BoardInfo *board, Am9513PeriodRecord *record) {
  const uint8_t t = record->TimeBase;
  if (t > 4) return set_error(5, "INVALID FREQUENCY, MUST BE 0-4");
  write_reg(board, kCommand1, kDisarm * 32 + 0x10);
  write_word(board, kData1, kCommand1, 5 + kLoadOffset, 0);
  write_reg(board, kCommand1, 0x50); // load counter 5
  write_word(board, kData1, kCommand1, 5,
             static_cast<uint16_t>((t + kSourceF1 + 0xC0) << 8 | 0x8A));
  write_word(board, kData1, kCommand1, 5 + kLoadOffset, 0);
  write_word(board, kData1, kCommand1, 5 + kHoldOffset, 0);
  write_reg(board, kCommand1, kClearOutput + 5);
  write_reg(board, kCommand1, kArm * 32 + 0x10);
  constexpr uint8_t kOut5 = 0x20; // the count ran over
  const uint32_t limit_ms = t == 4 ? 13000 : 3000;
  const uint32_t start = TimeMs(nullptr);
  for (;;) {
    if (read_reg(board, kCommand1) & kOut5)
      return set_error(11, "AM9513A COUNTER FUNCTION OVERFLOWED OR BUFFER OVERFLOW");
    write_reg(board, kCommand1, 5 + kHoldOffset);
    if (read_word(board, kData1) != 0) break;
    // Only while nothing was saved: a count that came in is not thrown away.
    if (TimeMs(nullptr) - start > limit_ms) return set_error(20, kTimedOut);
  }
  write_reg(board, kCommand1, 5 + kHoldOffset);
  const uint16_t count = read_word(board, kData1);
  record->Result = static_cast<float>(count / static_cast<double>(kF[t]));
  return 0;
}

BRDERROR pulse_width_modulation(BoardInfo *board, BRDMERLOPWM *pwm) {
  if (!valid_counter(pwm->Counter)) return set_error(5, kBadCounter);
  const float freq = pwm->OutputFreq, duty = pwm->DutyCycle;
  if (!(freq <= 4000000.0f && freq >= 0.01f)) // also refuses a NaN
    return set_error(5, "INVALID OUTPUT FREQUENCY, MUST BE 0.01Hz - 4MHz");
  const double whole = std::trunc(freq);
  int f = 0;
  while (f < 5 && !(kF[f] < whole * 65535.0))
    ++f;
  if (f == 5) return set_error(5, "DESIRED OUTPUT FREQUENCY IS TOO LOW");
  if (std::isnan(duty)) return set_error(5, "INVALID DUTY CYCLE");
  const PwmMode mode = duty >= 100 ? PwmMode::High : duty <= 0 ? PwmMode::Low : PwmMode::Modulated;
  // P < 65535 by the choice of clock; a duty cycle outside 0-100 counts as its bound.
  const double period = kF[f] / static_cast<double>(freq);
  const double d = std::clamp(static_cast<double>(duty), 0.0, 100.0);
  auto high = static_cast<uint16_t>(std::trunc(period * d / 100));
  auto low = static_cast<uint16_t>(std::trunc(period * (100 - d) / 100));
  if (mode == PwmMode::Modulated) { // a count of 0 would run the full 65536
    high = std::max<uint16_t>(high, 1);
    low = std::max<uint16_t>(low, 1);
  }
  pwm->HighCount = high;
  pwm->LowCount = low;
  const uint8_t counter = pwm->Counter;
  if (pwm->Init == 0 && mode == PwmMode::Modulated && pwm->Static == 0) {
    write_register(board, counter, kLoadOffset, low);
    write_register(board, counter, kHoldOffset, high);
  } else {
    const Place p = place_of(counter);
    multi(board, p, kDisarm);
    write_reg(board, p.command, static_cast<uint8_t>(kClearOutput + p.local));
    const uint16_t cm = static_cast<uint16_t>((kSourceF1 + f) << 8) |
                        (mode == PwmMode::Modulated ? kPwmReloadBoth : 0) | kPwmRepeat |
                        kPwmOutput[static_cast<int>(mode)];
    write_word(board, p.data, p.command, p.local, cm);
    write_register(board, counter, kHoldOffset, high);
    write_register(board, counter, kLoadOffset, low);
    if (mode == PwmMode::Modulated) multi(board, p, kLoadAndArm);
    pwm->Static = 0;
  }
  pwm->ClockUsed = kF[f];
  pwm->Init = 0;
  if (mode != PwmMode::Modulated) pwm->Static = 1;
  return 0;
}

BRDERROR pwm_function(BoardInfo *board, const BRDPWM *pwm) {
  BRDMERLOPWM m{};
  m.Init = 1;
  m.Counter = pwm->PwmNum;
  // A frequency beyond any float is refused as any frequency above 4 MHz (a NaN stays).
  m.OutputFreq = static_cast<float>(std::clamp(pwm->OutputFreq, -1e9, 1e9));
  m.DutyCycle = pwm->DutyCycle;
  m.Static = 0;
  return pulse_width_modulation(board, &m);
}

// --- the digital I/O byte --------------------------------------------------------------

namespace {

uint8_t read_dio(const BoardInfo *board) {
  write_reg(board, kCommand1, kSelectAux);
  return read_reg(board, kDio);
}

void write_dio(BoardInfo *board, uint8_t value) {
  write_reg(board, kCommand1, kSelectAux);
  write_reg(board, kDio, value);
  board->DioShadow[0] = value;
}

} // namespace

BRDERROR dio_input_byte(BoardInfo *board, BRDDIOPARAMS *dio) {
  dio->Value = read_dio(board);
  return 0;
}

BRDERROR dio_output_byte(BoardInfo *board, const BRDDIOPARAMS *dio) {
  write_dio(board, dio->Value);
  return 0;
}

BRDERROR dio_input_bit(BoardInfo *board, BRDDIOPARAMS *dio) {
  dio->Value = dio::bit_of(read_dio(board), dio->Bit);
  return 0;
}

BRDERROR dio_output_bit(BoardInfo *board, const BRDDIOPARAMS *dio) {
  write_dio(board, dio::with_bit(board->DioShadow[0], dio->Bit, dio->Value != 0));
  return 0;
}

} // namespace brd::am9513
