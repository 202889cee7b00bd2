// machine.h - one simulated machine: its clock, its I/O space, its interrupt lines,
// its PCI bus and the device models that sit in it.
#pragma once

#include "clock.h"
#include "io_space.h"
#include "irq.h"
#include "pci_bus.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace sim {

/// A board that hangs on the machine's serial line instead of its bus; the library
/// reaches it through the terminal device the board names.
class SerialBoard {
public:
  virtual ~SerialBoard() = default;
  /// The path of the terminal device that leads to the board.
  virtual const std::string &terminal() const = 0;
};

class Machine {
public:
  explicit Machine(Clock::Mode mode = Clock::Mode::Virtual) : clock_(mode), io_(clock_) {}

  Clock &clock() { return clock_; }
  IoSpace &io() { return io_; }
  IrqController &irq() { return irq_; }
  IrqLine &irq_line(int n) { return irq_.line(n); }
  PciBus &pci() { return pci_; }

  /// Brings every device up to the clock, so that interrupts that have come due are
  /// raised even where nothing touched the device. Devices are added before any other
  /// thread uses the machine, so the list needs no lock.
  void sync() {
    for (auto &device : devices_)
      device->sync();
  }
  /// The earliest next_event_ns() of the devices (Device::kNever when none).
  uint64_t next_event_ns() {
    uint64_t next = Device::kNever;
    for (auto &device : devices_)
      next = std::min(next, device->next_event_ns());
    return next;
  }

  /// Makes a device owned by the machine and attaches it at [base, base + length).
  template <typename T, typename... Args>
  T &add_device(uint32_t base, uint32_t length, Args &&...args) {
    auto device = std::make_unique<T>(std::forward<Args>(args)...);
    T &ref = *device;
    io_.attach(ref, base, length);
    devices_.push_back(std::move(device));
    return ref;
  }

  /// The board on the serial line; null when there is none. A machine has one line.
  SerialBoard *serial_board() { return serial_.get(); }
  /// Puts `board` on the serial line, replacing the one there.
  void set_serial_board(std::unique_ptr<SerialBoard> board) { serial_ = std::move(board); }

private:
  Clock clock_;
  IoSpace io_;
  IrqController irq_;
  PciBus pci_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::unique_ptr<SerialBoard> serial_; // last: its thread ends before the rest goes
};

} // namespace sim
