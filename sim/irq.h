// irq.h - the simulated machine's interrupt lines: level-triggered, raised and lowered
// by device models, watched by whoever delivers interrupts (the platform).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace sim {

class IrqController;

/// One interrupt line. Its level and the count of its rising edges can be read from
/// any thread without a lock.
class IrqLine {
public:
  /// Asserts the line; a rising edge wakes the controller's listener.
  void raise();
  void lower();
  void set(bool level) { level ? raise() : lower(); }
  /// Tells the listener, without an edge, that the device driving the line now expects
  /// to raise it at another time (the platform then asks the machine for its deadlines).
  void reschedule();

  bool asserted() const { return level_.load(std::memory_order_acquire); }
  /// Rising edges so far.
  uint32_t edges() const { return edges_.load(std::memory_order_acquire); }
  int number() const { return number_; }

private:
  friend class IrqController;
  IrqController *owner_ = nullptr;
  int number_ = 0;
  std::atomic<bool> level_{false};
  std::atomic<uint32_t> edges_{0};
};

/// The machine's lines: 0..15 are the ISA interrupt levels, the rest are free for PCI
/// cards. One listener hears of every rising edge.
class IrqController {
public:
  static constexpr int kLines = 32;
  /// Called on a rising edge (and on a reschedule), with the controller's lock held: it
  /// must only note it and wake a thread, never touch a device or a line.
  using Listener = void (*)(void *context, int line);

  IrqController();
  IrqController(const IrqController &) = delete;
  IrqController &operator=(const IrqController &) = delete;

  /// Line `n`; numbers outside 0..kLines-1 name a line that is never watched.
  IrqLine &line(int n);
  void set_listener(Listener listener, void *context);

private:
  friend class IrqLine;
  void rising(int line);

  std::mutex mutex_;
  Listener listener_ = nullptr;
  void *context_ = nullptr;
  IrqLine lines_[kLines + 1]; // the last one stands for every invalid number
};

} // namespace sim
