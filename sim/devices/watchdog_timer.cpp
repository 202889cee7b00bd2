// watchdog_timer.cpp - the shared watchdog countdown and its report line.
#include "watchdog_timer.h"

#include <cstdio>

namespace sim {

void WatchdogTimer::start(uint64_t now, uint64_t period_ns) {
  running_ = true;
  period_ = period_ns;
  // Absolute time: started at 1000 with a period of 500, poll() is false at 1499 and expires at
  // 1500.
  deadline_ = now + period_ns;
}

void WatchdogTimer::trigger(uint64_t now, uint64_t period_ns) {
  // A trigger cannot revive a stopped or expired timer, and is not counted then.
  if (!running_) return;
  ++triggers_;
  start(now, period_ns);
}

bool WatchdogTimer::poll(uint64_t now) {
  if (!running_ || now < deadline_) return false;
  // Cleared at once, so later polls do not report the same expiry again.
  running_ = false;
  ++expiries_;
  std::string line = "sim: watchdog reset by " + label_;
  if (report_)
    report_(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
  return true;
}

WatchdogState WatchdogTimer::state() const {
  return {running_, period_, deadline_ns(), expiries_, triggers_};
}

} // namespace sim
