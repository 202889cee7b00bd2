// digital_wave.h - a digital signal on a pin, a constant level or a square wave, with
// exact edge arithmetic in whole nanoseconds: how many edges lie in a stretch of
// simulated time and when the k-th edge comes, without stepping through them.
#pragma once

#include <cstdint>

namespace sim {

/// A square wave rises at time 0, is high for the first half of each period and low
/// for the second; its half period is `half_num / half_den` nanoseconds, so a wave of
/// any whole frequency in Hz and the chips' divided clocks are both exact.
class DigitalWave {
public:
  /// Frequencies above this are refused by the machine file; the arithmetic below stays
  /// within 64 bits for them over any simulated time a test reaches.
  static constexpr uint64_t kMaxHz = 20000000;

  DigitalWave() = default;
  static DigitalWave constant(bool high) {
    DigitalWave w;
    w.level_ = high;
    return w;
  }
  /// A square wave of `hz` (1..kMaxHz).
  static DigitalWave square_hz(uint64_t hz) { return DigitalWave(1000000000u, 2 * hz); }
  /// A square wave whose period is a whole, even number of nanoseconds.
  static DigitalWave period_ns(uint64_t ns) { return DigitalWave(ns / 2, 1); }

  bool is_constant() const { return half_num_ == 0; }

  /// Half-period boundaries in (0, t]: boundary j lies at j half periods; even ones
  /// rise, odd ones fall.
  uint64_t boundaries(uint64_t t) const {
    if (is_constant()) return 0;
    const uint64_t whole = t / half_num_, rest = t % half_num_; // rest * den stays small
    return whole * half_den_ + rest * half_den_ / half_num_;
  }
  /// The time of boundary j (j >= 1): the first whole nanosecond at or after it.
  uint64_t boundary_time(uint64_t j) const {
    const uint64_t whole = j / half_den_, rest = j % half_den_;
    return whole * half_num_ + (rest * half_num_ + half_den_ - 1) / half_den_;
  }

  /// The level just after `t` (an edge at exactly `t` has happened).
  bool level_at(uint64_t t) const { return is_constant() ? level_ : boundaries(t) % 2 == 0; }
  /// Rising (or falling) edges in (0, t].
  uint64_t edges(uint64_t t, bool rising) const {
    const uint64_t b = boundaries(t);
    return rising ? b / 2 : (b + 1) / 2;
  }
  /// The time of the k-th rising (or falling) edge after time 0, k >= 1; a constant
  /// level has none (UINT64_MAX).
  uint64_t edge_time(uint64_t k, bool rising) const {
    if (is_constant()) return UINT64_MAX;
    return boundary_time(rising ? 2 * k : 2 * k - 1);
  }
  /// The first boundary (either edge) after `t`; UINT64_MAX for a constant.
  uint64_t next_change(uint64_t t) const {
    return is_constant() ? UINT64_MAX : boundary_time(boundaries(t) + 1);
  }

  bool operator==(const DigitalWave &) const = default;

private:
  DigitalWave(uint64_t num, uint64_t den) : half_num_(num), half_den_(den) {}

  uint64_t half_num_ = 0; // 0: a constant level
  uint64_t half_den_ = 1;
  bool level_ = false;
};

} // namespace sim
