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

  /// No deadline: the device raises no interrupt line on its own.
  static constexpr uint64_t kNever = UINT64_MAX;
  /// Brings time-driven state up to the clock; an interrupt that has come due raises
  /// its line here (every access does the same first).
  virtual void sync() {}
  /// The earliest simulated time after now at which the device may raise its
  /// interrupt line, as far as its state tells; kNever when nothing is due. A deadline
  /// may come early (nothing happens then); it never comes late.
  virtual uint64_t next_event_ns() { return kNever; }
};

} // namespace sim
