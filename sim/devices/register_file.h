// register_file.h - a scripted register file: a device that records every access in
// order and answers reads from values or scripts that a test sets. Only tests make
// one (no machine-file model does), so its log is kept from the start.
#pragma once

#include "../device.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace sim {

class RegisterFile : public Device {
public:
  struct Access {
    bool write;
    Width width;
    uint32_t port;  // absolute port address
    uint32_t value; // value written, or value the read returned
    bool operator==(const Access &) const = default;
  };

  /// `base` is where the file is attached; it only labels the log.
  explicit RegisterFile(uint32_t base = 0) : base_(base) {}

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;

  /// The value later reads of `offset` return (writes also store here).
  void set(uint32_t offset, uint32_t value);
  /// Reads of `offset` return these values in turn, then fall back to the stored one.
  void script(uint32_t offset, std::vector<uint32_t> values);
  /// Reads of `offset` are answered by `fn`, given how many times it was read before.
  void on_read(uint32_t offset, std::function<uint32_t(uint32_t nth)> fn);
  /// Writes of `offset` are also given to `fn` (which must not call back into the file):
  /// a test can follow what was written, to answer reads from it.
  void on_write(uint32_t offset, std::function<void(uint32_t value)> fn);
  /// When false, writes are logged but do not change what reads return.
  void set_writes_latch(bool latch) { writes_latch_ = latch; }

  /// Stored value of `offset` (the last write, or what `set` gave; 0 if neither).
  uint32_t value(uint32_t offset) const;
  /// Every access in order, up to kLogLimit entries; past that reads are left out (a
  /// busy poll's thousands of reads) while writes are still kept, up to 2 * kLogLimit
  /// entries in all, and log_dropped() counts what was left out.
  std::vector<Access> log() const;
  /// Only the writes, in order.
  std::vector<Access> writes() const;
  /// Empties the log and its dropped count.
  void clear_log();
  uint64_t log_dropped() const;
  /// Stops (or resumes) keeping the log; it is on when the file is made.
  void keep_log(bool on);
  static constexpr size_t kLogLimit = size_t{1} << 16;
  /// Reads of `offset` so far.
  uint32_t read_count(uint32_t offset) const;

private:
  uint32_t base_;
  bool writes_latch_ = true;
  mutable std::mutex mutex_;
  std::map<uint32_t, uint32_t> values_;
  std::map<uint32_t, std::deque<uint32_t>> scripts_;
  std::map<uint32_t, std::function<uint32_t(uint32_t)>> handlers_;
  std::map<uint32_t, std::function<void(uint32_t)>> write_handlers_;
  std::map<uint32_t, uint32_t> read_counts_;
  void record(const Access &access);

  std::vector<Access> log_;
  bool logging_ = true;
  uint64_t dropped_ = 0;
};

} // namespace sim
