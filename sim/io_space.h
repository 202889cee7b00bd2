// io_space.h - the simulated machine's I/O port space: devices attach at a base and
// length; a read where nothing sits gives all ones (0xFF per byte) and a write there
// is dropped, as on an ISA bus.
#pragma once

#include "clock.h"
#include "device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class IoSpace {
public:
  /// Ports 0..kPortCount-1 are decoded; above that every read floats high.
  static constexpr uint32_t kPortCount = 0x10000;

  explicit IoSpace(Clock &clock);

  /// Places `device` at ports [base, base + length). Later attachments win where they
  /// overlap. The space does not own the device.
  void attach(Device &device, uint32_t base, uint32_t length);
  /// Removes every port of `device`.
  void detach(Device &device);

  uint8_t in8(uint32_t port) { return static_cast<uint8_t>(access_read(port, Width::W8)); }
  uint16_t in16(uint32_t port) { return static_cast<uint16_t>(access_read(port, Width::W16)); }
  uint32_t in32(uint32_t port) { return access_read(port, Width::W32); }
  void out8(uint32_t port, uint8_t v) { access_write(port, Width::W8, v); }
  void out16(uint32_t port, uint16_t v) { access_write(port, Width::W16, v); }
  void out32(uint32_t port, uint32_t v) { access_write(port, Width::W32, v); }

  /// One access of `width` per value; the port never advances. An untraced run of
  /// reads is handed to the device whole (Device::read_run), with its bus time.
  void ins16(uint32_t port, uint16_t *buffer, uint32_t count);
  void outs16(uint32_t port, const uint16_t *buffer, uint32_t count);

  /// Observer of every access, for the trace (`ins16`/`outs16` words are reported
  /// one by one with `run` set).
  struct Access {
    bool write;
    bool run;
    Width width;
    uint32_t port;
    uint32_t value;
  };
  using Observer = std::function<void(const Access &)>;
  void set_observer(Observer observer) { observer_ = std::move(observer); }

  Clock &clock() { return clock_; }

private:
  struct Slot {
    Device *device = nullptr;
    uint32_t base = 0;
  };

  uint32_t access_read(uint32_t port, Width width, bool run = false);
  void access_write(uint32_t port, Width width, uint32_t value, bool run = false);
  static uint32_t floating(Width width);

  Clock &clock_;
  std::vector<Slot> slots_;
  Observer observer_;
};

} // namespace sim
