// device.h - what a simulated device model offers the I/O space: reads and writes
// at offsets from its base address.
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
};

} // namespace sim
