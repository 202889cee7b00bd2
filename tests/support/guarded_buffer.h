// guarded_buffer.h - a caller's sample buffer followed by a guard region, to show
// that nothing is ever written past the samples the caller asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brdtest {

class GuardedBuffer {
public:
  static constexpr uint16_t kGuard = 0xDEAD;

  explicit GuardedBuffer(size_t guard_samples) : guard_samples_(guard_samples) {}

  /// A fresh buffer of `samples`, every word (guard included) set to kGuard.
  uint16_t *make(uint32_t samples) {
    storage_.assign(samples + guard_samples_, kGuard);
    samples_ = samples;
    return storage_.data();
  }
  bool intact() const {
    for (size_t i = samples_; i < storage_.size(); ++i)
      if (storage_[i] != kGuard) return false;
    return true;
  }
  uint16_t operator[](size_t i) const { return storage_[i]; }

private:
  size_t guard_samples_;
  std::vector<uint16_t> storage_;
  uint32_t samples_ = 0;
};

} // namespace brdtest
