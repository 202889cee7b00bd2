// fifo_board_timing.cpp - the FIFO board's time-driven side: conversions finishing,
// counter 2 triggering them as the pacer, counter 0's edges as an interrupt source, the
// FIFO threshold, and the interrupt line.
#include "fifo_board.h"

#include <algorithm>

namespace sim {

namespace {

// Counter 0 clocks the D/A and user interrupts while offset 10 bit 1 selects it (else
// the external clock input does, which nothing drives here). The KORMAN has no such
// bit: its counter 0 always does.
bool counter0_gate(uint8_t enables, uint8_t control, FifoMember member) {
  if (!(enables & FifoBoard::kIntCounter0)) return false;
  return (control & FifoBoard::kCounter0Paces) || member == FifoMember::Korman;
}

} // namespace

void FifoBoard::advance_to(uint64_t now) {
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
  // An expiry stops the watchdog, as the machine would reset.
  watchdog_.poll(now);
  if (counter0_paces()) { // several edges before an acknowledge make one request
    uint64_t edges = timer_.edges(0, now);
    if (edges > counter0_edge_) counter0_request_ = true;
    counter0_edge_ = edges;
  }
}

uint64_t FifoBoard::next_trigger_ns() {
  if (!(int_enable_ & kIntPacer)) return kNever;
  if (!next_trigger_) next_trigger_ = timer_.edge_time_ns(2, pacer_edge_ + 1).value_or(kNever);
  return *next_trigger_;
}

void FifoBoard::take_trigger(uint64_t at, uint64_t now) {
  ++pacer_edge_;
  next_trigger_.reset();
  // A pacer left running once nobody drains the FIFO only overflows it: every trigger
  // due but the last is skipped at once instead of converting into a full FIFO.
  if (pending_.empty() && fifo_.size() >= fifo_capacity()) {
    uint64_t due = timer_.edges(2, now);
    if (due > pacer_edge_) {
      overflow_ = true;
      if (auto last = timer_.edge_time_ns(2, due)) {
        at = *last;
        pacer_edge_ = due;
      }
    }
  }
  start_conversion(at);
}

bool FifoBoard::counter0_paces() const {
  return counter0_gate(int_enable_, control_, member_);
}

// Triggers and counter edges count from the moment their source is switched on.
void FifoBoard::resync_sources(uint8_t old_enables, uint8_t old_control, uint64_t now) {
  if (!(old_enables & kIntPacer) && (int_enable_ & kIntPacer)) pacer_edge_ = timer_.edges(2, now);
  next_trigger_.reset();
  if (!counter0_gate(old_enables, old_control, member_) && counter0_paces())
    counter0_edge_ = timer_.edges(0, now);
}

size_t FifoBoard::threshold_of() const {
  bool korman = member_ == FifoMember::Korman; // 8 bits at offset 6; the others add page 2
  size_t pairs = korman ? threshold_low_ : (threshold_high_ & 3u) << 8 | threshold_low_;
  if (pairs == 0) pairs = korman ? 256 : 1024;
  return 2 * pairs;
}

uint64_t FifoBoard::conversion_ns() const {
  return std::max<uint64_t>(kConversionNs / speed_, 1);
}

bool FifoBoard::ad_request() const {
  return fifo_.size() >= (fifo_ctrl_ & kFifoEnable ? threshold_of() : 1);
}

uint8_t FifoBoard::pending_requests() const {
  uint8_t bits = 0;
  if ((int_enable_ & kIntAd) && ad_request()) bits |= kAdRequest;
  if ((int_enable_ & kIntCounter0) && counter0_request_) bits |= kCounter0Request;
  if ((int_enable_ & kIntExternal) && external_request_) bits |= kExternalRequest;
  return bits;
}

void FifoBoard::reschedule() {
  if (irq_ && (int_enable_ & (kIntAd | kIntCounter0))) irq_->reschedule();
}

void FifoBoard::update_irq() {
  bool level = pending_requests() != 0;
  if (level == line_) return; // the line only hears of changes
  line_ = level;
  if (irq_) irq_->set(level);
}

// The time the FIFO can reach its threshold at the earliest: the conversions under way,
// then whole triggers of the scan. Triggers that will find the converter busy are not
// foreseen, so the answer may be early, never late.
uint64_t FifoBoard::ad_deadline() {
  size_t need = fifo_ctrl_ & kFifoEnable ? threshold_of() : 1;
  size_t level = fifo_.size();
  if (level >= need || need > fifo_capacity()) return kNever; // high already, or never
  size_t missing = need - level;
  if (pending_.size() >= missing) return pending_[missing - 1].done_ns;
  missing -= pending_.size();
  if (!(int_enable_ & kIntPacer)) return kNever;
  bool scan = fifo_ctrl_ & kScanEnable;
  uint64_t per = !scan ? 1 : high_ >= low_ ? high_ - low_ + 1 : high_ - low_ + 33;
  uint64_t triggers = (missing + per - 1) / per;
  auto at = timer_.edge_time_ns(2, pacer_edge_ + triggers);
  if (!at) return kNever;
  uint64_t last = missing - (triggers - 1) * per; // conversions wanted of the last trigger
  return *at + (last - 1) * scan_spacing_ns() + conversion_ns();
}

uint64_t FifoBoard::next_event_ns() {
  std::lock_guard lock(mutex_);
  advance_to(clock_.now_ns());
  update_irq();
  uint64_t next = kNever;
  if (int_enable_ & kIntAd) next = ad_deadline();
  if (counter0_paces())
    if (auto edge = timer_.edge_time_ns(0, counter0_edge_ + 1)) next = std::min(next, *edge);
  return std::min(next, watchdog_.deadline_ns());
}

} // namespace sim
