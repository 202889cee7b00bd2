// direct_analog.h - the converter operations of the paged FPGA boards (TAVOR, PELLAR),
// one shared operation behind each pair of exports; what differs between the models is
// the AnalogModel row each export passes.
#pragma once

#include "direct_board.h"

#include <cstdint>

namespace brd::direct {

/// What the converter operations of one model differ in.
struct AnalogModel {
  const Model *model; // the board pattern's row: presence flags
  bool pellar;
  int da_channels;            // 4 or 8
  int max_config_frame;       // the largest FrameSize WaveformConfig takes
  const char *ad_missing;     // most A/D operations
  const char *ad_missing_cfg; // range, channel, scan and clock operations
  bool wave_checks_presence;  // the waveform operations test the D/A flag first
  // The waveform buffer where a board's differs from TAVOR's.
  uint32_t wave_depth = 2048; // entries
  int max_load_frame = 4;     // the largest FrameSize WaveformBufferLoad takes
  const char *load_frame_text = "Invalid FrameSize value specified !.The valid values are (1-4)";
  const char *frames_text = "Invalid Frames value specified !.The valid values are (1-2048)";
  const char *product_text = "Invalid Frames and FrameSize value specified !.Frames x FrameSize "
                             "must be less than or equal to 2048";
  const char *address_text = "Invalid Address value specified !.The valid values are (0-2047)";
  uint32_t wave_channels = 4; // channels WaveformDataLoad takes
  const char *wave_missing = "D/A converter is not present in this board";
  /// Programs the waveform clock's counter at `rate`; null: the board pattern's
  /// CounterSetRate with the output off.
  BRDERROR (*wave_clock)(BoardInfo *b, uint32_t counter, float rate) = nullptr;
};

const AnalogModel &tavor_analog();
const AnalogModel &pellar_analog();

/// Register `low` + 256 x register `low + 1` of the selected page, the low byte read first.
inline uint32_t read_pair(const BoardInfo *b, unsigned low) {
  uint8_t first = read_reg(b, low);
  return first + 256u * read_reg(b, low + 1);
}

// A/D (direct_ad.cpp).
BRDERROR ad_set_settings(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s);
BRDERROR ad_set_range(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s);
BRDERROR ad_set_channel(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s);
BRDERROR ad_set_scan(const AnalogModel &m, BoardInfo *b, TAVORADSETTINGS *s);
BRDERROR ad_set_clock(const AnalogModel &m, BoardInfo *b, uint8_t clock);
BRDERROR ad_start_clock(const AnalogModel &m, BoardInfo *b);
BRDERROR ad_stop_clock(const AnalogModel &m, BoardInfo *b);
/// Samples of one trigger into `out` (count: 1, or the model's channel count).
BRDERROR ad_sample(const AnalogModel &m, BoardInfo *b, int16_t *sample);
BRDERROR ad_scan(const AnalogModel &m, BoardInfo *b, int16_t *samples);
BRDERROR pellar_sample(BoardInfo *b, int16_t **cell);
BRDERROR pellar_scan(BoardInfo *b, int16_t **cells);
BRDERROR ad_int_status(const AnalogModel &m, BoardInfo *b, TAVORADINTSTATUS *st);
BRDERROR fifo_status(const AnalogModel &m, BoardInfo *b, TAVORFIFOSTATUS *st);
/// The conversion wait: bit 7 of page 0 register 3 (the settling wait is bit 6).
BRDERROR ad_wait(const BoardInfo *b, uint8_t bit);

// Interrupt acquisition (direct_ad_int.cpp).
/// What an acquisition request's checks read of the board's scan.
struct AdScan {
  bool on;
  uint8_t low, high;
  int32_t channels; // of one scan; 1 without scanning
};
/// The fields of a request that the shared checks and set-up use.
struct AdRequest {
  int32_t fifo_enable, threshold, cycle, conversions;
  int16_t *buffer;
};
/// The multiple tests of the scan and the FIFO threshold's range and multiple.
BRDERROR ad_check_counts(const AdRequest &r, const AdScan &scan);
/// NumConversions below 1 names no buffer.
BRDERROR ad_check_conversions(const AdRequest &r);
/// Fills the A/D operation (type 1) for the request and sets IntActive.
void ad_fill_operation(BoardInfo *b, const AdRequest &r, const AdScan &scan, uint8_t service_code);
/// Marks the A/D operation finished and stops it, waiting with the board's lock for an
/// event still copying into the buffer.
BRDERROR ad_stop(BoardInfo *b);
/// A request whose buffer the last acquisition filled without Cycle: that one is stopped.
void ad_stop_finished(BoardInfo *b);
BRDERROR ad_int(const AnalogModel &m, BoardInfo *b, TAVORADINT *r);
BRDERROR ad_int_pause(const AnalogModel &m, BoardInfo *b);
BRDERROR ad_int_resume(const AnalogModel &m, BoardInfo *b);
BRDERROR ad_int_cancel(const AnalogModel &m, BoardInfo *b);

// Waveform generator (direct_waveform.cpp).
BRDERROR wave_buffer_load(const AnalogModel &m, BoardInfo *b, TAVORWAVEFORM *w);
BRDERROR wave_config(const AnalogModel &m, BoardInfo *b, TAVORWAVEFORM *w);
BRDERROR wave_data_load(const AnalogModel &m, BoardInfo *b, uint32_t address, uint32_t ch,
                        uint32_t code);
BRDERROR wave_command(const AnalogModel &m, BoardInfo *b, uint8_t command);

} // namespace brd::direct
