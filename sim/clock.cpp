// clock.cpp - real and virtual time for the simulated machine.
#include "clock.h"

#include <thread>

namespace sim {

// Reads time from an atomic counter in virtual mode, or as steady-clock time elapsed since
// construction in real mode.
Clock::Clock(Mode mode) : mode_(mode), origin_(std::chrono::steady_clock::now()) {}

uint64_t Clock::now_ns() const {
  if (mode_ == Mode::Virtual) return virtual_ns_.load(std::memory_order_relaxed);
  auto elapsed = std::chrono::steady_clock::now() - origin_;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void Clock::sleep_ms(uint32_t ms) {
  if (mode_ == Mode::Virtual) {
    // Widened before multiplying: 5000 ms is 5000000000 ns, past 32 bits.
    advance_ns(uint64_t{ms} * 1000000u);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace sim
