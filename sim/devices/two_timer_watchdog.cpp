// two_timer_watchdog.cpp - the QUILLAZ/QUILLA two-timer watchdog.
#include "two_timer_watchdog.h"

namespace sim {

namespace {

// Joins the three count bytes, lowest first, and scales the count to nanoseconds. The bytes 0x00,
// 0x7D, 0x00 make 0x7D00 = 32000 counts, times 3125 is 100,000,000 ns, a tenth of a second. A zero
// count becomes 2^24 counts, about 52.4 s, so a period is never 0.
uint64_t count_ns(uint8_t low, uint8_t mid, uint8_t high) {
  uint64_t count = uint64_t{high} << 16 | uint64_t{mid} << 8 | low;
  return (count ? count : uint64_t{1} << 24) * TwoTimerWatchdog::kTickNs;
}

} // namespace

TwoTimerWatchdog::TwoTimerWatchdog(Clock &clock, const std::string &model)
    : WatchdogDevice(clock, {model + " timer 1 at 0x22", model + " timer 2 at 0x67"}) {}

void TwoTimerWatchdog::attach(IoSpace &io) {
  // read_reg() and write_reg() compare offsets with whole port numbers, so each window starts at
  // the port its first register is named after.
  io.attach(first_window_, kIndex, 2);
  io.attach(second_window_, kTrigger2, 6);
}

uint8_t TwoTimerWatchdog::reg(uint8_t index) const {
  return regs_[index];
}

uint8_t TwoTimerWatchdog::port(uint32_t port) const {
  // Port 0x68 is element 1 of second_; the trigger port 0x67 holds nothing and gives 0, like any
  // port outside the range.
  return port > kTrigger2 && port <= kCount2 + 2 ? second_[port - kTrigger2] : 0;
}

uint64_t TwoTimerWatchdog::period_ns(int n) const {
  if (n == 0) return count_ns(regs_[kCount1], regs_[kCount1 + 1], regs_[kCount1 + 2]);
  uint32_t c = kCount2 - kTrigger2;
  return count_ns(second_[c], second_[c + 1], second_[c + 2]);
}

uint8_t TwoTimerWatchdog::read_reg(uint32_t offset, uint64_t, Fault &fault) {
  if (offset == kIndex) return index_;
  // The 8-bit index cannot leave the 256 entries, so no range check is needed.
  if (offset == kData) return regs_[index_];
  if (offset == kTrigger2) {
    fault = Fault::WriteOnly;
    return 0;
  }
  if (offset > kTrigger2 && offset <= kCount2 + 2) return second_[offset - kTrigger2];
  fault = Fault::Unmapped;
  return 0;
}

void TwoTimerWatchdog::write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) {
  switch (offset) {
  case kIndex:
    index_ = value;
    return;
  case kData:
    write_first(index_, value, now);
    return;
  case kTrigger2:
    // Other values are ignored without a fault, and a stopped timer stays stopped.
    if (value == kTrigger2Value) timer(1).trigger(now, period_ns(1));
    return;
  case kControl2: // a write with the run bit (re)starts the count
    second_[1] = value;
    if (value & kRun)
      timer(1).start(now, period_ns(1));
    else
      timer(1).stop();
    return;
  default:
    if (offset > kTrigger2 && offset <= kCount2 + 2) {
      second_[offset - kTrigger2] = value; // options and count: taken at the next start
      return;
    }
    fault = Fault::Unmapped;
  }
}

void TwoTimerWatchdog::write_first(uint8_t reg, uint8_t value, uint64_t now) {
  if (reg == kTrigger1) {
    if (value & kRun) timer(0).trigger(now, period_ns(0));
    // Stored without kRun, so writing 0x41 reads back as 0x01.
    regs_[reg] = value & ~kRun; // the restart bit clears itself
    return;
  }
  if (reg == kControl1) { // a write with the run bit (re)starts the count
    regs_[reg] = value;
    // The period is computed at this moment: count bytes written later wait for the next start or
    // trigger.
    if (value & kRun)
      timer(0).start(now, period_ns(0));
    else
      timer(0).stop();
    return;
  }
  regs_[reg] = value;
}

void TwoTimerWatchdog::power_on() {
  index_ = 0;
  regs_ = {};
  second_ = {};
}

} // namespace sim
