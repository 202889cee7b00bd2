// register_file.cpp - the scripted register file.
#include "register_file.h"

namespace sim {

namespace {
// Answers a read from the first source its offset has: queued script values, then a read handler,
// then the stored value, or 0. A write is stored if latching is on, logged, then passed to its
// handler. One mutex guards the maps and the log and is held while handlers run, so a handler that
// calls a locking method of the file would deadlock.
uint32_t mask(Width width) {
  switch (width) {
  case Width::W8: return 0xFF;
  case Width::W16: return 0xFFFF;
  default: return 0xFFFFFFFFu;
  }
}
} // namespace

uint32_t RegisterFile::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  // Counted before a source is chosen, so scripted reads count too: after a first script of two
  // values, the handler starts at nth = 2.
  uint32_t nth = read_counts_[offset]++;
  uint32_t value;
  auto script = scripts_.find(offset);
  auto handler = handlers_.find(offset);
  if (script != scripts_.end() && !script->second.empty()) {
    value = script->second.front();
    script->second.pop_front();
  } else if (handler != handlers_.end()) {
    value = handler->second(nth);
  } else {
    auto it = values_.find(offset);
    value = it == values_.end() ? 0 : it->second;
  }
  // A scripted 0x1234 read as a byte gives 0x34, and the entry is used up whole.
  value &= mask(width);
  record({false, width, base_ + offset, value});
  return value;
}

void RegisterFile::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  value &= mask(width);
  // Replaces the whole stored value: a byte write of 0x12 over 0x3456 leaves 0x12.
  if (writes_latch_) values_[offset] = value;
  record({true, width, base_ + offset, value});
  if (auto handler = write_handlers_.find(offset); handler != write_handlers_.end())
    handler->second(value);
}

void RegisterFile::on_write(uint32_t offset, std::function<void(uint32_t)> fn) {
  std::lock_guard lock(mutex_);
  write_handlers_[offset] = std::move(fn);
}

void RegisterFile::set(uint32_t offset, uint32_t value) {
  std::lock_guard lock(mutex_);
  values_[offset] = value;
}

void RegisterFile::script(uint32_t offset, std::vector<uint32_t> values) {
  std::lock_guard lock(mutex_);
  auto &queue = scripts_[offset];
  // Joins behind values still waiting, so earlier scripts run out first.
  queue.insert(queue.end(), values.begin(), values.end());
}

void RegisterFile::on_read(uint32_t offset, std::function<uint32_t(uint32_t)> fn) {
  std::lock_guard lock(mutex_);
  handlers_[offset] = std::move(fn);
}

uint32_t RegisterFile::value(uint32_t offset) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(offset);
  return it == values_.end() ? 0 : it->second;
}

std::vector<RegisterFile::Access> RegisterFile::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<RegisterFile::Access> RegisterFile::writes() const {
  std::lock_guard lock(mutex_);
  std::vector<Access> out;
  for (const auto &a : log_)
    if (a.write) out.push_back(a);
  return out;
}

// Read counts stay, so read handlers keep their numbering.
void RegisterFile::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
  dropped_ = 0;
}

uint64_t RegisterFile::log_dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void RegisterFile::keep_log(bool on) {
  std::lock_guard lock(mutex_);
  logging_ = on;
}

// A full log still takes writes (a test's sequence ends with them, after however many
// polls), up to its second bound.
void RegisterFile::record(const Access &access) {
  // Accesses made while logging is off do not count as dropped.
  if (!logging_) return;
  // Reads stop being kept at 65536 entries of either kind, writes at 131072.
  const size_t limit = access.write ? 2 * kLogLimit : kLogLimit;
  if (log_.size() < limit)
    log_.push_back(access);
  else
    ++dropped_;
}

uint32_t RegisterFile::read_count(uint32_t offset) const {
  std::lock_guard lock(mutex_);
  auto it = read_counts_.find(offset);
  return it == read_counts_.end() ? 0 : it->second;
}

} // namespace sim
