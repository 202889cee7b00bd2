// api_pwm.cpp - the PWM exports; boards that program their PWM circuit themselves do
// so through their descriptors.
#include "api_common.h"
#include "boards/board_list.h"
#include "core/api_records.h"

#include <cstdint>

using namespace brd;
using namespace brd::api;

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
  return send_record<BRDCMD_PWMCOMMAND>(handle, record);
}

// Boards whose descriptors program the PWM circuit themselves are done without the
// board lock. The null record is refused for every type with the text of those boards.
BRDERROR brdPWMFunction(uint32_t handle, BRDPWM *pwm) {
  BoardInfo *board = board_of(handle);
  if (!board) return set_error(5, "UNABLE TO RETRIEVE BOARD INFORMATION!");
  if (!pwm) return set_error(5, "PWM STRUCT POINTER IS NULL");
  if (DirectPwm program = descriptor_of(board).pwm) return program(*board, pwm);
  return send<BRDCMD_PWMFUNCTION>(handle, pwm);
}

BRDERROR brdPWMFnc(uint32_t handle, BRDPWM *pwm) {
  if (!pwm) return set_error(5, "POINTER TO BRDPWM IS NULL!");
  brdPWMFunction(handle, pwm); // a failure stays recorded as the last error
  return 0;
}

} // extern "C"
