// device.h - what a simulated device model offers the I/O space: reads and writes
// at offsets from its base address; and, for a device whose state moves with time,
// bringing it up to the clock and naming when it next may interrupt.
#pragma once

#include <cstdint>

namespace sim {

/// Width of one bus access in bits.
enum class Width : uint8_t { W8 = 8, W16 = 16, W32 = 32 };

class Device {
public:
  virtual ~Device() = default;
  /// Value read at `offset` from the device's base.
  virtual uint32_t read(uint32_t offset, Width width) = 0;
  /// Value written at `offset` from the device's base.
  virtual void write(uint32_t offset, Width width, uint32_t value) = 0;
  /// A run of `count` 16-bit reads at one offset (a FIFO's data register), the bus time
  /// of the whole run having passed already. A device may answer the run at once.
  virtual void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      buffer[i] = static_cast<uint16_t>(read(offset, Width::W16));
  }

  /// No deadline: the device raises no interrupt line on its own.
  static constexpr uint64_t kNever = UINT64_MAX;
  /// Brings time-driven state up to the clock; an interrupt that has come due raises
  /// its line here (every access does the same first).
  virtual void sync() {}
  /// The earliest simulated time after now at which the device may raise its
  /// interrupt line, as far as its state tells; kNever when nothing is due. A deadline
  /// may come early (nothing happens then); it never comes late.
  virtual uint64_t next_event_ns() { return kNever; }

  /// True for a device whose registers hang on a state that an interrupt service routine
  /// changes and puts back (a page register): the I/O space holds the other threads'
  /// accesses to it off while a routine runs (IoSpace::Exclusive).
  bool paged() const { return paged_; }

protected:
  void set_paged() { paged_ = true; }

private:
  bool paged_ = false;
};

} // namespace sim
