// api_pwm.cpp - the PWM exports; the PWM circuits of the TESSIN and NAVIMAXE boards
// are programmed here, straight through their registers.
#include "api_common.h"
#include "core/api_records.h"
#include "hw/ports.h"

#include <cstdint>

using namespace brd;
using namespace brd::api;

namespace {

// TESSIN / NAVIMAXE PWM registers, offsets from the board's base.
constexpr uint32_t kPwmData0 = 56;   // count bits 0-7
constexpr uint32_t kPwmData1 = 57;   // count bits 8-15
constexpr uint32_t kPwmData2 = 58;   // count bits 16-23
constexpr uint32_t kPwmCommand = 59; // command byte + PWM number

constexpr double kPwmClockHz = 50000000.0;
constexpr uint32_t kPwmCountMax = 0xFFFFFF; // the count registers hold 24 bits

// Command bytes with their low three bits cleared.
constexpr uint8_t kCmdLoadPeriod = 16;
constexpr uint8_t kCmdLoadDuty = 24;
constexpr uint8_t kCmdFixed = 72; // written as is, without the PWM number
constexpr uint8_t kCmdFirst = 16;
constexpr uint8_t kCmdLast = 112;

bool programs_pwm_here(uint8_t type) {
  return type == BRD_TESSIN || type == BRD_NAVIMAXE;
}

void write_count(uint32_t base, uint32_t count) {
  PortWrite8(base + kPwmData0, static_cast<uint8_t>(count));
  PortWrite8(base + kPwmData1, static_cast<uint8_t>(count >> 8));
  PortWrite8(base + kPwmData2, static_cast<uint8_t>(count >> 16));
}

BRDERROR program_pwm(const BoardInfo &board, const BRDPWM *pwm) {
  if (!pwm) return set_error(5, "PWM STRUCT POINTER IS NULL");
  if (pwm->PwmNum >= 4) return set_error(5, "PWM NUMBER MEMBER OUT OF RANGE");
  if (pwm->Polarity > 1) return set_error(5, "PWM POLARITY MEMBER OUT OF RANGE");
  const double duty = pwm->DutyCycle;
  if (!(duty >= 0.0 && duty <= 100.0)) // NaN is out of range too
    return set_error(5, "PWM DUTY CYCLE MEMBER OUT OF RANGE");
  const double freq = pwm->OutputFreq;
  if (!(freq >= 1.0 && freq <= kPwmClockHz))
    return set_error(5, "INVALID OUTPUT FREQUENCY, MUST BE 1 - 50000000 Hz");
  const double period = kPwmClockHz / freq;
  // Below about 2.98 Hz the period count no longer fits the 24-bit registers.
  if (period > kPwmCountMax)
    return set_error(5, "INVALID OUTPUT FREQUENCY, THE PERIOD COUNT MUST FIT IN 24 BITS");
  const auto n = static_cast<uint32_t>(period);
  const auto d = static_cast<uint32_t>(static_cast<double>(n) * duty / 100.0);

  const uint8_t k = pwm->Command & 0xF8;
  if (k < kCmdFirst || k > kCmdLast) return set_error(5, "PWM COMMAND BYTE INCORRECT");

  const uint32_t base = board.Config.BaseAddress;
  const auto command = static_cast<uint8_t>(k + pwm->PwmNum);
  switch (k) {
  case kCmdLoadPeriod:
    write_count(base, n);
    break;
  case kCmdLoadDuty:
    write_count(base, d);
    break;
  default:
    break;
  }
  PortWrite8(base + kPwmCommand, k == kCmdFixed ? kCmdFixed : command);
  return 0;
}

} // namespace

extern "C" {

BRDERROR brdPWMLoad(uint32_t handle, uint8_t a, uint8_t b, uint32_t value) {
  BRDCR cr = counter_record(a, b, value);
  return send<BRDCMD_PWMLOAD>(handle, &cr);
}

// Each call builds its own record, so concurrent callers cannot mix their values.
BRDERROR brdPWMConfig(uint32_t handle, uint8_t a, uint16_t b, uint8_t c) {
  PwmConfigRecord record{a, static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8), c};
  return send<BRDCMD_PWMCONFIG>(handle, &record);
}

BRDERROR brdPWMClear(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_PWMCLEAR>(handle, value);
}

BRDERROR brdPWMCommand(uint32_t handle, void *record) {
  return send<BRDCMD_PWMCOMMAND>(handle, record);
}

// TESSIN and NAVIMAXE are programmed without the board lock.
BRDERROR brdPWMFunction(uint32_t handle, BRDPWM *pwm) {
  BoardInfo *board = board_of(handle);
  if (!board) return set_error(5, "UNABLE TO RETRIEVE BOARD INFORMATION!");
  if (!programs_pwm_here(board->Config.BoardType)) return send<BRDCMD_PWMFUNCTION>(handle, pwm);
  return program_pwm(*board, pwm);
}

BRDERROR brdPWMFnc(uint32_t handle, BRDPWM *pwm) {
  if (!pwm) return set_error(5, "POINTER TO BRDPWM IS NULL!");
  brdPWMFunction(handle, pwm); // a failure stays recorded as the last error
  return 0;
}

} // extern "C"
