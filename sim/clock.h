// clock.h - the simulated machine's clock: the wall clock, or virtual time that
// advances only by port accesses and sleeps, so long time-outs cost no wall time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sim {

class Clock {
public:
  enum class Mode { Real, Virtual };

  /// Virtual time advanced by each port access: about one ISA bus cycle.
  static constexpr uint64_t kAccessNs = 1000;

  explicit Clock(Mode mode = Mode::Virtual);

  Mode mode() const { return mode_; }

  /// Nanoseconds since the clock was made.
  uint64_t now_ns() const;
  /// Milliseconds since the clock was made, in the 32-bit wrapping form.
  uint32_t now_ms() const { return static_cast<uint32_t>(now_ns() / 1000000u); }

  /// Moves virtual time forward; does nothing on the real clock.
  void advance_ns(uint64_t ns) {
    if (mode_ == Mode::Virtual) virtual_ns_.fetch_add(ns, std::memory_order_relaxed);
  }
  /// Moves virtual time forward to at least `ns` (never back); nothing on the real clock.
  void advance_to_ns(uint64_t ns) {
    if (mode_ != Mode::Virtual) return;
    uint64_t now = virtual_ns_.load(std::memory_order_relaxed);
    while (now < ns && !virtual_ns_.compare_exchange_weak(now, ns, std::memory_order_relaxed)) {
    }
  }
  /// One bus access worth of time.
  void tick_access() { advance_ns(kAccessNs); }

  /// Virtual time that one reading of the millisecond clock costs, so that a busy
  /// poll against a time-out ends after a bounded number of polls.
  static constexpr uint64_t kReadNs = 50000;
  /// The millisecond clock as a program reads it: virtual time moves on a little.
  uint32_t read_ms() {
    uint32_t now = now_ms();
    advance_ns(kReadNs);
    return now;
  }

  /// Sleeps: advances virtual time, or really sleeps on the real clock.
  void sleep_ms(uint32_t ms);

  /// Sets virtual time (tests use it to start near the 32-bit wrap).
  void set_virtual_ns(uint64_t ns) { virtual_ns_.store(ns, std::memory_order_relaxed); }

private:
  Mode mode_;
  std::atomic<uint64_t> virtual_ns_{0};
  std::chrono::steady_clock::time_point origin_;
};

} // namespace sim
