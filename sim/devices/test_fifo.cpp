// test_fifo.cpp - the threshold-interrupting sample FIFO.
#include "test_fifo.h"

#include <algorithm>

namespace sim {

// Queues 16-bit samples in a ring and raises an interrupt line while the level is at or above a
// threshold. Samples are pushed into the ring, or promised by generate() and made only when read.
// Register accesses and test calls share one mutex, and those that can change the level or the
// request condition end by re-evaluating the line. The ring has at least one slot, so the index
// arithmetic never divides by zero.
TestFifo::TestFifo(IrqLine &line, uint32_t capacity) : line_(line), ring_(std::max(capacity, 1u)) {}

// The sample number and the delivered, underrun and fault totals are not cleared, so they run on
// across a reset.
void TestFifo::reset() {
  std::lock_guard lock(mutex_);
  head_ = count_ = 0;
  control_ = 0;
  threshold_ = 1;
  overflow_ = false;
  generating_ = 0;
  update_irq_locked();
}

uint32_t TestFifo::level_locked() const {
  uint64_t level = count_ + generating_;
  // The level is capped at the ring size: 1000 promised samples in a ring of 512 read as 512.
  return static_cast<uint32_t>(std::min<uint64_t>(level, ring_.size()));
}

void TestFifo::store_locked(uint16_t sample) {
  // When the ring is full the new sample is dropped and the older ones stay.
  if (count_ == ring_.size()) {
    overflow_ = true;
    return;
  }
  // With 4 slots, head 3 and 2 samples held, the next goes to slot 5 % 4 = 1.
  ring_[(head_ + count_) % ring_.size()] = sample;
  ++count_;
}

uint16_t TestFifo::pop_locked() {
  // Stored samples go out first; promised ones are numbered only once the ring is empty.
  if (count_ == 0 && generating_ > 0) {
    --generating_;
    ++delivered_;
    return static_cast<uint16_t>(counter_++);
  }
  if (count_ == 0) {
    ++underruns_;
    // 0xFFFF can also be a real sample, so underruns_ is what tells the two apart.
    return 0xFFFF;
  }
  uint16_t sample = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --count_;
  ++delivered_;
  return sample;
}

void TestFifo::update_irq_locked() {
  bool request = (control_ & kControlIrqEnable) && level_locked() >= threshold_;
  if (request == request_) return; // the line only hears of changes
  request_ = request;
  line_.set(request);
}

uint32_t TestFifo::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  bool word = width == Width::W16;
  switch (offset) {
  case kData: {
    if (!word) break;
    uint16_t sample = pop_locked();
    // Reading below the threshold withdraws the request; a generator that still has
    // a FIFO's worth to give keeps it (the common case, so it is tested first).
    if (count_ != 0 || generating_ < threshold_) update_irq_locked();
    return sample;
  }
  case kLevel:
    if (!word) break;
    return level_locked();
  case kControl:
    if (width != Width::W8) break;
    return control_;
  case kThreshold:
    if (!word) break;
    return threshold_;
  case kStatus: {
    if (width != Width::W8) break;
    uint8_t status = line_.asserted() ? kStatusIrq : 0;
    return status | (overflow_ ? kStatusOverflow : 0);
  }
  default:
    break;
  }
  // Unknown offsets and wrong widths end up here; a data read of the wrong width takes no sample.
  ++faults_;
  return 0xFFFFFFFFu;
}

void TestFifo::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  if (offset == kControl && width == Width::W8) {
    // Only the enable bit is kept, so the reset bit acts once and reads back as 0.
    control_ = static_cast<uint8_t>(value & kControlIrqEnable);
    if (value & kControlReset) {
      head_ = count_ = 0;
      generating_ = 0;
      overflow_ = false;
    }
    update_irq_locked();
    return;
  }
  if (offset == kThreshold && width == Width::W16) {
    // A threshold of 0 would be met by an empty FIFO and hold the request up, so it becomes 1;
    // 0x10000 is cut to 0 and also gives 1.
    threshold_ = static_cast<uint16_t>(std::max<uint32_t>(value & 0xFFFF, 1));
    update_irq_locked();
    return;
  }
  ++faults_;
}

void TestFifo::push(const uint16_t *samples, uint32_t count) {
  std::lock_guard lock(mutex_);
  for (uint32_t i = 0; i < count; ++i)
    store_locked(samples[i]);
  // The line is evaluated once after the whole batch, so it changes at most once per push.
  update_irq_locked();
}

void TestFifo::push_sequence(uint32_t count) {
  std::lock_guard lock(mutex_);
  // The number advances even when the sample is dropped, so an overflow leaves a gap in the
  // sequence.
  for (uint32_t i = 0; i < count; ++i)
    store_locked(static_cast<uint16_t>(counter_++));
  update_irq_locked();
}

void TestFifo::generate(uint64_t samples) {
  std::lock_guard lock(mutex_);
  // Promised samples add up across calls and take no ring space, so their number is not bound by
  // the capacity.
  generating_ += samples;
  update_irq_locked();
}

uint32_t TestFifo::next_number() const {
  std::lock_guard lock(mutex_);
  return counter_;
}

uint64_t TestFifo::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

uint32_t TestFifo::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

uint32_t TestFifo::underruns() const {
  std::lock_guard lock(mutex_);
  return underruns_;
}

} // namespace sim
