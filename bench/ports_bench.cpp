// ports_bench.cpp - one port primitive through the platform to the simulated
// register file, against a direct call of the same device.
#include "hw/platform/sim_platform.h"
#include "hw/ports.h"
#include "sim/device.h"
#include "sim/machine.h"

#include <benchmark/benchmark.h>

namespace {

// A device that does as little as possible, so the path around it is what is timed.
class Latch : public sim::Device {
public:
  uint32_t read(uint32_t, sim::Width) override { return value_; }
  void write(uint32_t, sim::Width, uint32_t v) override { value_ = v; }

private:
  uint32_t value_ = 0x5A;
};

struct Setup {
  Setup() {
    auto m = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    device = &m->add_device<Latch>(0x300, 16);
    brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(m)));
  }
  Latch *device;
};

Setup &setup() {
  static Setup s;
  return s;
}

void BM_DeviceReadDirect(benchmark::State &state) {
  sim::Device *device = setup().device;
  for (auto _ : state) benchmark::DoNotOptimize(device->read(0, sim::Width::W8));
}

void BM_PortRead8ThroughPlatform(benchmark::State &state) {
  setup();
  for (auto _ : state) benchmark::DoNotOptimize(brd::PortRead8(0x300));
}

void BM_PortWrite16ThroughPlatform(benchmark::State &state) {
  setup();
  uint16_t v = 0;
  for (auto _ : state) brd::PortWrite16(0x302, ++v);
}

BENCHMARK(BM_DeviceReadDirect);
BENCHMARK(BM_PortRead8ThroughPlatform);
BENCHMARK(BM_PortWrite16ThroughPlatform);

} // namespace
