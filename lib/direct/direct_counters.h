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

/// The PWM operations reach page 3 of a paged model, or the flat models' block at
/// timer_base; the model's texts, output hook and stop-all rule apply.
BRDERROR pwm_config(const Model &model, BoardInfo *board, TAVORpwm *p);
BRDERROR pwm_start(BoardInfo *board, uint32_t pwm, const Model &model = kTavor);
BRDERROR pwm_stop(BoardInfo *board, uint32_t pwm, const Model &model = kTavor);
BRDERROR pwm_reset(BoardInfo *board, uint32_t pwm, const Model &model = kTavor);
BRDERROR pwm_command(const Model &model, BoardInfo *board, TAVORpwm *p);

/// The divisor of a rate on the 50 MHz clock (5 Hz and faster) or the 1 MHz one; false
/// for a rate without one (0, negative, not a number, a divisor beyond 32 bits).
bool divisor_of(float rate, uint32_t *divisor);
/// Writes `count` bytes of `value`, least significant first, from register `first`.
void write_bytes(const BoardInfo *board, unsigned first, uint32_t value, int count);
/// The failure text of a rate without a divisor.
extern const char *const kRateText;

} // namespace brd::direct
