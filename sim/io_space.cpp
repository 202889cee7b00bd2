// io_space.cpp - port decoding for the simulated machine.
#include "io_space.h"

namespace sim {

IoSpace::IoSpace(Clock &clock) : clock_(clock), slots_(kPortCount) {}

void IoSpace::attach(Device &device, uint32_t base, uint32_t length) {
  for (uint32_t p = base; p < base + length && p < kPortCount; ++p) slots_[p] = {&device, base};
}

void IoSpace::detach(Device &device) {
  for (auto &slot : slots_)
    if (slot.device == &device) slot = {};
}

uint32_t IoSpace::floating(Width width) {
  switch (width) {
  case Width::W8: return 0xFF;
  case Width::W16: return 0xFFFF;
  default: return 0xFFFFFFFFu;
  }
}

uint32_t IoSpace::access_read(uint32_t port, Width width, bool run) {
  clock_.tick_access();
  uint32_t value = floating(width);
  if (port < kPortCount) {
    const Slot &slot = slots_[port];
    if (slot.device) value = slot.device->read(port - slot.base, width);
  }
  if (observer_) observer_({false, run, width, port, value});
  return value;
}

void IoSpace::access_write(uint32_t port, Width width, uint32_t value, bool run) {
  clock_.tick_access();
  if (port < kPortCount) {
    const Slot &slot = slots_[port];
    if (slot.device) slot.device->write(port - slot.base, width, value);
  }
  if (observer_) observer_({true, run, width, port, value});
}

void IoSpace::ins16(uint32_t port, uint16_t *buffer, uint32_t count) {
  // Traced runs are reported word by word; otherwise the device takes the run at once.
  if (observer_ || port >= kPortCount || !slots_[port].device) {
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = static_cast<uint16_t>(access_read(port, Width::W16, true));
    return;
  }
  clock_.advance_ns(uint64_t{count} * Clock::kAccessNs);
  const Slot &slot = slots_[port];
  slot.device->read_run(port - slot.base, buffer, count);
}

void IoSpace::outs16(uint32_t port, const uint16_t *buffer, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) access_write(port, Width::W16, buffer[i], true);
}

} // namespace sim
