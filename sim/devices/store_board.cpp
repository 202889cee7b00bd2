// store_board.cpp - locking, logging and the watchdog of the minimal board models.
#include "store_board.h"

namespace sim {

// Carries the common part of a minimal board: each access takes the lock, reads the clock, polls
// the watchdog, lets the derived board decode the offset and falls back to the stored bytes, then
// logs the outcome. Derived hooks run with the lock held, so they must not call the public
// methods, which lock again.
StoreBoard::StoreBoard(Clock &clock, uint32_t length, std::string watchdog_label)
    : regs_(length), timer_(std::move(watchdog_label)), clock_(clock) {}

void StoreBoard::poll(uint64_t now) {
  // An expiry that has come due resets the watchdog registers before the caller goes on, so an
  // access after the deadline sees power-on values.
  if (timer_.poll(now)) watchdog_power_on();
}

uint32_t StoreBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  poll(now);
  Fault fault = Fault::None;
  uint8_t value = 0;
  // Only byte accesses reach the board's decoding; other widths fault and change no register.
  if (width != Width::W8)
    fault = Fault::Width;
  else if (!read_special(offset, now, value, fault))
    value = offset < regs_.size() ? regs_[offset] : 0;
  // A fault set by read_special() also replaces its value with the floating one.
  uint32_t result = fault == Fault::None ? value : floating_value(width);
  log_.record({false, width, offset, 0, result, fault});
  return result;
}

void StoreBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  uint64_t now = clock_.now_ns();
  // Polling first means a trigger written after the deadline cannot undo the expiry.
  poll(now);
  Fault fault = Fault::None;
  auto v = static_cast<uint8_t>(value);
  if (width != Width::W8)
    fault = Fault::Width;
  else if (!write_special(offset, v, now, fault) && offset < regs_.size())
    regs_[offset] = v;
  log_.record({true, width, offset, 0, value, fault});
}

void StoreBoard::sync() {
  std::lock_guard lock(mutex_);
  poll(clock_.now_ns());
}

uint64_t StoreBoard::next_event_ns() {
  std::lock_guard lock(mutex_);
  // An expiry already due is handled before the next deadline is asked for.
  poll(clock_.now_ns());
  return timer_.deadline_ns();
}

uint8_t StoreBoard::reg(uint32_t offset) const {
  std::lock_guard lock(mutex_);
  // This is the stored byte, without polling or read_special(), so it can differ from what read()
  // returns.
  return offset < regs_.size() ? regs_[offset] : 0;
}

WatchdogState StoreBoard::watchdog() {
  std::lock_guard lock(mutex_);
  poll(clock_.now_ns());
  return timer_.state();
}

void StoreBoard::on_watchdog_report(std::function<void(const std::string &)> report) {
  std::lock_guard lock(mutex_);
  timer_.on_report(std::move(report));
}

std::vector<StoreBoard::Access> StoreBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

std::vector<StoreBoard::Access> StoreBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void StoreBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

} // namespace sim
