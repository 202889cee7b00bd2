// platform_wake.cpp - the clock and the timer slack of the service threads.
#include "platform_wake.h"

#include <ctime>
#include <pthread.h>
#include <sys/prctl.h>

namespace brd {

uint64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The cast comes before the multiplication, so the product is 64 bits wide: 2 s and 5 ns give
  // 2000000005.
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

void make_wakeups_precise() {
  // The slack is 1 ns because 0 would restore the thread's default slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

int set_thread_realtime(std::thread &thread, int priority) {
  if (!thread.joinable()) return 0;
  sched_param param{};
  param.sched_priority = priority;
  return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param);
}

bool spin_until_ns(uint64_t deadline_ns, const std::atomic<bool> &wake) {
  // The clock is tested first: a deadline already past gives true even when `wake` is set.
  while (monotonic_ns() < deadline_ns)
    if (wake.load(std::memory_order_acquire)) return false;
  return true;
}

} // namespace brd
