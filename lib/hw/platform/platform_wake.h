// platform_wake.h - waking a service thread on time. A thread that sleeps to a deadline
// wakes late by the kernel's timer slack (50 us by default, and more under load); the
// service threads of both platforms turn the slack off and sleep on CLOCK_MONOTONIC.
// brdSetSystemPriority (SCHED_FIFO) keeps other work from delaying them further.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace brd {

/// Nanoseconds of CLOCK_MONOTONIC.
uint64_t monotonic_ns();
/// Sets the calling thread's timer slack to its least, so its timed sleeps end when
/// asked rather than up to 50 us later.
void make_wakeups_precise();

/// Puts `thread` under SCHED_FIFO at `priority`; 0, or the errno of the refusal (0 for
/// a thread that does not run).
int set_thread_realtime(std::thread &thread, int priority);

/// The stretch before a device's deadline that the simulated machine's service thread
/// spends polling the clock: a sleeping thread woken by the kernel still comes tens of
/// microseconds late on a loaded host, and at the fastest pacing the FIFO lasts 100 us
/// above its threshold.
inline constexpr uint64_t kWakeSpinNs = 60000;
/// Polls CLOCK_MONOTONIC up to `deadline_ns`; false as soon as `wake` is true.
bool spin_until_ns(uint64_t deadline_ns, const std::atomic<bool> &wake);

} // namespace brd
