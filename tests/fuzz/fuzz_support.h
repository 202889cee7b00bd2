// fuzz_support.h - what the fuzzing targets share: a reader of the input as a byte
// program, and caller's buffers with guard regions on both sides, poisoned for
// AddressSanitizer and checked by pattern, so that any access outside the bytes the
// caller gave the library is caught where it happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define BRDFUZZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BRDFUZZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef BRDFUZZ_POISON
#define BRDFUZZ_POISON(p, n) ((void)(p), (void)(n))
#define BRDFUZZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace brdfuzz {

/// The input read from its start; past its end every read gives zeros.
class Reader {
public:
  Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  bool done() const { return pos_ >= size_; }
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
  float f32() {
    uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  double f64() {
    uint64_t bits = u32() | static_cast<uint64_t>(u32()) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  /// `n` bytes into `out`, zeros past the end.
  void bytes(void *out, size_t n) {
    auto *o = static_cast<uint8_t *>(out);
    for (size_t i = 0; i < n; ++i)
      o[i] = u8();
  }

private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

/// A caller's buffer of `size` bytes between two guard regions. The buffer starts
/// 16-byte aligned, as any caller's array or record would; the guard after it starts
/// at its last byte's successor exactly.
class Guarded {
public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kPattern = 0xA5;

  explicit Guarded(size_t size) : size_(size), storage_(new uint8_t[kGuard + size + kGuard]) {
    std::memset(storage_.get(), kPattern, kGuard + size_ + kGuard);
    BRDFUZZ_POISON(storage_.get(), kGuard);
    BRDFUZZ_POISON(data() + size_, kGuard);
  }
  ~Guarded() { check(); }
  Guarded(const Guarded &) = delete;
  Guarded &operator=(const Guarded &) = delete;

  uint8_t *data() { return storage_.get() + kGuard; }
  size_t size() const { return size_; }
  template <typename T> T *as() { return reinterpret_cast<T *>(data()); }

  /// Aborts when a guard byte changed: the library wrote outside the buffer.
  void check() {
    BRDFUZZ_UNPOISON(storage_.get(), kGuard);
    BRDFUZZ_UNPOISON(data() + size_, kGuard);
    const uint8_t *front = storage_.get();
    const uint8_t *back = data() + size_;
    for (size_t i = 0; i < kGuard; ++i) {
      if (front[i] != kPattern || back[i] != kPattern) {
        std::fprintf(stderr, "fuzz: write outside a caller's buffer of %zu bytes\n", size_);
        std::abort();
      }
    }
    BRDFUZZ_POISON(storage_.get(), kGuard);
    BRDFUZZ_POISON(data() + size_, kGuard);
  }

private:
  size_t size_;
  std::unique_ptr<uint8_t[]> storage_;
};

/// A guarded record of type T filled from the input.
template <typename T> struct Record {
  Guarded buffer{sizeof(T)};
  explicit Record(Reader &in) { in.bytes(buffer.data(), sizeof(T)); }
  T *get() { return buffer.as<T>(); }
  T *operator->() { return get(); }
};

} // namespace brdfuzz
