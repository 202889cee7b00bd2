// sim_fixture.h - a test fixture that runs the library on a fresh simulated machine
// with virtual time.
#pragma once

#include "hw/platform/sim_platform.h"
#include "sim/devices/register_file.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

#include <memory>

namespace brdtest {

class SimTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    machine_ = machine.get();
    auto platform = std::make_unique<brd::SimPlatform>(std::move(machine));
    platform_ = platform.get();
    brd::install_platform(std::move(platform));
  }
  void TearDown() override { brd::install_platform(nullptr); }

  /// A register file attached at [base, base + length).
  sim::RegisterFile &add_register_file(uint32_t base, uint32_t length) {
    return machine_->add_device<sim::RegisterFile>(base, length, base);
  }

  sim::Machine &machine() { return *machine_; }
  brd::SimPlatform &platform() { return *platform_; }

private:
  sim::Machine *machine_ = nullptr;
  brd::SimPlatform *platform_ = nullptr;
};

using W = sim::Width;
inline sim::RegisterFile::Access rd(W w, uint32_t port, uint32_t value) {
  return {false, w, port, value};
}
inline sim::RegisterFile::Access wr(W w, uint32_t port, uint32_t value) {
  return {true, w, port, value};
}

} // namespace brdtest
