// sbc_watchdog.cpp - the single-board computers' fixed-port watchdogs.
#include "sbc_watchdog.h"

#include <cstdio>

namespace sim {

namespace {

// Models two register-driven watchdogs on top of WatchdogDevice, which supplies the timer.
// Register writes are decoded here and turned into start, trigger and stop calls, each start or
// trigger carrying the period computed at that moment. A changed period or count therefore has no
// effect on a running countdown until the next such call. SbcWatchdog takes its period straight
// from a register, while ZeldWatchdog has separate loaded counts between its registers and the
// timer.
std::string label(const std::string &model, uint32_t port) {
  char at[16];
  std::snprintf(at, sizeof at, "0x%x", port);
  return model + " watchdog at " + at;
}

} // namespace

// --- 0x25C-0x25F ---------------------------------------------------------------------

SbcWatchdog::SbcWatchdog(Clock &clock, const std::string &model)
    : WatchdogDevice(clock, {label(model, kPort)}) {}

uint64_t SbcWatchdog::period_ns() const {
  // Only the upper four bits count: 0x30 gives 3 units or 300 ms, and 0x05 gives 0, which stands
  // for 16 units or 1.6 s.
  uint64_t value = period_ >> 4;
  return (value ? value : 16) * kUnitNs;
}

uint8_t SbcWatchdog::read_reg(uint32_t offset, uint64_t, Fault &fault) {
  switch (offset) {
  case kPeriod:
    return period_;
  case kOptions:
    return options_;
  case kControl:
    return control_;
  default:
    fault = offset == kTrigger ? Fault::WriteOnly : Fault::Unmapped;
    return 0;
  }
}

void SbcWatchdog::write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) {
  switch (offset) {
  case kTrigger:
    // Any other value is ignored without a fault, and the countdown goes on.
    if (value == kTriggerValue) timer(0).trigger(now, period_ns());
    return;
  case kPeriod:
    period_ = value; // taken at the next start or trigger
    return;
  case kOptions:
    options_ = value;
    return;
  case kControl: // a write with the enable bit (re)starts the period
    control_ = value;
    if (value & kEnable)
      timer(0).start(now, period_ns());
    else
      timer(0).stop();
    return;
  default:
    fault = Fault::Unmapped;
  }
}

void SbcWatchdog::power_on() {
  period_ = options_ = control_ = 0;
}

// --- ZELD ----------------------------------------------------------------------------

ZeldWatchdog::ZeldWatchdog(Clock &clock) : WatchdogDevice(clock, {label("ZELD", kPort)}) {}

uint8_t ZeldWatchdog::reg(uint8_t index) const {
  // The index wraps at the array size, so 33 reads register 1; write_reg() reports Unmapped for
  // such an index instead.
  return regs_[index % regs_.size()];
}

uint64_t ZeldWatchdog::period_ns() const {
  uint64_t first = loaded_ ? loaded_ : 65536;
  uint64_t second = 0;
  bool two_stages = (regs_[kControl] & kRun2) && !(regs_[kOptions] & kSingleStage);
  // With 1000 loaded for the first stage and 0 for the second, two stages give 1000 + 256 = 1256
  // ms.
  if (two_stages) second = loaded2_ ? loaded2_ : 256;
  return (first + second) * kMsNs;
}

uint8_t ZeldWatchdog::read_reg(uint32_t offset, uint64_t, Fault &fault) {
  if (offset == kIndex) return index_;
  if (offset == kData) return reg(index_);
  fault = Fault::Unmapped;
  return 0;
}

void ZeldWatchdog::write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) {
  if (offset == kIndex) {
    index_ = value;
    return;
  }
  if (offset != kData) {
    fault = Fault::Unmapped;
    return;
  }
  if (index_ >= regs_.size()) {
    fault = Fault::Unmapped;
    return;
  }
  if (index_ == kControl) {
    write_control(value, now);
    return;
  }
  // Count and options bytes are only stored here; they reach the timer through a later control
  // write.
  regs_[index_] = value;
}

// 0 stops the counter; the load bits copy the count registers into it; a write with the
// run bit (re)starts it with what is loaded.
void ZeldWatchdog::write_control(uint8_t value, uint64_t now) {
  // Stored before the timer starts, because period_ns() looks at the second-stage run bit in this
  // register.
  regs_[kControl] = value;
  // Loading comes before the start, so one write of 0x11 both loads and runs the new count. High
  // byte 3 and low byte 0xE8 give 1000 ms.
  if (value & kLoad) loaded_ = regs_[kCountHigh] << 8 | regs_[kCountLow];
  if (value & kLoad2) loaded2_ = regs_[kCount2];
  if (value & kRun)
    timer(0).start(now, period_ns());
  else
    timer(0).stop();
}

void ZeldWatchdog::power_on() {
  index_ = 0;
  regs_ = {};
  loaded_ = loaded2_ = 0;
}

} // namespace sim
