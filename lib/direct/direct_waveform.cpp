// direct_waveform.cpp - the waveform generator of the paged FPGA boards (page 1): the
// 2048-entry buffer of D/A codes loaded frame by frame or entry by entry, its
// configuration with the counter that clocks it, and the start, pause, reset and
// single-frame commands.
#include "direct_analog.h"

#include "direct_counters.h"

#include "core/errors.h"

#include <cstdint>
#include <cstring>

namespace brd::direct {
namespace {

// Page 1 registers.
constexpr uint8_t kDataLow = 0, kDataHigh = 1, kAddress = 8, kChannel = 9, kConfig = 10,
                  kCommand = 11, kLastLow = 12, kLastHigh = 13;
constexpr uint8_t kReset = 4;

// A flat board (HOLTAN) has page 1's registers at 16 + register and no page to select.
unsigned at(const AnalogModel &m, unsigned reg) {
  return m.model->flat ? 16u * kPageDa + reg : reg;
}

BRDERROR check(const AnalogModel &m, const BoardInfo *b, const void *record) {
  if (m.wave_checks_presence)
    if (BRDERROR rc = require_da(*m.model, m.wave_missing)) return rc;
  if (!b || !record) return set_error(5, kNullArgument);
  return 0;
}

void write_entry(const AnalogModel &m, const BoardInfo *b, uint32_t address, uint32_t channel,
                 uint32_t code) {
  write_reg(b, at(m, kDataLow), static_cast<uint8_t>(code));
  write_reg(b, at(m, kDataHigh), static_cast<uint8_t>(code >> 8));
  write_reg(b, at(m, kAddress), static_cast<uint8_t>(address));
  write_reg(b, at(m, kChannel), static_cast<uint8_t>(channel * 16 + ((address >> 8) & 7)));
}

} // namespace

BRDERROR wave_buffer_load(const AnalogModel &m, BoardInfo *b, TAVORWAVEFORM *w) {
  if (BRDERROR rc = check(m, b, w)) return rc;
  if (w->FrameSize < 1 || w->FrameSize > m.max_load_frame) return set_error(5, m.load_frame_text);
  const int64_t depth = m.wave_depth;
  // The product in 64 bits: a huge Frames must not wrap around into the valid range.
  const int64_t entries = int64_t{w->Frames} * w->FrameSize;
  if (w->FrameSize == 1 && (w->Frames < 1 || w->Frames > depth)) return set_error(5, m.frames_text);
  if (w->FrameSize != 1 && entries > depth) return set_error(5, m.product_text);
  if (entries > 0 && (!w->Data || !w->Channels)) return set_error(5, kNullArgument);
  enter_page(b, *m.model, kPageDa);
  write_reg(b, at(m, kCommand), kReset);
  for (int32_t f = 0; f < w->Frames; ++f)
    for (int32_t k = 0; k < w->FrameSize; ++k) {
      const uint32_t a = static_cast<uint32_t>(f * w->FrameSize + k);
      write_entry(m, b, a, w->Channels[k], w->Data[a]);
    }
  const uint32_t last = static_cast<uint32_t>(w->Frames - 1);
  write_reg(b, at(m, kLastLow), static_cast<uint8_t>(last));
  write_reg(b, at(m, kLastHigh), static_cast<uint8_t>(last >> 8));
  leave_page(b, *m.model);
  return 0;
}

BRDERROR wave_data_load(const AnalogModel &m, BoardInfo *b, uint32_t address, uint32_t ch,
                        uint32_t code) {
  if (BRDERROR rc = check(m, b, b)) return rc;
  if (address >= m.wave_depth) return set_error(5, m.address_text);
  if (ch >= m.wave_channels)
    return set_error(5, "Invalid Channel value specified !.The valid values are (0-3)");
  if (code > 65535)
    return set_error(5, "Invalid D/A value specified !.The valid values are (0-65535)");
  enter_page(b, *m.model, kPageDa);
  write_entry(m, b, address, ch, code);
  leave_page(b, *m.model);
  return 0;
}

BRDERROR wave_config(const AnalogModel &m, BoardInfo *b, TAVORWAVEFORM *w) {
  if (BRDERROR rc = check(m, b, w)) return rc;
  if (w->FrameSize < 1 || w->FrameSize > m.max_config_frame)
    return set_error(5, m.max_config_frame == 16
                            ? "Invalid FrameSize value specified !.The valid values are (1-16)"
                            : "Invalid FrameSize value specified !.The valid values are (1-4)");
  if (w->Clock < 0 || w->Clock > 3)
    return set_error(5, "Invalid Clock value specified !.The valid values are (0-3)");
  if (w->Cycle < 0 || w->Cycle > 1)
    return set_error(5, "Invalid Cycle value specified !.The valid values are (0 -1)");
  enter_page(b, *m.model, kPageDa);
  write_reg(b, at(m, kConfig),
            static_cast<uint8_t>(w->Cycle * 128 + (w->FrameSize - 1) * 4 + w->Clock));
  if ((w->Clock == 1 || w->Clock == 2) && m.wave_clock) {
    if (BRDERROR rc = m.wave_clock(b, static_cast<uint32_t>(w->Clock - 1), w->Rate)) return rc;
  } else if (w->Clock == 1 || w->Clock == 2) {
    // The counter runs at Rate with its output off: a cleared record, number and rate.
    TAVORCOUNTER counter;
    std::memset(&counter, 0, sizeof counter);
    counter.CounterNumber = static_cast<uint32_t>(w->Clock - 1);
    counter.Rate = w->Rate;
    if (BRDERROR rc = counter_set_rate(b, &counter)) return rc;
  }
  leave_page(b, *m.model);
  return 0;
}

BRDERROR wave_command(const AnalogModel &m, BoardInfo *b, uint8_t command) {
  if (BRDERROR rc = check(m, b, b)) return rc;
  enter_page(b, *m.model, kPageDa);
  write_reg(b, at(m, kCommand), command);
  leave_page(b, *m.model);
  return 0;
}

} // namespace brd::direct
