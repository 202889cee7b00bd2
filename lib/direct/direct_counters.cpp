// direct_counters.cpp - counters and PWM generators of the paged FPGA boards: command
// bytes on page 3, divisors from rates on the 50 MHz and 1 MHz clocks.
#include "direct_counters.h"

#include <cmath>

namespace brd::direct {
namespace {

// Page 3.
constexpr unsigned kCounterData = 0, kCounterSelect = 4, kCounterCommand = 5, kPwmData = 8,
                   kPwmCommand = 11;
// Counter commands (register 5 bits 7-4; the data nibble below them).
enum : uint8_t {
  kLoad = 1,
  kDirection = 2,
  kCommand3 = 3,
  kEnable = 4,
  kLatch = 5,
  kSource = 6,
  kReload = 7,
  kOutput = 8,
  kPulseWidth = 9,
  kReset = 15,
};
// PWM commands (register 11 = command x 16 + data bit x 8 + PWM number).
enum : uint8_t {
  kPwmStop = 0,
  kPwmLoad = 1,
  kPwmPolarity = 2,
  kPwmOutput = 3,
  kPwmReset = 4,
  kPwmEnable2 = 5,
  kPwmClock = 6,
  kPwmStart = 7,
};
constexpr uint32_t kResetAll = 0xFF;
constexpr uint8_t kResetAllCommand = 0x48;
constexpr uint32_t kMaxCounter = 7, kMaxPwm = 3;

// Rates from 5 Hz count the 50 MHz clock (counter source 2), slower ones 1 MHz (3).
constexpr float kFastRate = 5.0f;
constexpr double kFastHz = 50000000.0, kSlowHz = 1000000.0;
constexpr uint8_t kSourceFast = 2, kSourceSlow = 3;

} // namespace

const char *const kRateText =
    "Invalid Rate value specified !.The rate must be above 0 Hz and its divisor fit 32 bits";

// The divisor of a rate; false for a rate that has none (0, negative, not a number,
// or so slow that the divisor does not fit the counter), which would divide by zero
// or convert out of range.
bool divisor_of(float rate, uint32_t *divisor) {
  // The negated test also turns away NaN; infinity is caught separately because it would give a
  // divisor of 0.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return false;
  // 1000 Hz gives 50000000 / 1000 = 50000; 2 Hz, on the slow clock, gives 500000. Callers must
  // pick the clock with the same kFastRate test, or the divisor belongs to the wrong clock.
  double d = (rate >= kFastRate ? kFastHz : kSlowHz) / rate;
  if (d >= 4294967296.0) return false;
  *divisor = static_cast<uint32_t>(d);
  return true;
}

// Low byte first into consecutive registers. A count of 3 leaves out the top byte of the value.
void write_bytes(const BoardInfo *board, unsigned first, uint32_t value, int count) {
  for (int i = 0; i < count; ++i)
    write_reg(board, first + i, static_cast<uint8_t>(value >> (8 * i)));
}

namespace {

// Source 2 goes out as 6 * 16 + 2 = 0x62. Data must stay within 0-15, since a larger value would
// spill into the command nibble.
void counter_cmd(const BoardInfo *board, uint32_t command, uint32_t data) {
  write_reg(board, kCounterCommand, static_cast<uint8_t>(command * 16 + data));
}

// A PWM register of the model: page 3's number, moved to the flat boards' block.
unsigned pwm_reg(const Model &model, unsigned reg) {
  return model.timer_base + reg;
}

// Polarity 1 for PWM 3 is 2 * 16 + 8 + 3 = 0x2B. The fields stay apart only while the bit is 0 or
// 1 and the number below 8.
void pwm_cmd(const Model &model, const BoardInfo *board, uint32_t command, uint32_t bit,
             uint32_t n) {
  write_reg(board, pwm_reg(model, kPwmCommand), static_cast<uint8_t>(command * 16 + bit * 8 + n));
}

const char *pwm_board_text(const Model &model) {
  return model.pwm_null_board_text ? model.pwm_null_board_text : kNullArgument;
}

// The output commands that finish both configurations.
void counter_output(const BoardInfo *board, const TAVORCOUNTER &c, bool pulse_width) {
  // Enabled with polarity 0 sends 2. The counter itself is enabled last, once its output is set.
  counter_cmd(board, kOutput, c.OutputEnable * 2 + c.OutputPolarity);
  if (pulse_width) counter_cmd(board, kPulseWidth, c.PulseWidth);
  counter_cmd(board, kEnable, 1);
}

} // namespace

// Counter commands carry no counter number, so the select register is written before them. The
// data registers are filled before kLoad, which takes its value from them, and the A/D page is
// selected again at the end.
BRDERROR counter_config(BoardInfo *board, TAVORCOUNTER *c) {
  if (!board || !c) return set_error(5, kNullArgument);
  select_page(board, kPageCounters);
  write_reg(board, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  counter_cmd(board, kReset, 0);
  write_bytes(board, kCounterData, c->CounterData, 4);
  counter_cmd(board, kLoad, 0);
  counter_cmd(board, kDirection, c->CountDirection);
  counter_cmd(board, kCommand3, 0);
  counter_cmd(board, kSource, c->ClockSource);
  counter_cmd(board, kReload, c->Reload);
  // The pulse width goes out only for an enabled output on clock source 2 or 3.
  bool own_clock = c->ClockSource == kSourceFast || c->ClockSource == kSourceSlow;
  counter_output(board, *c, c->OutputEnable && own_clock);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR counter_set_rate(BoardInfo *board, TAVORCOUNTER *c) {
  if (!board || !c) return set_error(5, kNullArgument);
  uint32_t divisor = 0;
  if (!divisor_of(c->Rate, &divisor)) return set_error(5, kRateText);
  select_page(board, kPageCounters);
  write_reg(board, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  counter_cmd(board, kReset, 0);
  // Follows the same threshold as divisor_of and overwrites the caller's ClockSource.
  c->ClockSource = c->Rate >= kFastRate ? kSourceFast : kSourceSlow;
  counter_cmd(board, kSource, c->ClockSource);
  write_bytes(board, kCounterData, divisor, 4);
  counter_cmd(board, kLoad, 0);
  // Direction 0 and reload 1 are fixed here; CountDirection and Reload in the structure are
  // ignored.
  counter_cmd(board, kDirection, 0);
  counter_cmd(board, kCommand3, 0);
  counter_cmd(board, kReload, 1);
  counter_output(board, *c, c->OutputEnable != 0);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR counter_read(BoardInfo *board, TAVORCOUNTER *c) {
  if (!board || !c) return set_error(5, kNullArgument);
  select_page(board, kPageCounters);
  write_reg(board, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  // The latch comes first because the value is read a byte at a time and a running counter could
  // change between reads.
  counter_cmd(board, kLatch, 0);
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t{read_reg(board, kCounterData + i)} << (8 * i);
  c->CounterData = value;
  select_page(board, kPageAd);
  return 0;
}

// Sends one command of the caller's choice. CounterData goes into the data registers beforehand
// whatever the command, and the fields are not range-checked.
BRDERROR counter_function(BoardInfo *board, TAVORCOUNTER *c) {
  if (!board || !c) return set_error(5, kNullArgument);
  select_page(board, kPageCounters);
  write_bytes(board, kCounterData, c->CounterData, 4);
  write_reg(board, kCounterSelect, static_cast<uint8_t>(c->CounterNumber));
  counter_cmd(board, c->CounterCommand, c->CommandData);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR counter_reset(BoardInfo *board, uint32_t counter) {
  if (!board) return set_error(5, kNullArgument);
  if (counter > kMaxCounter)
    return set_error(5, "INVALID COUNTER NUMBER SPECIFIED! Valid numbers: 0-7");
  select_page(board, kPageCounters);
  write_reg(board, kCounterSelect, static_cast<uint8_t>(counter));
  counter_cmd(board, kReset, 0);
  select_page(board, kPageAd);
  return 0;
}

// Rate and duty are validated before the first register write; the generator is then stopped,
// reprogrammed and, if Run is set, started again.
BRDERROR pwm_config(const Model &model, BoardInfo *board, TAVORpwm *p) {
  if (!board) return set_error(5, pwm_board_text(model));
  if (!p) return set_error(5, model.pwm_config_null_text);
  uint32_t divisor = 0;
  if (!divisor_of(p->Rate, &divisor)) return set_error(5, kRateText);
  // The duty count is the truncated percentage of the divisor; one that does not fit
  // an integer has none.
  if (!std::isfinite(p->DutyCycle) || std::fabs(p->DutyCycle) >= 2147483648.0f)
    return set_error(5, "Invalid DutyCycle value specified !.The valid values are (0 -100)");
  uint32_t n = p->PwmNumber;
  enter_page(board, model, kPageCounters);
  pwm_cmd(model, board, kPwmStop, 1, n);
  pwm_cmd(model, board, kPwmClock, p->Rate >= kFastRate ? 0 : 1, n);
  p->Divisor = divisor;
  // Both loads go through the same three data registers, so each value is loaded before the next
  // is written: load bit 0 takes the divisor, bit 1 the duty count.
  write_bytes(board, pwm_reg(model, kPwmData), divisor, 3);
  pwm_cmd(model, board, kPwmLoad, 0, n);
  // The percentage loses its fraction before the multiplication, which is done in 64 bits because
  // the product can exceed 32. At 1000 Hz, 25.9 percent gives 50000 * 25 / 100 = 12500.
  int64_t duty = static_cast<int64_t>(p->DutyCycle) * divisor / 100;
  write_bytes(board, pwm_reg(model, kPwmData), static_cast<uint32_t>(duty), 3);
  pwm_cmd(model, board, kPwmLoad, 1, n);
  pwm_cmd(model, board, kPwmPolarity, p->Polarity ? 1 : 0, n);
  if (p->OutputEnable) {
    if (model.pwm_output_hook) model.pwm_output_hook(board, n);
    pwm_cmd(model, board, kPwmOutput, 1, n);
    pwm_cmd(model, board, kPwmEnable2, 1, n);
  } else {
    pwm_cmd(model, board, kPwmEnable2, 0, n);
    pwm_cmd(model, board, kPwmOutput, 0, n);
  }
  if (p->Run) pwm_cmd(model, board, kPwmStart, 0, n);
  leave_page(board, model);
  return 0;
}

namespace {

void pwm_write(const Model &model, BoardInfo *board, uint8_t value) {
  enter_page(board, model, kPageCounters);
  write_reg(board, pwm_reg(model, kPwmCommand), value);
  leave_page(board, model);
}

// The command arrives already shifted, with its data bit if it has one, so adding the number
// finishes the byte: start for PWM 2 is 0x70 + 2 = 0x72.
BRDERROR pwm_numbered(const Model &model, BoardInfo *board, uint32_t pwm, uint8_t command,
                      const char *range_text = "VALID PWM NO : 0-3") {
  if (!board) return set_error(5, pwm_board_text(model));
  if (pwm > kMaxPwm) return set_error(5, range_text);
  pwm_write(model, board, static_cast<uint8_t>(command + pwm));
  return 0;
}

} // namespace

BRDERROR pwm_start(BoardInfo *board, uint32_t pwm, const Model &model) {
  return pwm_numbered(model, board, pwm, kPwmStart * 16);
}

// The data bit tells the two forms apart: 0x00 stops all, while PWM 2 alone is 0x08 + 2 = 0x0A. On
// a model without pwm_stop_all, 0xFF fails the range check.
BRDERROR pwm_stop(BoardInfo *board, uint32_t pwm, const Model &model) {
  if (model.pwm_stop_all && pwm == kResetAll) {
    if (!board) return set_error(5, pwm_board_text(model));
    pwm_write(model, board, kPwmStop * 16);
    return 0;
  }
  if (model.pwm_stop_text)
    return pwm_numbered(model, board, pwm, kPwmStop * 16 + 8, model.pwm_stop_text);
  return pwm_numbered(model, board, pwm, kPwmStop * 16 + 8);
}

BRDERROR pwm_reset(BoardInfo *board, uint32_t pwm, const Model &model) {
  if (!board) return set_error(5, pwm_board_text(model));
  if (pwm > kMaxPwm && pwm != kResetAll)
    return set_error(5, "VALID PWM NO : 0-3 or 0xFF to reset All PWMs");
  // A single reset leaves the data bit clear, so PWM 3 gives 0x43, while the reset of all sets it,
  // 4 * 16 + 8 = 0x48.
  pwm_write(model, board,
            pwm == kResetAll ? kResetAllCommand : static_cast<uint8_t>(kPwmReset * 16 + pwm));
  return 0;
}

BRDERROR pwm_command(const Model &model, BoardInfo *board, TAVORpwm *p) {
  if (!board) return set_error(5, pwm_board_text(model));
  if (!p) return set_error(5, model.pwm_command_null_text);
  enter_page(board, model, kPageCounters);
  // Keeps the number out of the data bit at position 3.
  uint32_t n = p->PwmNumber & 7;
  // A load needs its value in the data registers first. It comes from Divisor in either case; bit
  // 0 of PwmCommandData chooses whether it is loaded as divisor or duty count.
  if (p->PwmCommand == kPwmLoad) {
    write_bytes(board, pwm_reg(model, kPwmData), p->Divisor, 3);
    pwm_cmd(model, board, kPwmLoad, p->PwmCommandData & 1, n);
  } else {
    pwm_cmd(model, board, p->PwmCommand, p->PwmCommandData, n);
  }
  leave_page(board, model);
  return 0;
}

} // namespace brd::direct
