// digital_exports.cpp - the NAVIMAX and ZANDER exports: each calls the shared operation
// with its model's row; the two counter records are read into one set of arguments.
#include "boards/board_release.h"
#include "direct_counters.h"
#include "direct_dio.h"
#include "flat_board.h"

using namespace brd::direct;
using brd::direct::flat::CounterArgs;
using brd::direct::flat::kNavimaxBoard;
using brd::direct::flat::kZanderBoard;

namespace {

// Both records carry the same field names in their own order.
template <class Record> CounterArgs args_of(const Record &r) {
  return {r.CounterNumber, r.CounterData,    r.ClockSource, r.OutputEnable,
          r.OutputPolarity, r.CountDirection, r.Reload,      r.CounterCommand,
          r.CommandData,   r.PulseWidth,     r.Rate};
}

template <class Record>
BRDERROR run_counter(const flat::FlatBoard &b, const flat::Step *steps, BoardInfo *board,
                     Record *c) {
  if (!board || !c) return brd::set_error(5, kNullArgument);
  CounterArgs args = args_of(*c);
  BRDERROR rc = flat::counter_run(b, steps, board, &args);
  if (b.stores_commands) c->CounterCommand = args.command;
  return rc;
}

template <class Record> BRDERROR function_of(BoardInfo *board, Record *c) {
  if (!board || !c) return brd::set_error(5, kNullArguments);
  CounterArgs args = args_of(*c);
  return flat::counter_function(board, &args);
}

template <class Record> BRDERROR read_into(const flat::FlatBoard &b, BoardInfo *board, Record *c) {
  if (!board || !c) return brd::set_error(5, kNullArguments);
  CounterArgs args = args_of(*c);
  BRDERROR rc = flat::counter_read(board, &args);
  c->CounterData = args.data;
  if (b.stores_commands) c->CounterCommand = args.command;
  return rc;
}

} // namespace

extern "C" {

BRDERROR NAVIMAXInitBoard(BRDINITPARAMS *params) {
  return flat::init(kNavimaxBoard, params, nullptr);
}
BRDERROR ZANDERInitBoard(BRDINITPARAMS *params, ZANDERINFO *info) {
  if (!params || !info) return brd::set_error(5, kNullArgument);
  return flat::init(kZanderBoard, params, info);
}
BRDERROR NAVIMAXFreeBoard(BRDHANDLE handle) {
  return brd::full_release(handle);
}
BRDERROR ZANDERFreeBoard(BRDHANDLE handle) {
  return brd::full_release(handle);
}
BRDERROR NAVIMAXEMain(void) {
  return 0;
}
BRDERROR ZANDERMain(void) {
  return 0;
}

BRDERROR NAVIMAXLED(BoardInfo *board, uint32_t value) {
  return flat::led(board, value);
}
BRDERROR ZANDERLED(BoardInfo *board, uint32_t value) {
  return flat::led(board, value);
}
BRDERROR ZANDERConfig(BoardInfo *board, uint32_t value) {
  return flat::zander_config(board, value);
}

BRDERROR NAVIMAXDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction) {
  return dio_config(kNavimax, board, port, direction);
}
BRDERROR ZANDERDIOConfig(BoardInfo *board, uint32_t port, uint32_t direction) {
  return dio_config(kZander, board, port, direction);
}
BRDERROR NAVIMAXDIOConfigAll(BoardInfo *board, uint32_t *directions) {
  return dio_config_all(kNavimax, board, directions);
}
BRDERROR ZANDERDIOConfigAll(BoardInfo *board, uint32_t *directions) {
  return dio_config_all(kZander, board, directions);
}
BRDERROR NAVIMAXDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value) {
  return dio_output_byte(kNavimax, board, port, value);
}
BRDERROR ZANDERDIOOutputByte(BoardInfo *board, uint32_t port, uint8_t value) {
  return dio_output_byte(kZander, board, port, value);
}
BRDERROR NAVIMAXDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value) {
  return dio_input_byte(kNavimax, board, port, value);
}
BRDERROR ZANDERDIOInputByte(BoardInfo *board, uint32_t port, uint32_t *value) {
  uint8_t byte = 0;
  BRDERROR rc = dio_input_byte(kZander, board, port, value ? &byte : nullptr);
  if (!rc) *value = byte;
  return rc;
}
BRDERROR NAVIMAXDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kNavimax, board, port, bit, value);
}
BRDERROR ZANDERDIOOutputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t value) {
  return dio_output_bit(kZander, board, port, bit, value);
}
BRDERROR NAVIMAXDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kNavimax, board, port, bit, value);
}
BRDERROR ZANDERDIOInputBit(BoardInfo *board, uint32_t port, uint32_t bit, uint32_t *value) {
  return dio_input_bit(kZander, board, port, bit, value);
}

BRDERROR NAVIMAXCounterOutputEnable(BoardInfo *board, uint32_t group, uint32_t enable) {
  return flat::counter_output_enable(board, group, enable);
}
BRDERROR NAVIMAXCounterSetRate(BoardInfo *board, uint32_t counter, float rate,
                               uint32_t output_enable) {
  NAVIMAXCOUNTER c{};
  c.CounterNumber = counter;
  c.Rate = rate;
  c.OutputEnable = output_enable;
  CounterArgs args = args_of(c);
  return flat::counter_run(kNavimaxBoard, kNavimaxBoard.set_rate, board, &args);
}
BRDERROR ZANDERCounterSetRate(BoardInfo *board, ZANDERCOUNTER *c) {
  return run_counter(kZanderBoard, kZanderBoard.set_rate, board, c);
}
BRDERROR NAVIMAXCounterConfig(BoardInfo *board, NAVIMAXCOUNTER *c) {
  return run_counter(kNavimaxBoard, kNavimaxBoard.config, board, c);
}
BRDERROR ZANDERCounterConfig(BoardInfo *board, ZANDERCOUNTER *c) {
  return run_counter(kZanderBoard, kZanderBoard.config, board, c);
}
BRDERROR NAVIMAXCounterFunction(BoardInfo *board, NAVIMAXCOUNTER *c) {
  return function_of(board, c);
}
BRDERROR ZANDERCounterFunction(BoardInfo *board, ZANDERCOUNTER *c) {
  return function_of(board, c);
}
BRDERROR NAVIMAXCounterRead(BoardInfo *board, NAVIMAXCOUNTER *c) {
  return read_into(kNavimaxBoard, board, c);
}
BRDERROR ZANDERCounterRead(BoardInfo *board, ZANDERCOUNTER *c) {
  return read_into(kZanderBoard, board, c);
}
BRDERROR ZANDERCounterReset(BoardInfo *board, uint32_t counter) {
  return flat::counter_reset(board, counter);
}

BRDERROR NAVIMAXPWMConfig(BoardInfo *board, NAVIMAXPWM *p) {
  return pwm_config(kNavimax, board, p);
}
BRDERROR ZANDERPWMConfig(BoardInfo *board, ZANDERPWM *p) {
  return pwm_config(kZander, board, p);
}
BRDERROR NAVIMAXPWMCommand(BoardInfo *board, NAVIMAXPWM *p) {
  return pwm_command(kNavimax, board, p);
}
BRDERROR ZANDERPWMCommand(BoardInfo *board, ZANDERPWM *p) {
  return pwm_command(kZander, board, p);
}
BRDERROR NAVIMAXPWMStart(BoardInfo *board, uint32_t n) {
  return pwm_start(board, n, kNavimax);
}
BRDERROR ZANDERPWMStart(BoardInfo *board, uint32_t n) {
  return pwm_start(board, n, kZander);
}
BRDERROR NAVIMAXPWMStop(BoardInfo *board, uint32_t n) {
  return pwm_stop(board, n, kNavimax);
}
BRDERROR ZANDERPWMStop(BoardInfo *board, uint32_t n) {
  return pwm_stop(board, n, kZander);
}
BRDERROR ZANDERPWMReset(BoardInfo *board, uint32_t n) {
  return pwm_reset(board, n, kZander);
}

BRDERROR NAVIMAXUserInterruptConfig(BoardInfo *board, NAVIMAXUSERINT *u) {
  return flat::user_int_config(kNavimaxBoard, board, u);
}
BRDERROR ZANDERUserInterruptConfig(BoardInfo *board, ZANDERUSERINT *u) {
  return flat::user_int_config(kZanderBoard, board, u);
}
BRDERROR NAVIMAXUserInterruptRun(BoardInfo *board, uint32_t source) {
  return flat::user_int_run(kNavimaxBoard, board, source);
}
BRDERROR ZANDERUserInterruptRun(BoardInfo *board, uint32_t source) {
  return flat::user_int_run(kZanderBoard, board, source);
}
BRDERROR NAVIMAXUserInterruptCancel(BoardInfo *board, uint32_t source) {
  return flat::user_int_cancel(kNavimaxBoard, board, source);
}
BRDERROR ZANDERUserInterruptCancel(BoardInfo *board, uint32_t source) {
  return flat::user_int_cancel(kZanderBoard, board, source);
}

} // extern "C"
