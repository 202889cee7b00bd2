// direct_quad_da.h - the quad D/A converter chips behind the page-1 shifter of the paged
// FPGA boards: TAVOR has one chip, VORINHEX up to four. Channel c belongs to chip c / 4,
// whose commands are 32 x chip + the chip register + c mod 4, whose busy bit is bit
// 4 + chip of register 7 and whose load strobe is bit `chip` of register 6. What differs
// between the boards is the QuadDac row.
#pragma once

#include "direct_board.h"

#include <atomic>
#include <cstdint>

namespace brd::direct {

struct QuadDac {
  const Model *presence;        // the D/A flag tested first; null: none
  const char *missing;          // its text
  uint32_t channels;            // 4 or 16
  const char *channel_text;     // a channel out of range
  bool chip_of_command;         // DAFunction waits on the chip its command names
  std::atomic<uint32_t> *chips; // chips fitted, as the model keeps it; null: one
};

extern const QuadDac kTavorDac;
extern const QuadDac kVorinhexDac;

/// The last code each channel was given: channels 0-3 are TAVOR's, 0-15 VORINHEX's
/// (one table for both models).
inline constexpr uint32_t kLastCodes = 16;
void clear_last_codes();

/// Chips the row's board has (1 for TAVOR).
uint32_t chip_count(const QuadDac &row);
/// The board pointer (and the D/A flag where the row has one).
BRDERROR quad_check(const QuadDac &row, const BoardInfo *b);
/// quad_check and the channel.
BRDERROR quad_check_channel(const QuadDac &row, const BoardInfo *b, uint32_t ch);

BRDERROR quad_convert(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t code);
BRDERROR quad_convert_scan(const QuadDac &row, BoardInfo *b, const uint32_t *enables,
                           const uint32_t *codes);
BRDERROR quad_update(const QuadDac &row, BoardInfo *b);
BRDERROR quad_function(const QuadDac &row, BoardInfo *b, uint32_t data, uint32_t command);
BRDERROR quad_read(const QuadDac &row, BoardInfo *b, uint32_t chip, uint32_t reg, uint32_t *value);
/// Gain, offset and clear code: `command` is the chip register of channel 0 (0x08, 0x10,
/// 0x18).
BRDERROR quad_set_register(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t value,
                           uint8_t command);
BRDERROR quad_set_slew(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t enable,
                       uint32_t clock, uint32_t step);
BRDERROR quad_set_sim(const QuadDac &row, BoardInfo *b, uint32_t simup);
/// The calibration a channel's range loads: gain and offset words, or nothing.
using CalLoad = BRDERROR (*)(BoardInfo *b, uint32_t ch, uint32_t range);
BRDERROR quad_set_settings(const QuadDac &row, BoardInfo *b, uint32_t ch, uint32_t range,
                           uint32_t over, uint32_t clr, CalLoad load);
/// The start-up words of every chip, page 1 selected; 2 when a busy wait timed out.
BRDERROR quad_startup(BoardInfo *b, uint32_t chips, uint32_t sleep_ms);

inline constexpr uint8_t kCmdGain = 0x08, kCmdOffset = 0x10, kCmdClear = 0x18;

} // namespace brd::direct
