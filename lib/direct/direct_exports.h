// direct_exports.h - the TAVOR and PELLAR exports of one shared operation, written once:
// the operation's call sees `model`, the model's data (kTavor or kPellar).
#pragma once

#include "direct_board.h"
#include "hw/event_marks.h"

namespace brd::direct {

/// What every direct export returns through: as the dispatcher does for the generic
/// API, an export that stopped an operation or released a board returns only once the
/// event thread is done with it, so no sample reaches a buffer the caller took back.
inline BRDERROR finish_export(BRDERROR rc) {
  AwaitMarkedBoards();
  return rc;
}

} // namespace brd::direct

#define BRD_DIRECT_EXPORTS(Name, Params, Call)                                                     \
  BRDERROR TAVOR##Name Params {                                                                    \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kTavor;                        \
    return brd::direct::finish_export(Call);                                                       \
  }                                                                                                \
  BRDERROR PELLAR##Name Params {                                                                   \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kPellar;                       \
    return brd::direct::finish_export(Call);                                                       \
  }

/// The waveform exports of one board model, PREFIX##WaveformBufferLoad to
/// PREFIX##WaveformInc, on the model's AnalogModel row `ROW` (direct_analog.h).
#define BRD_WAVEFORM_EXPORTS(PREFIX, ROW)                                                          \
  BRDERROR PREFIX##WaveformBufferLoad(BoardInfo *b, TAVORWAVEFORM *w) {                            \
    return brd::direct::wave_buffer_load(ROW, b, w);                                               \
  }                                                                                                \
  BRDERROR PREFIX##WaveformConfig(BoardInfo *b, TAVORWAVEFORM *w) {                                \
    return brd::direct::wave_config(ROW, b, w);                                                    \
  }                                                                                                \
  BRDERROR PREFIX##WaveformDataLoad(BoardInfo *b, uint32_t address, uint32_t ch, uint32_t code) {  \
    return brd::direct::wave_data_load(ROW, b, address, ch, code);                                 \
  }                                                                                                \
  BRDERROR PREFIX##WaveformStart(BoardInfo *b) {                                                   \
    return brd::direct::wave_command(ROW, b, 1);                                                   \
  }                                                                                                \
  BRDERROR PREFIX##WaveformPause(BoardInfo *b) {                                                   \
    return brd::direct::wave_command(ROW, b, 2);                                                   \
  }                                                                                                \
  BRDERROR PREFIX##WaveformReset(BoardInfo *b) {                                                   \
    return brd::direct::wave_command(ROW, b, 4);                                                   \
  }                                                                                                \
  BRDERROR PREFIX##WaveformInc(BoardInfo *b) {                                                     \
    return brd::direct::wave_command(ROW, b, 8);                                                   \
  }

/// The PWM configuration, start, stop and raw command of one model (direct_counters.h).
#define BRD_PWM_EXPORTS(PREFIX, MODEL)                                                             \
  BRDERROR PREFIX##PWMConfig(BoardInfo *b, TAVORpwm *p) {                                          \
    return brd::direct::pwm_config(MODEL, b, p);                                                   \
  }                                                                                                \
  BRDERROR PREFIX##PWMStart(BoardInfo *b, uint32_t n) {                                            \
    return brd::direct::pwm_start(b, n, MODEL);                                                    \
  }                                                                                                \
  BRDERROR PREFIX##PWMStop(BoardInfo *b, uint32_t n) {                                             \
    return brd::direct::pwm_stop(b, n, MODEL);                                                     \
  }                                                                                                \
  BRDERROR PREFIX##PWMCommand(BoardInfo *b, TAVORpwm *p) {                                         \
    return brd::direct::pwm_command(MODEL, b, p);                                                  \
  }

/// The D/A exports the quad converter chips share, on the QuadDac row `ROW`
/// (direct_quad_da.h): convert, scan, function, update, gain, offset, clear code, slew
/// and simultaneous mode.
#define BRD_QUAD_DA_EXPORTS(PREFIX, ROW)                                                           \
  BRDERROR PREFIX##DAConvert(BoardInfo *b, uint32_t ch, uint32_t code) {                           \
    return brd::direct::quad_convert(ROW, b, ch, code);                                            \
  }                                                                                                \
  BRDERROR PREFIX##DAConvertScan(BoardInfo *b, uint32_t *enables, uint32_t *codes) {               \
    return brd::direct::quad_convert_scan(ROW, b, enables, codes);                                 \
  }                                                                                                \
  BRDERROR PREFIX##DAFunction(BoardInfo *b, uint32_t data, uint32_t command) {                     \
    return brd::direct::quad_function(ROW, b, data, command);                                      \
  }                                                                                                \
  BRDERROR PREFIX##DAUpdate(BoardInfo *b) {                                                        \
    return brd::direct::quad_update(ROW, b);                                                       \
  }                                                                                                \
  BRDERROR PREFIX##SetGain(BoardInfo *b, uint32_t ch, uint32_t value) {                            \
    return brd::direct::quad_set_register(ROW, b, ch, value, brd::direct::kCmdGain);               \
  }                                                                                                \
  BRDERROR PREFIX##SetOffset(BoardInfo *b, uint32_t ch, uint32_t value) {                          \
    return brd::direct::quad_set_register(ROW, b, ch, value, brd::direct::kCmdOffset);             \
  }                                                                                                \
  BRDERROR PREFIX##SetClearCode(BoardInfo *b, uint32_t ch, uint32_t value) {                       \
    return brd::direct::quad_set_register(ROW, b, ch, value, brd::direct::kCmdClear);              \
  }                                                                                                \
  BRDERROR PREFIX##SetSlew(BoardInfo *b, uint32_t ch, uint32_t enable, uint32_t clock,             \
                           uint32_t step) {                                                        \
    return brd::direct::quad_set_slew(ROW, b, ch, enable, clock, step);                            \
  }                                                                                                \
  BRDERROR PREFIX##DASetSim(BoardInfo *b, uint32_t simup) {                                        \
    return brd::direct::quad_set_sim(ROW, b, simup);                                               \
  }
