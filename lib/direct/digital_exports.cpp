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
  // The fields are read by name, so their order in the record does not matter, but the list fills
  // CounterArgs by position. Its order has to follow the declaration of CounterArgs, and a swap of
  // two fields of the same type would compile unnoticed.
  return {r.CounterNumber,  r.CounterData,    r.ClockSource, r.OutputEnable,
          r.OutputPolarity, r.CountDirection, r.Reload,      r.CounterCommand,
          r.CommandData,    r.PulseWidth,     r.Rate};
}

// Serves both the rate and the configuration exports, which differ only in the list of steps they
// pass. The operation works on a copy of the record, so the caller's fields change only through
// the write-back at the end.
template <class Record>
BRDERROR run_counter(const flat::FlatBoard &b, const flat::Step *steps, BoardInfo *board,
                     Record *c) {
  // Has to come before args_of, which dereferences the record.
  if (!board || !c) return brd::set_error(5, kNullArgument);
  CounterArgs args = args_of(*c);
  BRDERROR rc = flat::counter_run(b, steps, board, &args);
  // Done whatever rc is, so after a failure the record holds the command value the run had
  // reached. A row without stores_commands leaves the caller's record untouched.
  if (b.stores_commands) c->CounterCommand = args.command;
  return rc;
}

// Takes no row, and nothing is copied back: the record is input only.
template <class Record> BRDERROR function_of(BoardInfo *board, Record *c) {
  if (!board || !c) return brd::set_error(5, kNullArguments);
  CounterArgs args = args_of(*c);
  return flat::counter_function(board, &args);
}

template <class Record> BRDERROR read_into(const flat::FlatBoard &b, BoardInfo *board, Record *c) {
  if (!board || !c) return brd::set_error(5, kNullArguments);
  CounterArgs args = args_of(*c);
  BRDERROR rc = flat::counter_read(board, &args);
  // Also runs when the read failed. args.data began as the caller's own CounterData, so the field
  // keeps its value unless counter_read changed it.
  c->CounterData = args.data;
  if (b.stores_commands) c->CounterCommand = args.command;
  return rc;
}

} // namespace

// The NAVIMAX and ZANDER exports of one shared operation, written once: the call sees
// `model` (the direct model row) and `row` (the flat board's).
#define BRD_FLAT_EXPORTS(Name, Params, Call)                                                       \
  BRDERROR NAVIMAX##Name Params {                                                                  \
    [[maybe_unused]] const Model &model = kNavimax;                                                \
    [[maybe_unused]] const flat::FlatBoard &row = kNavimaxBoard;                                   \
    return Call;                                                                                   \
  }                                                                                                \
  BRDERROR ZANDER##Name Params {                                                                   \
    [[maybe_unused]] const Model &model = kZander;                                                 \
    [[maybe_unused]] const flat::FlatBoard &row = kZanderBoard;                                    \
    return Call;                                                                                   \
  }

extern "C" {

// This model has no info argument, so null takes its place in the shared init.
BRDERROR NAVIMAXInitBoard(BRDINITPARAMS *params) {
  return flat::init(kNavimaxBoard, params, nullptr);
}
BRDERROR ZANDERInitBoard(BRDINITPARAMS *params, ZANDERINFO *info) {
  // A null info is what the NAVIMAX export passes to the same init, so for ZANDER it is refused
  // here, before the call.
  if (!params || !info) return brd::set_error(5, kNullArgument);
  return flat::init(kZanderBoard, params, info);
}
// Uses neither model nor row, which is why the macro marks both as maybe_unused.
BRD_FLAT_EXPORTS(FreeBoard, (BRDHANDLE handle), brd::full_release(handle))
BRDERROR NAVIMAXEMain(void) {
  // Does nothing and reports success; no board has to be open. ZANDERMain is the same.
  return 0;
}
BRDERROR ZANDERMain(void) {
  return 0;
}

BRD_FLAT_EXPORTS(LED, (BoardInfo * board, uint32_t value), flat::led(board, value))
BRDERROR ZANDERConfig(BoardInfo *board, uint32_t value) {
  return flat::zander_config(board, value);
}

// The DIO operations take the direct model row, whereas the user interrupt exports below take the
// flat board's row.
BRD_FLAT_EXPORTS(DIOConfig, (BoardInfo * board, uint32_t port, uint32_t direction),
                 dio_config(model, board, port, direction))
BRD_FLAT_EXPORTS(DIOConfigAll, (BoardInfo * board, uint32_t *directions),
                 dio_config_all(model, board, directions))
BRD_FLAT_EXPORTS(DIOOutputByte, (BoardInfo * board, uint32_t port, uint8_t value),
                 dio_output_byte(model, board, port, value))
BRDERROR NAVIMAXDIOInputByte(BoardInfo *board, uint32_t port, uint8_t *value) {
  return dio_input_byte(kNavimax, board, port, value);
}
// The caller's value is 32 bits wide but the shared operation writes one byte. Going through a
// local sets all 32 bits, so a port reading 0x5A gives 0x0000005A with no stale upper bytes.
BRDERROR ZANDERDIOInputByte(BoardInfo *board, uint32_t port, uint32_t *value) {
  uint8_t byte = 0;
  // A null value is passed on as null instead of the local's address, so that dio_input_byte can
  // reject it. The store below relies on that: it dereferences value whenever the result is 0.
  BRDERROR rc = dio_input_byte(kZander, board, port, value ? &byte : nullptr);
  if (!rc) *value = byte;
  return rc;
}
BRD_FLAT_EXPORTS(DIOOutputBit, (BoardInfo * board, uint32_t port, uint32_t bit, uint32_t value),
                 dio_output_bit(model, board, port, bit, value))
BRD_FLAT_EXPORTS(DIOInputBit, (BoardInfo * board, uint32_t port, uint32_t bit, uint32_t *value),
                 dio_input_bit(model, board, port, bit, value))

BRDERROR NAVIMAXCounterOutputEnable(BoardInfo *board, uint32_t group, uint32_t enable) {
  return flat::counter_output_enable(board, group, enable);
}
// Takes loose arguments where the ZANDER export takes a record, so a zeroed record is filled in
// their place. All fields but the number, the rate and the output enable reach the steps as 0, and
// a command value left in args is dropped.
BRDERROR NAVIMAXCounterSetRate(BoardInfo *board, uint32_t counter, float rate,
                               uint32_t output_enable) {
  NAVIMAXCOUNTER c{};
  c.CounterNumber = counter;
  c.Rate = rate;
  c.OutputEnable = output_enable;
  CounterArgs args = args_of(c);
  return flat::counter_run(kNavimaxBoard, kNavimaxBoard.set_rate, board, &args);
}
// Goes through run_counter, so unlike the NAVIMAX form it passes every field of the caller's
// record and may store the command back into it.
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
// Whether CounterCommand is written as well as CounterData depends on the row's stores_commands.
BRDERROR ZANDERCounterRead(BoardInfo *board, ZANDERCOUNTER *c) {
  return read_into(kZanderBoard, board, c);
}
BRDERROR ZANDERCounterReset(BoardInfo *board, uint32_t counter) {
  return flat::counter_reset(board, counter);
}

// Both models share the TAVORpwm record. Mind the argument order: configuration and command take
// the model first, start, stop and reset take it last.
BRD_FLAT_EXPORTS(PWMConfig, (BoardInfo * board, TAVORpwm *p), pwm_config(model, board, p))
BRD_FLAT_EXPORTS(PWMCommand, (BoardInfo * board, TAVORpwm *p), pwm_command(model, board, p))
BRD_FLAT_EXPORTS(PWMStart, (BoardInfo * board, uint32_t n), pwm_start(board, n, model))
BRD_FLAT_EXPORTS(PWMStop, (BoardInfo * board, uint32_t n), pwm_stop(board, n, model))
BRDERROR ZANDERPWMReset(BoardInfo *board, uint32_t n) {
  return pwm_reset(board, n, kZander);
}

// Both models use the NAVIMAXUSERINT record. Run and cancel get only the source number, so
// whatever else they need has to come from the board or the row.
BRD_FLAT_EXPORTS(UserInterruptConfig, (BoardInfo * board, NAVIMAXUSERINT *u),
                 flat::user_int_config(row, board, u))
BRD_FLAT_EXPORTS(UserInterruptRun, (BoardInfo * board, uint32_t source),
                 flat::user_int_run(row, board, source))
BRD_FLAT_EXPORTS(UserInterruptCancel, (BoardInfo * board, uint32_t source),
                 flat::user_int_cancel(row, board, source))

} // extern "C"
