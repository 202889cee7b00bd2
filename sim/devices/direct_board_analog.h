// direct_board_analog.h - the converter side of the TAVOR and PELLAR model: the A/D
// converter with its channel range, ranges, clock, scan and FIFO (pages 0 and 4), the
// D/A converters and waveform buffer (page 1) and the calibration multiplexer (page 5
// register 7, written). DirectBoard hands every access to these registers on here, with
// its lock held, and asks here whether the A/D interrupt is requested.
#pragma once

#include "../device.h"
#include "../signal.h"
#include "access_log.h"

#include <array>
#include <cstdint>

namespace sim {

class DirectBoard;

class DirectBoardAnalog {
public:
  static constexpr int kChannels = 16;

  /// `board` gives the clock, the counters (A/D clock sources 2 and 3), the trim DACs
  /// and the interrupt enables; it outlives this side.
  explicit DirectBoardAnalog(DirectBoard &board);

  /// True for the registers this side answers: every register of pages 0, 1 and 4, and
  /// writes of page 5 register 7.
  static bool owns(uint8_t page, uint32_t reg, bool write);
  /// An access to one of them (`reg` is 0-14 of the selected `page`), at time `now`.
  uint32_t read(uint8_t page, uint32_t reg, Width width, uint64_t now, AccessFault &fault);
  void write(uint8_t page, uint32_t reg, Width width, uint32_t value, uint64_t now,
             AccessFault &fault);
  /// Power-on state (inputs stay).
  void reset();
  /// Brings conversions, FIFO and waveform playback up to `now`.
  void advance_to(uint64_t now);
  /// When the A/D interrupt may next be requested (Device::kNever: not foreseen).
  uint64_t next_event_ns(uint64_t now);
  /// The A/D interrupt request (page 7 register 1 bit 0), before its enable.
  bool ad_request() const;

  // --- test-facing side ----------------------------------------------------------------

  void set_input(int channel, Signal signal);
  const Signal &input(int channel) const { return inputs_[channel]; }

private:
  DirectBoard &board_;
  std::array<Signal, kChannels> inputs_{};
  std::array<uint8_t, 16 * 3> regs_{}; // what pages 0, 1 and 4 were last written, for now
};

} // namespace sim
