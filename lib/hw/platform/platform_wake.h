// platform_wake.h - waking a service thread on time. A thread that sleeps to a deadline
// wakes late by the kernel's timer slack (50 us by default) and the scheduler's latency;
// the service threads of both platforms turn the slack off and spend the last stretch
// before a deadline polling instead of sleeping.
#pragma once

#include <atomic>
#include <cstdint>

namespace brd {

/// Nanoseconds of CLOCK_MONOTONIC.
uint64_t monotonic_ns();
/// Sets the calling thread's timer slack to its least, so its timed sleeps end when
/// asked rather than up to 50 us later.
void make_wakeups_precise();

/// The stretch before a deadline that a waiting service thread polls rather than sleeps.
inline constexpr uint64_t kWakeSpinNs = 60000;

/// Sleeps to `deadline_ns` of CLOCK_MONOTONIC with clock_nanosleep, then polls the clock
/// for the last kWakeSpinNs. Returns early (false) when `wake` becomes true while it
/// polls; a sleep is not interrupted by it.
bool sleep_until_ns(uint64_t deadline_ns, const std::atomic<bool> *wake = nullptr);
/// Polls the clock up to `deadline_ns` or until `wake` becomes true (false then).
bool spin_until_ns(uint64_t deadline_ns, const std::atomic<bool> *wake);

} // namespace brd
