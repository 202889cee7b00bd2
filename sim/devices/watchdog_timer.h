// watchdog_timer.h - one watchdog countdown on the simulated clock, shared by every
// watchdog model: started with a period, restarted by a trigger, and on expiry it
// reports `sim: watchdog reset ...` on standard error once and stops, as the machine
// would after the reset it causes; the simulated run itself goes on.
#pragma once

#include "../device.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sim {

/// What a test sees of one watchdog timer.
struct WatchdogState {
  bool running = false;
  uint64_t period_ns = 0;
  uint64_t deadline_ns = Device::kNever; // kNever while stopped
  uint32_t expiries = 0;                 // resets caused so far
  uint32_t triggers = 0;                 // restarts of a running timer
};

/// Not locked: the model that owns it locks around every call.
class WatchdogTimer {
public:
  /// `label` names the timer in the report: "sim: watchdog reset by LABEL".
  explicit WatchdogTimer(std::string label = "watchdog") : label_(std::move(label)) {}

  /// Starts (or restarts) the countdown at `now`.
  void start(uint64_t now, uint64_t period_ns);
  /// Restarts a running countdown with `period_ns`; nothing when stopped.
  void trigger(uint64_t now, uint64_t period_ns);
  void stop() { running_ = false; }
  bool running() const { return running_; }
  uint64_t deadline_ns() const { return running_ ? deadline_ : Device::kNever; }

  /// Expires the timer when its deadline has come by `now`: reports, counts and stops.
  /// True when it expired in this call (the owner then returns to its power-on state).
  bool poll(uint64_t now);

  WatchdogState state() const;
  const std::string &label() const { return label_; }
  void set_label(std::string label) { label_ = std::move(label); }
  /// Where the report line goes (without its newline); by default standard error. It
  /// is called with the owner's lock held, so it must not touch the model.
  void on_report(std::function<void(const std::string &line)> report) {
    report_ = std::move(report);
  }

private:
  std::string label_;
  std::function<void(const std::string &)> report_;
  bool running_ = false;
  uint64_t period_ = 0, deadline_ = 0;
  uint32_t expiries_ = 0, triggers_ = 0;
};

} // namespace sim
