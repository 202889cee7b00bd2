// io_exports.cpp - the TAVOR and PELLAR exports of counters, PWM, digital I/O and user
// interrupts: each pair calls one shared operation with its model's data.
#include "direct_counters.h"
#include "direct_dio.h"
#include "direct_user_int.h"

using namespace brd::direct;

extern "C" {

BRDERROR TAVORCounterConfig(BoardInfo *board, TAVORCOUNTER *c) {
  return counter_config(board, c);
}
BRDERROR PELLARCounterConfig(BoardInfo *board, PELLARCOUNTER *c) {
  return counter_config(board, c);
}
BRDERROR TAVORCounterSetRate(BoardInfo *board, TAVORCOUNTER *c) {
  return counter_set_rate(board, c);
}
BRDERROR PELLARCounterSetRate(BoardInfo *board, PELLARCOUNTER *c) {
  return counter_set_rate(board, c);
}
BRDERROR TAVORCounterRead(BoardInfo *board, TAVORCOUNTER *c) {
  return counter_read(board, c);
}
BRDERROR PELLARCounterRead(BoardInfo *board, PELLARCOUNTER *c) {
  return counter_read(board, c);
}
BRDERROR TAVORCounterFunction(BoardInfo *board, TAVORCOUNTER *c) {
  return counter_function(board, c);
}
BRDERROR PELLARCounterFunction(BoardInfo *board, PELLARCOUNTER *c) {
  return counter_function(board, c);
}
BRDERROR TAVORCounterReset(BoardInfo *board, uint32_t n) {
  return counter_reset(board, n);
}
BRDERROR PELLARCounterReset(BoardInfo *board, uint32_t n) {
  return counter_reset(board, n);
}

BRDERROR TAVORPWMConfig(BoardInfo *board, TAVORpwm *p) {
  return pwm_config(kTavor, board, p);
}
BRDERROR PELLARPWMConfig(BoardInfo *board, PELLARpwm *p) {
  return pwm_config(kPellar, board, p);
}
BRDERROR TAVORPWMStart(BoardInfo *board, uint32_t n) {
  return pwm_start(board, n);
}
BRDERROR PELLARPWMStart(BoardInfo *board, uint32_t n) {
  return pwm_start(board, n);
}
BRDERROR TAVORPWMStop(BoardInfo *board, uint32_t n) {
  return pwm_stop(board, n);
}
BRDERROR PELLARPWMStop(BoardInfo *board, uint32_t n) {
  return pwm_stop(board, n);
}
BRDERROR TAVORPWMReset(BoardInfo *board, uint32_t n) {
  return pwm_reset(board, n);
}
BRDERROR PELLARPWMReset(BoardInfo *board, uint32_t n) {
  return pwm_reset(board, n);
}
BRDERROR TAVORPWMCommand(BoardInfo *board, TAVORpwm *p) {
  return pwm_command(kTavor, board, p);
}
BRDERROR PELLARPWMCommand(BoardInfo *board, PELLARpwm *p) {
  return pwm_command(kPellar, board, p);
}

BRDERROR TAVORDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction) {
  return dio_config(kTavor, board, port, direction);
}
BRDERROR PELLARDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction) {
  return dio_config(kPellar, board, port, direction);
}
BRDERROR TAVORDIOConfigAll(BoardInfo *board, uint32_t *directions) {
  return dio_config_all(kTavor, board, directions);
}
BRDERROR PELLARDIOConfigAll(BoardInfo *board, uint32_t *directions) {
  return dio_config_all(kPellar, board, directions);
}
BRDERROR TAVORDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value) {
  return dio_output_byte(kTavor, board, port, value);
}
BRDERROR PELLARDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value) {
  return dio_output_byte(kPellar, board, port, value);
}
BRDERROR TAVORDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value) {
  return dio_input_byte(kTavor, board, port, value);
}
BRDERROR PELLARDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value) {
  return dio_input_byte(kPellar, board, port, value);
}
BRDERROR TAVORDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kTavor, board, port, bit, value);
}
BRDERROR PELLARDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kPellar, board, port, bit, value);
}
BRDERROR TAVORDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kTavor, board, port, bit, value);
}
BRDERROR PELLARDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kPellar, board, port, bit, value);
}

BRDERROR TAVORUserInterruptConfig(BoardInfo *board, TAVORUSERINT *u) {
  return tavor_user_int_config(board, u);
}
BRDERROR TAVORUserInterruptRun(BoardInfo *board, uint32_t source, uint32_t bit_select,
                               uint32_t edge) {
  return tavor_user_int_run(board, source, bit_select, edge);
}
BRDERROR TAVORUserInterruptCancel(BoardInfo *board, uint32_t source) {
  return tavor_user_int_cancel(board, source);
}
BRDERROR PELLARUserInterruptSet(BoardInfo *board, PELLARUSERINT *u) {
  return pellar_user_int_set(board, u);
}
BRDERROR PELLARUserInterruptStop(BoardInfo *board, PELLARUSERINT *u) {
  return pellar_user_int_stop(board, u);
}

} // extern "C"
