// shared_field.h - access to the board-record fields that the event thread and the
// application threads both use where no common lock orders them (the direct-API
// boards take no board lock): operation state, counts, callback. Each access is a
// single atomic one, as the record's plain layout allows. Stores release and loads
// acquire: a program that reads a count (TotalTransfers through a status call) then
// sees the samples the event thread copied into its buffer before it stored that count.
#pragma once

#include <atomic>

namespace brd {

template <typename T> inline T load_shared(const T &field) {
  return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_acquire);
}

template <typename T> inline void store_shared(T &field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

template <typename T> inline void set_bits_shared(T &field, T bits) {
  std::atomic_ref<T>(field).fetch_or(bits, std::memory_order_acq_rel);
}

template <typename T> inline void clear_bits_shared(T &field, T bits) {
  std::atomic_ref<T>(field).fetch_and(static_cast<T>(~bits), std::memory_order_acq_rel);
}

} // namespace brd
