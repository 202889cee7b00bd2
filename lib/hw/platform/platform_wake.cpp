// platform_wake.cpp - timed waits of the service threads on CLOCK_MONOTONIC.
#include "platform_wake.h"

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace brd {
namespace {

timespec to_timespec(uint64_t ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000u);
  t.tv_nsec = static_cast<long>(ns % 1000000000u);
  return t;
}

} // namespace

uint64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

void make_wakeups_precise() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

bool spin_until_ns(uint64_t deadline_ns, const std::atomic<bool> *wake) {
  while (monotonic_ns() < deadline_ns)
    if (wake && wake->load(std::memory_order_acquire)) return false;
  return true;
}

bool sleep_until_ns(uint64_t deadline_ns, const std::atomic<bool> *wake) {
  if (deadline_ns > kWakeSpinNs) {
    timespec until = to_timespec(deadline_ns - kWakeSpinNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
  return spin_until_ns(deadline_ns, wake);
}

} // namespace brd
