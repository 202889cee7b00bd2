// sim_platform.h - the driver platform on a simulated machine.
#pragma once

#include "platform.h"

#include "sim/machine.h"

#include <cstdio>
#include <memory>

namespace brd {

class SimPlatform : public Platform {
public:
  /// Runs on `machine`, which the platform then owns.
  explicit SimPlatform(std::unique_ptr<sim::Machine> machine);
  /// Runs on a machine owned by the caller (tests).
  explicit SimPlatform(sim::Machine &machine);

  sim::Machine &machine() { return *machine_; }

  /// Writes every port access to `out` as "sim: out8 0x50c 0x80".
  void enable_trace(std::FILE *out);

  uint8_t in8(uint32_t port) override { return io_.in8(port); }
  uint16_t in16(uint32_t port) override { return io_.in16(port); }
  uint32_t in32(uint32_t port) override { return io_.in32(port); }
  void out8(uint32_t port, uint8_t value) override { io_.out8(port, value); }
  void out16(uint32_t port, uint16_t value) override { io_.out16(port, value); }
  void out32(uint32_t port, uint32_t value) override { io_.out32(port, value); }
  void ins16(uint32_t port, uint16_t *buffer, uint16_t count) override {
    io_.ins16(port, buffer, count);
  }
  void outs16(uint32_t port, const uint16_t *buffer, uint16_t count) override {
    io_.outs16(port, buffer, count);
  }

  uint32_t time_ms() override { return machine_->clock().read_ms(); }
  void sleep_ms(uint32_t ms) override { machine_->clock().sleep_ms(ms); }

private:
  std::unique_ptr<sim::Machine> owned_;
  sim::Machine *machine_;
  sim::IoSpace &io_;
};

} // namespace brd
