// irq.cpp - level-triggered interrupt lines with a rising-edge listener.
#include "irq.h"

namespace sim {

// Adding 2 counts one edge above the level bit: state 4 (two edges, low) becomes 7 (three edges,
// high). A failed exchange reloads the state, so of several threads raising a low line only one
// makes the edge and calls the listener.
void IrqLine::raise() {
  uint32_t state = state_.load(std::memory_order_acquire);
  do {
    if (state & kLevel) return; // already high: no edge
  } while (!state_.compare_exchange_weak(state, (state + 2) | kLevel, std::memory_order_acq_rel,
                                         std::memory_order_acquire));
  if (owner_) owner_->rising(number_);
}

void IrqLine::reschedule() {
  if (owner_) owner_->rising(number_);
}

void IrqLine::lower() {
  // Clears the level bit alone; the edge count stays, 7 becoming 6.
  state_.fetch_and(~kLevel, std::memory_order_release);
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
  // Calling under the lock means that once set_listener returns, the previous listener is no
  // longer running.
  std::lock_guard lock(mutex_);
  if (listener_) listener_(context_, line);
}

} // namespace sim
