// access_log.h - the record of bus accesses that device models keep for tests: each
// access with the page it found and, where the register refused it, why.
#pragma once

#include "../device.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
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

/// Not locked: the model that owns it locks around every call. The log is off when a
/// model is made (a program's machine must not grow by every access; tests that assert
/// on the traffic switch it on) and bounded when on; refused accesses are kept apart,
/// whether or not the log is, up to their own bound.
class AccessLog {
public:
  /// Entries kept at most: past that recording stops (a test asserts on the start of
  /// its traffic) and dropped() counts the accesses left out.
  static constexpr size_t kLimit = size_t{1} << 16;
  /// Refused accesses kept at most (a program repeating a bad access must not grow).
  static constexpr size_t kFaultLimit = 256;

  void record(const LoggedAccess &access) {
    if (access.fault != AccessFault::None && faults_.size() < kFaultLimit)
      faults_.push_back(access);
    if (!keep_) return;
    if (entries_.size() < kLimit)
      entries_.push_back(access);
    else
      ++dropped_;
  }
  const std::vector<LoggedAccess> &entries() const { return entries_; }
  const std::vector<LoggedAccess> &faults() const { return faults_; }
  uint64_t dropped() const { return dropped_; }
  /// Empties the log, its dropped count and the refused accesses.
  void clear() {
    entries_.clear();
    faults_.clear();
    dropped_ = 0;
  }
  void keep(bool on) { keep_ = on; }

private:
  std::vector<LoggedAccess> entries_;
  std::vector<LoggedAccess> faults_;
  uint64_t dropped_ = 0;
  bool keep_ = false;
};

/// The bus side of a device of byte registers without pages: an access of another width
/// is refused as a fault (reads float), every access is logged. `read8(offset, fault)` and
/// `write8(offset, value, fault)` answer the byte accesses.
template <typename Read8>
uint32_t byte_register_read(AccessLog &log, uint32_t offset, Width width, Read8 read8) {
  AccessFault fault = AccessFault::None;
  uint32_t value = floating_value(width);
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    value = read8(offset, fault);
  log.record({false, width, offset, 0, value, fault});
  return value;
}
template <typename Write8>
void byte_register_write(AccessLog &log, uint32_t offset, Width width, uint32_t value,
                         Write8 write8) {
  AccessFault fault = AccessFault::None;
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    write8(offset, static_cast<uint8_t>(value), fault);
  log.record({true, width, offset, 0, value, fault});
}

/// The test-facing side of a model's log, with a lock of its own (taken inside the
/// model's lock, never around it): a model derives from it and records each access.
class LoggingModel {
public:
  void keep_log(bool on) {
    std::lock_guard lock(log_mutex_);
    log_.keep(on);
  }
  std::vector<LoggedAccess> log() const {
    std::lock_guard lock(log_mutex_);
    return log_.entries();
  }
  std::vector<LoggedAccess> faults() const {
    std::lock_guard lock(log_mutex_);
    return log_.faults();
  }
  void clear_log() {
    std::lock_guard lock(log_mutex_);
    log_.clear();
  }

protected:
  void record(const LoggedAccess &access) {
    std::lock_guard lock(log_mutex_);
    log_.record(access);
  }

private:
  mutable std::mutex log_mutex_;
  AccessLog log_;
};

} // namespace sim
