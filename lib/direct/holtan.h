// holtan.h - what the HOLTAN operations share: its rows of the direct model tables, the
// model-wide state and the checks every A/D and D/A operation starts with.
#pragma once

#include "direct_analog.h"

#include <atomic>

namespace brd::direct::holtan {

// Registers (decimal offsets of the flat range).
inline constexpr unsigned kAdCommand = 0, kAdStatus = 3, kAdLow = 4, kAdHigh = 5, kAdMode = 8,
                          kAdTiming = 10, kAdProgInt = 11;
inline constexpr unsigned kDaData = 16, kDaCommand = 20, kDaRange = 21, kDaSim = 22, kDaStatus = 23;
inline constexpr unsigned kDioData = 32, kDioDirection = 40;
inline constexpr unsigned kFifoThreshold = 64, kFifoCount = 68, kFifoEnable = 76, kFifoFlags = 77;
inline constexpr unsigned kIntEnable = 112, kDigitalSelect = 114, kLed = 116, kConfig = 117,
                          kBoardId = 121, kFpgaLow = 124, kFpgaHigh = 125, kAdFitted = 240,
                          kDaFitted = 242;
inline constexpr uint8_t kAdStart = 1, kAdApply = 4;

extern const Model kModel;
const AnalogModel &analog();

/// The A/D channel count of the latest settings, process-wide.
extern std::atomic<int32_t> g_channels;
/// HOLTAN's user-interrupt active flag, process-wide.
extern std::atomic<bool> g_active;

/// ADPresent first (3), then the board pointer.
BRDERROR check_ad(const BoardInfo *b);
/// DAPresent first (3), then the board pointer.
BRDERROR check_da(const BoardInfo *b);

/// Counter `counter` at `rate` Hz, the HOLTANCounterSetRate sequence.
BRDERROR counter_set_rate(BoardInfo *b, HOLTANCOUNTER *c);
/// A raw counter command: select, command x 16 + data.
void counter_command(BoardInfo *b, uint32_t counter, uint8_t command, uint8_t data);

} // namespace brd::direct::holtan
