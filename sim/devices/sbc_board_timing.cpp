// sbc_board_timing.cpp - the single-board computers' time-driven side: the counters and
// their command register, counter 0 triggering conversions, counter 1 and the external
// input as interrupt sources, the FIFO threshold, and the interrupt line.
#include "sbc_board.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint64_t kTick10MHz = 100, kTick1MHz = 1000, kTick100kHz = 10000;

} // namespace

void SbcBoard::advance_to(uint64_t now) {
  // Conversions finish and triggers start new ones in time order; a conversion that
  // finishes at the instant of a trigger comes first, so the trigger finds it done.
  for (;;) {
    uint64_t done = pending_.empty() ? kNever : pending_.front().done_ns;
    uint64_t trigger = next_trigger_ns();
    if (std::min(done, trigger) > now) break;
    if (done <= trigger) {
      complete(pending_.front());
      pending_.pop_front();
      continue;
    }
    take_trigger(trigger, now);
  }
  if (clock_ctl_ & kEnableCounter1) { // several terminal counts before an acknowledge: one request
    uint64_t counts = counters_[1].terminal_counts(now);
    if (counts > counter1_edge_) counter1_request_ = true;
    counter1_edge_ = counts;
  }
}

bool SbcBoard::paced() const {
  return !(clock_ctl_ & kNotPaced);
}

uint64_t SbcBoard::next_trigger_ns() {
  if (!paced()) return kNever;
  if (!next_trigger_) next_trigger_ = counters_[0].terminal_count_ns(ad_edge_ + 1).value_or(kNever);
  return *next_trigger_;
}

void SbcBoard::take_trigger(uint64_t at, uint64_t now) {
  ++ad_edge_;
  next_trigger_.reset();
  if (!pending_.empty()) {
    // The converter is busy: this trigger and the others before it is done are lost.
    uint64_t done = pending_.back().done_ns;
    ad_edge_ = std::max(ad_edge_, counters_[0].terminal_counts(done - 1));
    return;
  }
  // A pacer left running while nobody drains the FIFO only overflows it: every trigger
  // due but the last is skipped at once instead of converting into a full FIFO.
  if (fifo_.size() >= fifo_capacity()) {
    uint64_t due = counters_[0].terminal_counts(now);
    if (due > ad_edge_) {
      overflow_ = true;
      if (auto last = counters_[0].terminal_count_ns(due)) {
        at = *last;
        ad_edge_ = due;
      }
    }
  }
  start_conversion(at);
}

void SbcBoard::set_counter_clocks(uint64_t now) {
  counters_[0].set_tick_ns(clock_ctl_ & kCounter0Slow ? kTick1MHz : kTick10MHz, now);
  uint64_t tick1 = clock_ctl_ & kCounter1Slow ? kTick100kHz : kTick10MHz;
  counters_[1].set_tick_ns(clock_ctl_ & kCounter1External ? 0 : tick1, now); // no pin driven
}

void SbcBoard::write_clock_control(uint8_t value, uint64_t now) {
  uint8_t old = clock_ctl_;
  clock_ctl_ = value;
  set_counter_clocks(now);
  // Triggers and terminal counts count from the moment their source is switched on.
  if (!(old & kEnableCounter1) && (value & kEnableCounter1))
    counter1_edge_ = counters_[1].terminal_counts(now);
  ad_edge_ = counters_[0].terminal_counts(now);
  next_trigger_.reset();
  reschedule();
}

// The counter command register. The encoding is the model's: the library writes stop,
// reset, mode 1, the data bytes and the mode (2 for a rate) to program a counter, start
// and stop bytes from its interrupt hooks, and the latch bit before reading the data
// bytes. A mode write loads the data bytes as the divisor.
void SbcBoard::write_counter_command(uint8_t value, uint64_t now) {
  int n = value & kCounter1 ? 1 : 0;
  SbcCounter &counter = counters_[n];
  if (value & kLatch) {
    uint32_t count = counter.count(now);
    counter_data_ = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                     static_cast<uint8_t>(n == 0 ? count >> 16 : 0)};
    return;
  }
  if (value & kStop) counter.stop(now);
  if (value & kReset) counter.restart(now);
  if (value & kOutput) counter_output_[n] = true;
  if (value & kModeMask) {
    uint32_t divisor = counter_data_[0] | counter_data_[1] << 8;
    if (n == 0) divisor |= counter_data_[2] << 16;
    counter.load(static_cast<SbcCounter::Mode>(value & kModeMask), divisor, now);
  }
  if (value & kGo) counter.start(now);
  if (n == 0) {
    ad_edge_ = counters_[0].terminal_counts(now);
    next_trigger_.reset();
  }
  reschedule();
}

uint8_t SbcBoard::pending_requests() const {
  uint8_t bits = 0;
  if ((clock_ctl_ & kEnableAd) && fifo_.size() >= threshold_of()) bits |= kEnableAd;
  if ((clock_ctl_ & kEnableExternal) && external_request_) bits |= kEnableExternal;
  if ((clock_ctl_ & kEnableCounter1) && counter1_request_) bits |= kEnableCounter1;
  return bits;
}

void SbcBoard::reschedule() {
  if (irq_ && (clock_ctl_ & (kEnableAd | kEnableCounter1))) irq_->reschedule();
}

void SbcBoard::update_irq() {
  bool level = pending_requests() != 0;
  if (level == line_) return; // the line only hears of changes
  line_ = level;
  if (irq_) irq_->set(level);
}

// The time the FIFO can reach its threshold at the earliest: the conversions under way,
// then whole triggers. Triggers that will find the converter busy are not foreseen, so
// the answer may be early, never late.
uint64_t SbcBoard::ad_deadline() {
  size_t need = threshold_of();
  size_t level = fifo_.size();
  if (level >= need || need > fifo_capacity()) return kNever;
  size_t missing = need - level;
  if (pending_.size() >= missing) return pending_[missing - 1].done_ns;
  missing -= pending_.size();
  if (!paced()) return kNever;
  bool scan = control_ & kScan;
  uint64_t per = !scan ? 1 : high_ >= low_ ? high_ - low_ + 1 : high_ - low_ + 17;
  uint64_t triggers = (missing + per - 1) / per;
  auto at = counters_[0].terminal_count_ns(ad_edge_ + triggers);
  if (!at) return kNever;
  uint64_t last = missing - (triggers - 1) * per;
  return *at + (last - 1) * scan_spacing_ns() + conversion_ns();
}

uint64_t SbcBoard::next_event_ns() {
  uint64_t next = kNever;
  {
    std::lock_guard lock(mutex_);
    advance_to(clock_.now_ns());
    update_irq();
    if (clock_ctl_ & kEnableAd) next = ad_deadline();
    if (clock_ctl_ & kEnableCounter1)
      if (auto tc = counters_[1].terminal_count_ns(counter1_edge_ + 1)) next = std::min(next, *tc);
  }
  return std::min(next, watchdog_->next_event_ns());
}

void SbcBoard::sync() {
  {
    std::lock_guard lock(mutex_);
    advance_to(clock_.now_ns());
    update_irq();
  }
  watchdog_->sync();
}

} // namespace sim
