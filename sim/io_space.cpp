// io_space.cpp - port decoding for the simulated machine.
#include "io_space.h"

#include <algorithm>

namespace sim {
namespace {

// Exclusive sets this, and accesses to paged devices compare it with their own space: the thread
// that holds bus_ exclusively must not lock it again, even shared, or it would wait on itself.
thread_local const IoSpace *t_exclusive = nullptr; // the space this thread holds, if any

} // namespace

// A nested guard on the same space leaves outer_ false and does nothing, so only the outermost one
// locks and unlocks. Locking waits until accesses to paged devices already under way have
// finished.
IoSpace::Exclusive::Exclusive(IoSpace &space) : space_(space), outer_(t_exclusive != &space) {
  if (!outer_) return;
  space_.bus_.lock();
  t_exclusive = &space_;
}

IoSpace::Exclusive::~Exclusive() {
  if (!outer_) return;
  t_exclusive = nullptr;
  space_.bus_.unlock();
}

IoSpace::IoSpace(Clock &clock) : clock_(clock) {}

void IoSpace::attach(Device &device, uint32_t base, uint32_t length) {
  // Summed in 64 bits so that it cannot wrap before the cut: base 0xFFF8 with length 16 ends at
  // 0x10000. A zero length or a base past the last port attaches nothing.
  uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{base} + length, kPortCount));
  if (base >= end) return;
  // The newcomer takes its ports: what an earlier range keeps is its parts outside.
  std::vector<Range> kept;
  kept.reserve(ranges_.size() + 2);
  for (const Range &r : ranges_) {
    if (r.end <= base || r.first >= end) {
      kept.push_back(r);
      continue;
    }
    // An earlier range can keep a part on each side: 0x300-0x31F overlaid at 0x308-0x30F leaves
    // 0x300-0x307 and 0x310-0x31F. Both keep the old base, so port 0x310 still reaches offset
    // 0x10.
    if (r.first < base) kept.push_back({r.first, base, r.device, r.base});
    if (r.end > end) kept.push_back({end, r.end, r.device, r.base});
  }
  kept.push_back({base, end, &device, base});
  // find() searches by halves and relies on this order.
  std::sort(kept.begin(), kept.end(),
            [](const Range &a, const Range &b) { return a.first < b.first; });
  ranges_ = std::move(kept);
}

void IoSpace::detach(Device &device) {
  std::erase_if(ranges_, [&](const Range &r) { return r.device == &device; });
}

const IoSpace::Range *IoSpace::find(uint32_t port) const {
  // The first range starting above the port; the one before it may hold the port.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), port,
                             [](uint32_t p, const Range &r) { return p < r.first; });
  if (it == ranges_.begin()) return nullptr;
  --it;
  return port < it->end ? &*it : nullptr;
}

uint32_t IoSpace::floating(Width width) {
  switch (width) {
  case Width::W8: return 0xFF;
  case Width::W16: return 0xFFFF;
  default: return 0xFFFFFFFFu;
  }
}

uint32_t IoSpace::access_read(uint32_t port, Width width, bool run) {
  const Range *range = find(port);
  if (range && range->device->paged() && t_exclusive != this) {
    std::shared_lock hold(bus_);
    return read_at(range, port, width, run);
  }
  return read_at(range, port, width, run);
}

uint32_t IoSpace::read_at(const Range *range, uint32_t port, Width width, bool run) {
  clock_.tick_access();
  uint32_t value = floating(width);
  if (range) value = range->device->read(port - range->base, width);
  // For a paged device bus_ may still be held shared here, so an observer must not construct an
  // Exclusive on this space.
  if (observer_) observer_({false, run, width, port, value});
  return value;
}

void IoSpace::access_write(uint32_t port, Width width, uint32_t value, bool run) {
  const Range *range = find(port);
  if (range && range->device->paged() && t_exclusive != this) {
    std::shared_lock hold(bus_);
    write_at(range, port, width, value, run);
    return;
  }
  write_at(range, port, width, value, run);
}

void IoSpace::write_at(const Range *range, uint32_t port, Width width, uint32_t value, bool run) {
  clock_.tick_access();
  if (range) range->device->write(port - range->base, width, value);
  if (observer_) observer_({true, run, width, port, value});
}

void IoSpace::ins16(uint32_t port, uint16_t *buffer, uint32_t count) {
  // Traced runs are reported word by word; otherwise the device takes the run at once.
  const Range *range = find(port);
  if (observer_ || !range) {
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = static_cast<uint16_t>(access_read(port, Width::W16, true));
    return;
  }
  // One hold covers the whole run, so another thread's Exclusive waits for its end; the
  // word-by-word path above locks anew for each word.
  std::shared_lock hold(bus_, std::defer_lock);
  if (range->device->paged() && t_exclusive != this) hold.lock();
  clock_.advance_ns(uint64_t{count} * Clock::kAccessNs);
  range->device->read_run(port - range->base, buffer, count);
}

void IoSpace::outs16(uint32_t port, const uint16_t *buffer, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) access_write(port, Width::W16, buffer[i], true);
}

} // namespace sim
