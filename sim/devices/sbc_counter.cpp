// sbc_counter.cpp - the single-board computers' counters on the simulated clock.
#include "sbc_counter.h"

namespace sim {

// Works out a counter's state from the time it is asked at, without stepping. Clocks since the
// load are segment_ticks_ plus the whole periods since segment_ns_, and the count and terminal
// counts follow from that sum. Stopping or changing the clock folds the elapsed part into a new
// segment; a load banks earlier terminal counts in counts_at_load_ and starts from zero.
uint64_t SbcCounter::ticks(uint64_t now) const {
  if (!running_ || tick_ns_ == 0 || now < segment_ns_) return segment_ticks_;
  return segment_ticks_ + (now - segment_ns_) / tick_ns_;
}

uint64_t SbcCounter::counts_in(uint64_t t) const {
  switch (mode_) {
  case kOneShot:
    return t >= full() ? 1 : 0;
  case kRate:
  case kSquare:
    return t / full();
  default:
    return 0;
  }
}

// A new stretch of counting begins at `now` with the clocks counted so far.
void SbcCounter::resegment(uint64_t now) {
  // Must come before segment_ns_ moves, because ticks() still measures from the old start.
  segment_ticks_ = ticks(now);
  segment_ns_ = now;
}

void SbcCounter::set_tick_ns(uint64_t tick_ns, uint64_t now) {
  if (tick_ns == tick_ns_) return;
  // Elapsed time is turned into clocks at the old period before the new one applies.
  resegment(now);
  tick_ns_ = tick_ns;
}

void SbcCounter::load(Mode mode, uint32_t divisor, uint64_t now) {
  // Taken while the old mode and divisor still hold, since they decide how many terminal counts
  // have passed.
  counts_at_load_ = terminal_counts(now);
  mode_ = mode;
  // On 16 bits, 0x10000 is cut to 0, which full() reads as 65536.
  divisor_ = divisor & static_cast<uint32_t>((uint64_t{1} << bits_) - 1);
  segment_ticks_ = 0;
  segment_ns_ = now;
}

void SbcCounter::start(uint64_t now) {
  if (running_) return;
  // segment_ticks_ stays, so counting resumes where it stopped and the pause adds nothing.
  segment_ns_ = now;
  running_ = true;
}

void SbcCounter::stop(uint64_t now) {
  if (!running_) return;
  resegment(now);
  running_ = false;
}

void SbcCounter::reset() {
  mode_ = kIdle;
  divisor_ = 0;
  running_ = false;
  segment_ns_ = segment_ticks_ = counts_at_load_ = 0;
}

uint32_t SbcCounter::count(uint64_t now) const {
  uint64_t t = ticks(now);
  if (mode_ == kOneShot) return t >= full() ? 0 : static_cast<uint32_t>(full() - t);
  if (mode_ == kIdle) return divisor_;
  // With divisor 5, t = 0 gives 5, t = 4 gives 1 and t = 5 gives 5 again.
  return static_cast<uint32_t>(full() - t % full());
}

uint64_t SbcCounter::terminal_counts(uint64_t now) const {
  return counts_at_load_ + counts_in(ticks(now));
}

std::optional<uint64_t> SbcCounter::terminal_count_ns(uint64_t k) const {
  if (!running_ || tick_ns_ == 0 || k <= counts_at_load_) return std::nullopt;
  uint64_t n = k - counts_at_load_; // the n-th since the load
  if (mode_ == kIdle || (mode_ == kOneShot && n > 1)) return std::nullopt;
  uint64_t at = n * full();
  if (at <= segment_ticks_) return segment_ns_; // passed already
  // Divisor 10, period 100 ns, stopped after 4 clocks and started again at 1000 ns: the first
  // terminal count comes at 1000 + 6 * 100 = 1600 ns.
  return segment_ns_ + (at - segment_ticks_) * tick_ns_;
}

} // namespace sim
