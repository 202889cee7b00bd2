// interrupt_source.h - where a platform's interrupts come from. Each platform has one:
// the simulated machine's interrupt lines, or on real hardware a UIO node per board or
// a poll of the board's status registers. Its service thread runs the interrupt
// service's routines (Service::interrupt, Service::poll) for the boards connected.
#pragma once

#include <cstdint>

namespace brd::service {

class InterruptSource {
public:
  virtual ~InterruptSource() = default;
  /// Delivers interrupt `irq` (the platform's handle `int_handle` for it) to `board`;
  /// false when it cannot be delivered.
  virtual bool connect(uint32_t int_handle, uint32_t irq, uint8_t board) = 0;
  virtual void disconnect(uint32_t int_handle) = 0;
  /// The board's service has something new to do (an operation was enabled).
  virtual void unmask(uint8_t board) = 0;
};

} // namespace brd::service
