// direct_counters.h - the 32-bit counters and 24-bit PWM generators of the paged FPGA
// boards (page 3), one set of operations for both models.
#pragma once

#include "direct_board.h"

namespace brd::direct {

BRDERROR counter_config(BoardInfo *board, TAVORCOUNTER *c);
BRDERROR counter_set_rate(BoardInfo *board, TAVORCOUNTER *c);
BRDERROR counter_read(BoardInfo *board, TAVORCOUNTER *c);
BRDERROR counter_function(BoardInfo *board, TAVORCOUNTER *c);
BRDERROR counter_reset(BoardInfo *board, uint32_t counter);

BRDERROR pwm_config(const Model &model, BoardInfo *board, TAVORpwm *p);
BRDERROR pwm_start(BoardInfo *board, uint32_t pwm);
BRDERROR pwm_stop(BoardInfo *board, uint32_t pwm);
BRDERROR pwm_reset(BoardInfo *board, uint32_t pwm);
BRDERROR pwm_command(const Model &model, BoardInfo *board, TAVORpwm *p);

} // namespace brd::direct
