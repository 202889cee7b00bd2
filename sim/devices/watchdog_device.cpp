// watchdog_device.cpp - locking, logging and expiry for the fixed-port watchdogs.
#include "watchdog_device.h"

#include <algorithm>

namespace sim {

WatchdogDevice::WatchdogDevice(Clock &clock, std::vector<std::string> labels) : clock_(clock) {
  // The number of labels fixes the number of countdowns for the life of the device.
  for (std::string &label : labels)
    timers_.emplace_back(std::move(label));
}

// An expiry resets the machine: every countdown of the block stops with it.
void WatchdogDevice::poll(uint64_t now) {
  bool expired = false;
  for (WatchdogTimer &t : timers_)
    expired = t.poll(now) || expired;
  if (!expired) return;
  for (WatchdogTimer &t : timers_)
    t.stop();
  power_on();
}

uint32_t WatchdogDevice::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  // Polled before the access, so an access after the deadline meets power-on registers, and a late
  // trigger finds its timer stopped.
  poll(now);
  Fault fault = Fault::None;
  uint32_t value = width == Width::W8 ? read_reg(offset, now, fault) : 0;
  if (width != Width::W8) fault = Fault::Width;
  // On any fault the floating value replaces what read_reg() returned, and the log keeps the value
  // the caller receives.
  if (fault != Fault::None) value = floating_value(width);
  log_.record({false, width, offset, 0, value, fault});
  return value;
}

void WatchdogDevice::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  poll(now);
  Fault fault = Fault::None;
  if (width == Width::W8)
    write_reg(offset, static_cast<uint8_t>(value), now, fault);
  else
    fault = Fault::Width;
  log_.record({true, width, offset, 0, value, fault});
}

void WatchdogDevice::sync() {
  std::lock_guard lock(mutex_);
  poll(clock_.now_ns());
}

uint64_t WatchdogDevice::next_event_ns() {
  std::lock_guard lock(mutex_);
  poll(clock_.now_ns());
  uint64_t next = kNever;
  // A stopped timer contributes kNever, which is also the result when none is running.
  for (const WatchdogTimer &t : timers_)
    next = std::min(next, t.deadline_ns());
  return next;
}

void WatchdogDevice::reset() {
  std::lock_guard lock(mutex_);
  // Stops without polling, so a deadline that has passed unnoticed is neither counted nor
  // reported.
  for (WatchdogTimer &t : timers_)
    t.stop();
  power_on();
}

WatchdogState WatchdogDevice::state(int n) {
  std::lock_guard lock(mutex_);
  poll(clock_.now_ns());
  // An n outside the range selects timer 0, so state(1) on a one-timer device describes timer 0.
  return timers_[n > 0 && n < timer_count() ? n : 0].state();
}

std::vector<WatchdogDevice::Access> WatchdogDevice::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

std::vector<WatchdogDevice::Access> WatchdogDevice::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void WatchdogDevice::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void WatchdogDevice::on_report(std::function<void(const std::string &)> report) {
  std::lock_guard lock(mutex_);
  for (WatchdogTimer &t : timers_)
    t.on_report(report);
}

} // namespace sim
