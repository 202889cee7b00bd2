// access_log.h - the record of bus accesses that device models keep for tests: each
// access with the page it found and, where the register refused it, why.
#pragma once

#include "../device.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

/// Why a model refused an access.
enum class AccessFault : uint8_t {
  None,
  Width,     // a width the register does not take
  WriteOnly, // a read of a write-only register
  ReadOnly,  // a write to a read-only register
  Unmapped,  // nothing at this offset on this page of this member
  Disabled,  // needs the enhanced features switched on
  Locked,    // the register wants its unlock or key first
};

struct LoggedAccess {
  bool write;
  Width width;
  uint32_t offset;
  uint8_t page; // the page selected at the access (0 where a model has none)
  uint32_t value;
  AccessFault fault;
  bool operator==(const LoggedAccess &) const = default;
};

/// What a read of nothing returns: all ones, as on an ISA bus.
inline uint32_t floating_value(Width width) {
  switch (width) {
  case Width::W8:
    return 0xFF;
  case Width::W16:
    return 0xFFFF;
  default:
    return 0xFFFFFFFFu;
  }
}

/// Not locked: the model that owns it locks around every call.
class AccessLog {
public:
  /// Entries kept at most; later accesses are dropped.
  static constexpr size_t kLimit = size_t{1} << 20;

  void record(const LoggedAccess &access) {
    if (keep_ && entries_.size() < kLimit) entries_.push_back(access);
  }
  const std::vector<LoggedAccess> &entries() const { return entries_; }
  std::vector<LoggedAccess> faults() const {
    std::vector<LoggedAccess> out;
    for (const LoggedAccess &a : entries_)
      if (a.fault != AccessFault::None) out.push_back(a);
    return out;
  }
  void clear() { entries_.clear(); }
  /// Stops (or resumes) recording; benchmarks turn it off, as a log growing by every
  /// FIFO word costs its copies.
  void keep(bool on) { keep_ = on; }

private:
  std::vector<LoggedAccess> entries_;
  bool keep_ = true;
};

} // namespace sim
