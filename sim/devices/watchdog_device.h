// watchdog_device.h - the frame of a watchdog that sits at fixed ports of its own:
// 8-bit registers behind one lock, an access log, one or two countdowns on the
// simulated clock, and the return to power-on values when a countdown expires (the
// machine would reset). The register map is each model's.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "access_log.h"
#include "watchdog_timer.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class WatchdogDevice : public Device {
public:
  using Fault = AccessFault;
  using Access = LoggedAccess;

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  /// Notices an expiry that has come due, so its report appears without an access.
  void sync() override;
  /// The earliest deadline of a running countdown.
  uint64_t next_event_ns() override;
  /// Power-on state; expiries counted so far stay counted.
  void reset();

  // --- test-facing side --------------------------------------------------------------
  /// Timer `n` (0 or 1), brought up to the clock.
  WatchdogState state(int n = 0);
  int timer_count() const { return static_cast<int>(timers_.size()); }
  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void clear_log();
  /// Sends the report lines of every timer to `report` instead of standard error.
  void on_report(std::function<void(const std::string &line)> report);

protected:
  /// One label per countdown, for its report line.
  WatchdogDevice(Clock &clock, std::vector<std::string> labels);

  /// One 8-bit register access, the lock held and expiries noticed.
  virtual uint8_t read_reg(uint32_t offset, uint64_t now, Fault &fault) = 0;
  virtual void write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) = 0;
  /// Registers to their power-on values (the countdowns are stopped already).
  virtual void power_on() = 0;

  WatchdogTimer &timer(int n) { return timers_[n]; }

private:
  void poll(uint64_t now);

  Clock &clock_;
  mutable std::mutex mutex_;
  std::vector<WatchdogTimer> timers_;
  AccessLog log_;
};

} // namespace sim
