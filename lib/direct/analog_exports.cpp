// analog_exports.cpp - the TAVOR and PELLAR exports of the A/D converter and waveform
// generator: each pair is one shared operation, given the model's row.
#include "direct_analog.h"

#include <cstddef>

// The records are packed: a pointer takes its own width (the 32-bit offsets are checked
// by tests/layout/layout32.cpp).
static_assert(sizeof(TAVORADSETTINGS) == 36 && offsetof(TAVORADSETTINGS, ProgInt) == 32);
// ADBuffer is the last field, so the record is 24 bytes with 4-byte pointers and 28 with 8-byte
// ones.
static_assert(offsetof(TAVORADINT, ADBuffer) == 20 && sizeof(TAVORADINT) == 20 + sizeof(void *));
static_assert(sizeof(TAVORADINTSTATUS) == 40 && offsetof(TAVORADINTSTATUS, FifoFlag0) == 36);
static_assert(sizeof(TAVORFIFOSTATUS) == 32 && offsetof(TAVORFIFOSTATUS, FifoFlag4) == 12);
static_assert(sizeof(TAVORCALMUX) == 12);
// One pointer comes before Frames and two before Clock. Clock therefore sits at 16 and the record
// takes 28 bytes with 4-byte pointers, against 24 and 36 with 8-byte ones.
static_assert(offsetof(TAVORWAVEFORM, Frames) == sizeof(void *) &&
              offsetof(TAVORWAVEFORM, Clock) == 8 + 2 * sizeof(void *) &&
              sizeof(TAVORWAVEFORM) == 20 + 2 * sizeof(void *));
static_assert(sizeof(PELLARDASETTINGS) == 32 && offsetof(PELLARDASETTINGS, LoadCalB) == 28);
static_assert(sizeof(PELLARDASCAN) == 2 * sizeof(void *));

namespace brd::direct {

// The row is built on the first call and lives until the program ends, so callers may keep the
// reference. Initialisation of a local static is thread-safe, so two first calls at once still
// share one row.
const AnalogModel &tavor_analog() {
  static const AnalogModel m{.model = &kTavor,
                             .pellar = false,
                             .da_channels = 4,
                             .max_config_frame = 16,
                             .ad_missing = "A/D converter is not present in this board",
                             .ad_missing_cfg = "A/D converter is not present in this board",
                             .wave_checks_presence = true};
  return m;
}

// The two missing-converter texts differ by one space. The range, channel, scan and clock
// operations report ad_missing_cfg, while settings, samples and status report ad_missing, so a
// program that compares error texts sees both forms.
const AnalogModel &pellar_analog() {
  static const AnalogModel m{.model = &kPellar,
                             .pellar = true,
                             .da_channels = 8,
                             .max_config_frame = 4,
                             .ad_missing = "A/D converter is not present in this board",
                             .ad_missing_cfg = "A/D converter  is not present in this board",
                             .wave_checks_presence = false};
  return m;
}

} // namespace brd::direct

using namespace brd;
using namespace brd::direct;

// Waveform commands (page 1 register 11).
namespace {
// Each command is one bit of its own. The four waveform exports at the end differ only in which of
// these they hand to wave_command.
constexpr uint8_t kWaveStart = 1, kWavePause = 2, kWaveReset = 4, kWaveStep = 8;
}

extern "C" {

// PARAMS arrives with its own parentheses and becomes the parameter list as it stands, while ARGS
// is pasted after the row. OP must therefore take the model's row first and then the exported
// parameters in order.
#define BRD_PAIR(TAVOR_NAME, PELLAR_NAME, PARAMS, ARGS, OP)                                  \
  BRDERROR TAVOR_NAME PARAMS { return OP(tavor_analog(), ARGS); }                          \
  BRDERROR PELLAR_NAME PARAMS { return OP(pellar_analog(), ARGS); }

// Carries an argument list with commas through BRD_PAIR as one macro argument. A bare b, s would
// be split into two and give BRD_PAIR six arguments instead of five.
#define BRD_ARGS(...) __VA_ARGS__

// Both models take the TAVOR record types, so a layout change to one of these records reaches the
// PELLAR callers too.
BRD_PAIR(TAVORADSetSettings, PELLARADSetSettings, (BoardInfo * b, TAVORADSETTINGS * s),
         BRD_ARGS(b, s), ad_set_settings)
BRD_PAIR(TAVORADSetRange, PELLARADSetRange, (BoardInfo * b, TAVORADSETTINGS * s),
         BRD_ARGS(b, s), ad_set_range)
BRD_PAIR(TAVORADSetChannel, PELLARADSetChannel, (BoardInfo * b, TAVORADSETTINGS * s),
         BRD_ARGS(b, s), ad_set_channel)
BRD_PAIR(TAVORADSetScan, PELLARADSetScan, (BoardInfo * b, TAVORADSETTINGS * s),
         BRD_ARGS(b, s), ad_set_scan)
BRD_PAIR(TAVORADSetClock, PELLARADSetClock, (BoardInfo * b, uint8_t clock), BRD_ARGS(b, clock),
         ad_set_clock)
BRD_PAIR(TAVORADStartClock, PELLARADEnableClock, (BoardInfo * b), b, ad_start_clock)
BRD_PAIR(TAVORADStopClock, PELLARADStopClock, (BoardInfo * b), b, ad_stop_clock)
BRD_PAIR(TAVORADIntStatus, PELLARADIntStatus, (BoardInfo * b, TAVORADINTSTATUS * st),
         BRD_ARGS(b, st), ad_int_status)
BRD_PAIR(TAVORFIFOStatus, PELLARFIFOStatus, (BoardInfo * b, TAVORFIFOSTATUS * st),
         BRD_ARGS(b, st), fifo_status)
BRD_PAIR(TAVORADInt, PELLARADInt, (BoardInfo * b, TAVORADINT * r), BRD_ARGS(b, r), ad_int)
BRD_PAIR(TAVORADIntPause, PELLARADIntPause, (BoardInfo * b), b, ad_int_pause)
BRD_PAIR(TAVORADIntResume, PELLARADIntResume, (BoardInfo * b), b, ad_int_resume)
BRD_PAIR(TAVORADIntCancel, PELLARADIntCancel, (BoardInfo * b), b, ad_int_cancel)

BRDERROR TAVORADSample(BoardInfo *b, int16_t *sample) {
  return ad_sample(tavor_analog(), b, sample);
}
// Written outside BRD_PAIR because the signatures differ: TAVOR fills a sample the caller owns,
// while PELLAR stores a pointer to a newly allocated one.
BRDERROR PELLARADSample(BoardInfo *b, int16_t **cell) {
  return pellar_sample(b, cell);
}
// No length is passed: the array needs room for the channel count last configured for this model,
// at most 16 (channels 0 to 15).
BRDERROR TAVORADScan(BoardInfo *b, int16_t *samples) {
  return ad_scan(tavor_analog(), b, samples);
}
// Needs room for one pointer per configured channel. The pointers are stored only when the whole
// scan succeeds.
BRDERROR PELLARADScan(BoardInfo *b, int16_t **cells) {
  return pellar_scan(b, cells);
}

BRD_PAIR(TAVORWaveformBufferLoad, PELLARWaveformBufferLoad, (BoardInfo * b, TAVORWAVEFORM * w),
         BRD_ARGS(b, w), wave_buffer_load)
BRD_PAIR(TAVORWaveformConfig, PELLARWaveformConfig, (BoardInfo * b, TAVORWAVEFORM * w),
         BRD_ARGS(b, w), wave_config)
BRD_PAIR(TAVORWaveformDataLoad, PELLARWaveformDataLoad,
         (BoardInfo * b, uint32_t address, uint32_t channel, uint32_t code),
         BRD_ARGS(b, address, channel, code), wave_data_load)
BRD_PAIR(TAVORWaveformStart, PELLARWaveformStart, (BoardInfo * b), BRD_ARGS(b, kWaveStart),
         wave_command)
BRD_PAIR(TAVORWaveformPause, PELLARWaveformPause, (BoardInfo * b), BRD_ARGS(b, kWavePause),
         wave_command)
BRD_PAIR(TAVORWaveformReset, PELLARWaveformReset, (BoardInfo * b), BRD_ARGS(b, kWaveReset),
         wave_command)
BRD_PAIR(TAVORWaveformInc, PELLARWaveformInc, (BoardInfo * b), BRD_ARGS(b, kWaveStep),
         wave_command)

#undef BRD_ARGS
#undef BRD_PAIR

} // extern "C"
