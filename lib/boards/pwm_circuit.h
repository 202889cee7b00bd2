// pwm_circuit.h - the 50 MHz PWM circuit of the TESSIN and NAVIMAXE boards, programmed
// straight through its registers (brdPWMFunction, without the board lock).
#pragma once

#include "core/board_info.h"

namespace brd::pwm_circuit {

/// Checks the record and programs one of the four PWM outputs.
BRDERROR program(const BoardInfo &board, const BRDPWM *pwm);

} // namespace brd::pwm_circuit
