// arena.cpp - blocks of shared memory by handle.
#include "arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace brd::service {

// Hands out zeroed blocks and finds them again by handle under one mutex. Blocks are only ever
// appended, so a handle and the address resolved from it hold for the arena's life, even when the
// vector moves its entries.
void Arena::Block::Free::operator()(void *p) const {
  std::free(p);
}

uint32_t Arena::allocate(uint64_t bytes) {
  if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
  // Rounded up to a multiple of the alignment for aligned_alloc: 100 bytes take 128, while the
  // block still records 100.
  uint64_t rounded = (bytes + 63) / 64 * 64;
  void *memory = std::aligned_alloc(64, rounded);
  if (!memory) return 0;
  std::memset(memory, 0, rounded);
  std::lock_guard lock(mutex_);
  if (blocks_.size() >= 0xFFFFFFFEu) {
    std::free(memory);
    return 0;
  }
  blocks_.push_back(Block{std::unique_ptr<void, Block::Free>(memory), bytes});
  return static_cast<uint32_t>(blocks_.size());
}

void *Arena::resolve(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  if (handle == 0 || handle > blocks_.size()) return nullptr;
  return blocks_[handle - 1].memory.get();
}

uint64_t Arena::size(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  if (handle == 0 || handle > blocks_.size()) return 0;
  return blocks_[handle - 1].bytes;
}

uint64_t Arena::total_bytes() const {
  std::lock_guard lock(mutex_);
  uint64_t total = 0;
  for (const Block &block : blocks_)
    total += block.bytes;
  return total;
}

} // namespace brd::service
