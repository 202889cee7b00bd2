// watchdog_block.cpp - the watchdog register block model and its machine-file entry.
#include "watchdog_block.h"

#include "../machine_file.h"

#include <cstdio>

namespace sim {

WatchdogBlock::WatchdogBlock(Clock &clock) : clock_(clock) {
  power_on();
}

// Leaves reloads_, refused_ and resets_ alone, so the tallies span resets. Takes no lock: reset()
// and expire_if_due() call it with mutex_ held, the constructor before the object is shared.
void WatchdogBlock::power_on() {
  counters_[0] = counters_[1] = 0;
  page_ = 0;
  page_state_ = PageState::Closed;
  control_ = 0;
  period_start_ns_ = 0;
}

void WatchdogBlock::reset() {
  std::lock_guard lock(mutex_);
  power_on();
}

void WatchdogBlock::restart_period() {
  period_start_ns_ = clock_.now_ns();
}

// Expiry is noticed lazily: read(), write() and resets() call this first, with mutex_ held, and
// nothing happens between calls. power_on() clears the run bit, so one expiry is counted once
// however late it is noticed.
bool WatchdogBlock::expire_if_due() {
  if (!(control_ & kControlRun)) return false;
  // Widened to 64 bits before the multiplication, which would overflow 32. Loads of 30000 and 5000
  // give 35,000,000,000 ns, or 35 s. The loads are read at each check, so changing one while
  // running moves the expiry.
  uint64_t period_ns = (uint64_t{counters_[0]} + counters_[1]) * 1000000u;
  if (clock_.now_ns() - period_start_ns_ < period_ns) return false;
  ++resets_;
  power_on();
  return true;
}

uint32_t WatchdogBlock::read(uint32_t offset, Width width) {
  // Carries the verdict out of the locked scope, so that report_ runs with mutex_ released and can
  // call accessors that take it.
  bool reset_now;
  uint32_t value = 0xFF;
  {
    std::lock_guard lock(mutex_);
    // Comes before the decode, so a read after the deadline already sees power-on values.
    reset_now = expire_if_due();
    if (width == Width::W8) {
      switch (offset) {
      case kCounter0:
      case kCounter0 + 1:
      case kCounter0 + 2:
        // With 0x012345 loaded, offset +1 shifts by 8 and gives 0x23.
        value = (counters_[0] >> (8 * (offset - kCounter0))) & 0xFF;
        break;
      case kCounter1:
      case kCounter1 + 1:
      case kCounter1 + 2:
        value = (counters_[1] >> (8 * (offset - kCounter1))) & 0xFF;
        break;
      case kPage:
        value = page_;
        break;
      case kReload:
        value = 0;
        break;
      case kControl:
        value = control_;
        break;
      default:
        break;
      }
    } else {
      value = width == Width::W16 ? 0xFFFF : 0xFFFFFFFFu;
    }
  }
  if (reset_now && report_) report_();
  return value;
}

// A write to any register but the page register needs the page pair just before it.
bool WatchdogBlock::write_register(uint32_t offset, uint8_t value) {
  // The page register is always writable and steps the state: 0x80 gives First from any state,
  // 0x86 gives Open only from First, and any other value closes. So 0x80, 0x80, 0x86 opens, while
  // 0x86 alone does not.
  if (offset == kPage) {
    page_ = value;
    if (value == kPageFirst)
      page_state_ = PageState::First;
    else if (value == kPageSecond && page_state_ == PageState::First)
      page_state_ = PageState::Open;
    else
      page_state_ = PageState::Closed;
    return true;
  }
  if (page_state_ != PageState::Open) return false;
  // Closed before the decode, so even a write refused below uses up the opening, and loading a
  // 24-bit counter takes three page pairs.
  page_state_ = PageState::Closed;
  switch (offset) {
  case kCounter0:
  case kCounter0 + 1:
  case kCounter0 + 2: {
    uint32_t shift = 8 * (offset - kCounter0);
    // Replaces one byte and keeps the others: writing 0xAB at +1 over 0x012345 clears the bits of
    // 0xFF00 and gives 0x01AB45.
    counters_[0] = (counters_[0] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
    return true;
  }
  case kCounter1:
  case kCounter1 + 1:
  case kCounter1 + 2: {
    uint32_t shift = 8 * (offset - kCounter1);
    counters_[1] = (counters_[1] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
    return true;
  }
  case kReload:
    if (value != kReloadCounters) return false;
    ++reloads_;
    restart_period();
    return true;
  case kControl: {
    bool was_running = control_ & kControlRun;
    control_ = value;
    // Only the change from stopped to running begins a period. Writing the run bit again while
    // running does not postpone the expiry; that takes a reload.
    if ((control_ & kControlRun) && !was_running) restart_period();
    return true;
  }
  default:
    return false;
  }
}

void WatchdogBlock::write(uint32_t offset, Width width, uint32_t value) {
  bool reset_now;
  {
    std::lock_guard lock(mutex_);
    // An expiry closes the page, so a reload that arrives after the deadline is refused even if
    // its page pair came in time.
    reset_now = expire_if_due();
    // The width test comes first, so a wide write is counted as refused without touching the page
    // state.
    if (width != Width::W8 || !write_register(offset, static_cast<uint8_t>(value))) ++refused_;
  }
  if (reset_now && report_) report_();
}

uint32_t WatchdogBlock::counter(int n) const {
  std::lock_guard lock(mutex_);
  // The mask keeps the index at 0 or 1 for any n.
  return counters_[n & 1];
}

bool WatchdogBlock::running() const {
  std::lock_guard lock(mutex_);
  return control_ & kControlRun;
}

uint32_t WatchdogBlock::reloads() const {
  std::lock_guard lock(mutex_);
  return reloads_;
}

uint32_t WatchdogBlock::refused_writes() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

// Not const, because asking can itself carry out a due expiry and report it.
uint32_t WatchdogBlock::resets() {
  bool reset_now;
  uint32_t count;
  {
    std::lock_guard lock(mutex_);
    reset_now = expire_if_due();
    count = resets_;
  }
  if (reset_now && report_) report_();
  return count;
}

void WatchdogBlock::on_reset(std::function<void()> report) {
  std::lock_guard lock(mutex_);
  report_ = std::move(report);
}

void register_watchdog_block(ModelRegistry &registry) {
  registry.add(
      {"WDOGBLOCK", {}, [](Machine &machine, const ModelLine &line) -> std::string {
         auto &block =
             machine.add_device<WatchdogBlock>(line.base, WatchdogBlock::kLength, machine.clock());
         uint32_t base = line.base;
         // Captures a copy of the base, since the callback outlives this call and its line
         // reference.
         block.on_reset([base] {
           std::fprintf(stderr,
                        "sim: watchdog reset: WDOGBLOCK at 0x%x expired, the machine resets\n",
                        base);
         });
         return "";
       }});
}

} // namespace sim
