// io_exports.cpp - the TAVOR and PELLAR exports of counters, PWM, digital I/O and user
// interrupts: each pair calls one shared operation with its model's data.
#include "direct_counters.h"
#include "direct_dio.h"
#include "direct_exports.h"
#include "direct_user_int.h"

using namespace brd::direct;

extern "C" {

// Exposes the counter, PWM, digital I/O and user interrupt operations as C functions that only
// forward their arguments and return the shared operation's result. The macro takes a name, a
// parameter list and the call to make; the model that some calls name is not among the parameters,
// so the macro has to supply it. Counter calls and PWM start, stop and reset work from the board
// alone, while PWM configuration and commands and the digital I/O calls also need the model's
// data. Both models take the TAVORCOUNTER and TAVORpwm records, so a change to either layout
// reaches both sets of callers.
BRD_DIRECT_EXPORTS(CounterConfig, (BoardInfo * board, TAVORCOUNTER *c), counter_config(board, c))
BRD_DIRECT_EXPORTS(CounterSetRate, (BoardInfo * board, TAVORCOUNTER *c), counter_set_rate(board, c))
BRD_DIRECT_EXPORTS(CounterRead, (BoardInfo * board, TAVORCOUNTER *c), counter_read(board, c))
BRD_DIRECT_EXPORTS(CounterFunction, (BoardInfo * board, TAVORCOUNTER *c),
                   counter_function(board, c))
BRD_DIRECT_EXPORTS(CounterReset, (BoardInfo * board, uint32_t n), counter_reset(board, n))

BRD_DIRECT_EXPORTS(PWMConfig, (BoardInfo * board, TAVORpwm *p), pwm_config(model, board, p))
BRD_DIRECT_EXPORTS(PWMStart, (BoardInfo * board, uint32_t n), pwm_start(board, n))
BRD_DIRECT_EXPORTS(PWMStop, (BoardInfo * board, uint32_t n), pwm_stop(board, n))
BRD_DIRECT_EXPORTS(PWMReset, (BoardInfo * board, uint32_t n), pwm_reset(board, n))
BRD_DIRECT_EXPORTS(PWMCommand, (BoardInfo * board, TAVORpwm *p), pwm_command(model, board, p))

BRD_DIRECT_EXPORTS(DIOConfig, (BoardInfo * board, uint32_t port, uint32_t direction),
                   dio_config(model, board, port, direction))
BRD_DIRECT_EXPORTS(DIOConfigAll, (BoardInfo * board, uint32_t *directions),
                   dio_config_all(model, board, directions))
BRD_DIRECT_EXPORTS(DIOOutputByte, (BoardInfo * board, uint32_t port, uint8_t value),
                   dio_output_byte(model, board, port, value))
BRD_DIRECT_EXPORTS(DIOInputByte, (BoardInfo * board, uint32_t port, uint8_t *value),
                   dio_input_byte(model, board, port, value))
BRD_DIRECT_EXPORTS(DIOOutputBit, (BoardInfo * board, uint32_t port, uint32_t bit, uint32_t value),
                   dio_output_bit(model, board, port, bit, value))
BRD_DIRECT_EXPORTS(DIOInputBit, (BoardInfo * board, uint32_t port, uint32_t bit, uint32_t *value),
                   dio_input_bit(model, board, port, bit, value))

// The user interrupts differ between the models.
BRDERROR TAVORUserInterruptConfig(BoardInfo *board, TAVORUSERINT *u) {
  return tavor_user_int_config(board, u);
}
// Takes no record: the source number, bit selection and edge are plain arguments.
BRDERROR TAVORUserInterruptRun(BoardInfo *board, uint32_t source, uint32_t bit_select,
                               uint32_t edge) {
  return tavor_user_int_run(board, source, bit_select, edge);
}
BRDERROR TAVORUserInterruptCancel(BoardInfo *board, uint32_t source) {
  return tavor_user_int_cancel(board, source);
}
// Set and stop both take the PELLARUSERINT record, where TAVOR cancels by source number.
BRDERROR PELLARUserInterruptSet(BoardInfo *board, PELLARUSERINT *u) {
  return pellar_user_int_set(board, u);
}
BRDERROR PELLARUserInterruptStop(BoardInfo *board, PELLARUSERINT *u) {
  return pellar_user_int_stop(board, u);
}

} // extern "C"
