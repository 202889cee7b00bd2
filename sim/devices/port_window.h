// port_window.h - a range of ports that one model answers besides its own: a board
// whose registers lie in several places (fixed ports apart from its base) attaches a
// window at each, and the window hands the access on at offset + `shift`.
#pragma once

#include "../device.h"

#include <cstdint>

namespace sim {

class PortWindow : public Device {
public:
  /// Accesses at offset o of the window reach `target` at offset o + `shift`.
  PortWindow(Device &target, uint32_t shift) : target_(target), shift_(shift) {}

  uint32_t read(uint32_t offset, Width width) override {
    return target_.read(offset + shift_, width);
  }
  void write(uint32_t offset, Width width, uint32_t value) override {
    target_.write(offset + shift_, width, value);
  }
  void read_run(uint32_t offset, uint16_t *buffer, uint32_t count) override {
    target_.read_run(offset + shift_, buffer, count);
  }
  // Time is the target's: the machine syncs it as one of its devices.

private:
  Device &target_;
  uint32_t shift_;
};

} // namespace sim
