// irq.h - the simulated machine's interrupt lines: level-triggered, raised and lowered
// by device models, watched by whoever delivers interrupts (the platform).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace sim {

class IrqController;

/// One interrupt line. Its level and the count of its rising edges can be read from
/// any thread without a lock; both live in one atomic word so that a reader never sees
/// a raised level without the edge that raised it.
class IrqLine {
public:
  /// Asserts the line; a rising edge wakes the controller's listener.
  void raise();
  void lower();
  void set(bool level) { level ? raise() : lower(); }
  /// Tells the listener, without an edge, that the device driving the line now expects
  /// to raise it at another time (the platform then asks the machine for its deadlines).
  void reschedule();

  /// The level and the rising edges so far, read together.
  struct Snapshot {
    bool asserted;
    uint32_t edges;
  };
  Snapshot snapshot() const {
    uint32_t state = state_.load(std::memory_order_acquire);
    return {(state & kLevel) != 0, state >> 1};
  }
  bool asserted() const { return snapshot().asserted; }
  uint32_t edges() const { return snapshot().edges; }
  int number() const { return number_; }

private:
  friend class IrqController;
  IrqController *owner_ = nullptr;
  int number_ = 0;
  static constexpr uint32_t kLevel = 1; // bit 0; the edge count sits above it
  std::atomic<uint32_t> state_{0};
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
