// arena.h - the interrupt service's shared memory: blocks that the service and the
// library both see, named by 32-bit handles (the payloads' 4-byte address fields).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace brd::service {

class Arena {
public:
  /// The largest block the service hands out.
  static constexpr uint64_t kMaxBlockBytes = 64u << 20;

  Arena() = default;
  Arena(const Arena &) = delete;
  Arena &operator=(const Arena &) = delete;

  /// A zero-filled block of `bytes`, 64-byte aligned; its handle, or 0 when it
  /// cannot be had. Blocks live as long as the arena.
  uint32_t allocate(uint64_t bytes);
  /// The block of `handle`, or null when there is none.
  void *resolve(uint32_t handle) const;
  /// Bytes of the block of `handle` (0 when there is none).
  uint64_t size(uint32_t handle) const;
  /// Bytes of all blocks.
  uint64_t total_bytes() const;

private:
  struct Block {
    struct Free {
      void operator()(void *p) const;
    };
    std::unique_ptr<void, Free> memory;
    uint64_t bytes;
  };
  mutable std::mutex mutex_;
  std::vector<Block> blocks_; // handle = index + 1
};

} // namespace brd::service
