// io_space.h - the simulated machine's I/O port space: devices attach at a base and
// length; a read where nothing sits gives all ones (0xFF per byte) and a write there
// is dropped, as on an ISA bus. Only the ranges the devices occupy are kept, so a
// machine costs what its boards take, not a table of every port.
#pragma once

#include "clock.h"
#include "device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace sim {

class IoSpace {
public:
  /// Ports 0..kPortCount-1 are decoded; above that every read floats high.
  static constexpr uint32_t kPortCount = 0x10000;

  explicit IoSpace(Clock &clock);

  /// Places `device` at ports [base, base + length), cut at kPortCount. Later
  /// attachments win where they overlap: the earlier device loses those ports for good,
  /// even once the later one is detached. The space does not own the device.
  void attach(Device &device, uint32_t base, uint32_t length);
  /// Removes every port of `device`.
  void detach(Device &device);

  /// Ports [first, end) answered by `device`, whose offset 0 is port `base`.
  struct Range {
    uint32_t first;
    uint32_t end;
    Device *device;
    uint32_t base;
  };
  /// The occupied ranges in port order; none overlap.
  const std::vector<Range> &ranges() const { return ranges_; }
  /// The device answering at `port`, or null.
  Device *device_at(uint32_t port) const {
    const Range *range = find(port);
    return range ? range->device : nullptr;
  }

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

  /// Holds off every other thread's accesses to paged devices (Device::paged) while it
  /// lives, as a processor taking an interrupt runs its service routine between two
  /// accesses of the interrupted program: a routine that selects a board's page and
  /// restores it before it returns never lands between the program's page selection and
  /// its access. The holding thread's own accesses go through; accesses to other
  /// devices take no lock.
  class Exclusive {
  public:
    explicit Exclusive(IoSpace &space);
    ~Exclusive();
    Exclusive(const Exclusive &) = delete;
    Exclusive &operator=(const Exclusive &) = delete;

  private:
    IoSpace &space_;
    bool outer_; // false when this thread held the space already
  };

private:
  const Range *find(uint32_t port) const;
  uint32_t access_read(uint32_t port, Width width, bool run = false);
  void access_write(uint32_t port, Width width, uint32_t value, bool run = false);
  // The access itself; accesses to a paged device hold the bus shared around it.
  uint32_t read_at(const Range *range, uint32_t port, Width width, bool run);
  void write_at(const Range *range, uint32_t port, Width width, uint32_t value, bool run);
  static uint32_t floating(Width width);

  Clock &clock_;
  std::vector<Range> ranges_; // sorted by first; attached before the machine runs
  Observer observer_;
  std::shared_mutex bus_;
};

} // namespace sim
