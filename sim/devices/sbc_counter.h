// sbc_counter.h - one counter of the single-board computers' own design: a down
// counter of 24 or 16 bits on a selectable clock, loaded, started, stopped and read
// through the board's counter command register. Like the 82C54 model it answers every
// question from the time it is asked at, so the board can tell when the next terminal
// count comes without stepping through the clock.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

class SbcCounter {
public:
  /// Counting modes, bits 1-0 of a command byte with no other command bit.
  enum Mode : uint8_t {
    kIdle = 0,    // no terminal counts
    kOneShot = 1, // one terminal count after the divisor, then holds at 0
    kRate = 2,    // rate generator: a terminal count every divisor clocks, reloading
    kSquare = 3,  // the same rate (square-wave output)
  };

  explicit SbcCounter(int bits) : bits_(bits) {}

  /// Clock period in nanoseconds; 0 while the counter sees no clock (an external
  /// source that nothing drives). The count so far is kept across the change.
  void set_tick_ns(uint64_t tick_ns, uint64_t now);
  uint64_t tick_ns() const { return tick_ns_; }

  /// Sets the mode and loads `divisor` (0 stands for 2^bits); counting starts over.
  void load(Mode mode, uint32_t divisor, uint64_t now);
  /// The count goes back to the divisor; terminal counts already made stay counted.
  void restart(uint64_t now) { load(mode_, divisor_, now); }
  void start(uint64_t now);
  void stop(uint64_t now);
  void reset();

  bool running() const { return running_; }
  Mode mode() const { return mode_; }
  uint32_t divisor() const { return divisor_; }
  /// The count as a latch command would capture it: the divisor just after a load,
  /// then down to 1 before each terminal count.
  uint32_t count(uint64_t now) const;
  /// Terminal counts since power-on, as counted by `now`.
  uint64_t terminal_counts(uint64_t now) const;
  /// The time of the `k`-th terminal count (1-based, since power-on) as the counter
  /// runs now; nullopt when it will not come without a new command.
  std::optional<uint64_t> terminal_count_ns(uint64_t k) const;

private:
  uint64_t full() const { return divisor_ ? divisor_ : uint64_t{1} << bits_; }
  uint64_t ticks(uint64_t now) const; // clocks since the load
  uint64_t counts_in(uint64_t ticks) const;
  void resegment(uint64_t now);

  int bits_;
  uint64_t tick_ns_ = 100;
  Mode mode_ = kIdle;
  uint32_t divisor_ = 0;
  bool running_ = false;
  uint64_t segment_ns_ = 0;     // when the present stretch of counting began
  uint64_t segment_ticks_ = 0;  // clocks since the load at that time
  uint64_t counts_at_load_ = 0; // terminal counts before the load
};

} // namespace sim
