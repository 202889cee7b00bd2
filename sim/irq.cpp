// irq.cpp - level-triggered interrupt lines with a rising-edge listener.
#include "irq.h"

namespace sim {

void IrqLine::raise() {
  if (level_.load(std::memory_order_acquire)) return; // already high: no edge
  if (level_.exchange(true, std::memory_order_acq_rel)) return;
  edges_.fetch_add(1, std::memory_order_acq_rel);
  if (owner_) owner_->rising(number_);
}

void IrqLine::reschedule() {
  if (owner_) owner_->rising(number_);
}

void IrqLine::lower() {
  level_.store(false, std::memory_order_release);
}

IrqController::IrqController() {
  for (int i = 0; i <= kLines; ++i) {
    lines_[i].owner_ = i < kLines ? this : nullptr;
    lines_[i].number_ = i < kLines ? i : -1;
  }
}

IrqLine &IrqController::line(int n) {
  return n >= 0 && n < kLines ? lines_[n] : lines_[kLines];
}

void IrqController::set_listener(Listener listener, void *context) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
  context_ = context;
}

void IrqController::rising(int line) {
  std::lock_guard lock(mutex_);
  if (listener_) listener_(context_, line);
}

} // namespace sim
