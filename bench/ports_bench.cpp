// ports_bench.cpp - one port primitive through the platform to a simulated device,
// against a direct call of the same device; the same with many boards in the machine
// and where no board sits; and what building a simulated machine costs.
#include "hw/platform/sim_platform.h"
#include "hw/ports.h"
#include "sim/device.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A device that does as little as possible, so the path around it is what is timed.
class Latch : public sim::Device {
public:
  uint32_t read(uint32_t, sim::Width) override { return value_; }
  void write(uint32_t, sim::Width, uint32_t v) override { value_ = v; }

private:
  uint32_t value_ = 0x5A;
};

// Boards of a crowded PC/104 stack: 16 ranges of 16 ports from 0x200; the timed one
// sits at 0x300 either alone or among them.
constexpr int kCrowd = 16;

struct Setup {
  explicit Setup(int boards) {
    auto m = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    device = &m->add_device<Latch>(0x300, 16);
    for (int i = 0; i < boards; ++i)
      if (0x200u + 16 * i != 0x300) m->add_device<Latch>(0x200 + 16 * i, 16);
    platform = std::make_unique<brd::SimPlatform>(std::move(m));
  }
  Latch *device;
  std::unique_ptr<brd::SimPlatform> platform;
};

// Puts the platform with `boards` extra boards in use for one benchmark.
class Installed {
public:
  explicit Installed(int boards) {
    Setup s(boards);
    device_ = s.device;
    brd::install_platform(std::move(s.platform));
  }
  ~Installed() { brd::install_platform(nullptr); }
  Latch *device() const { return device_; }

private:
  Latch *device_;
};

void BM_DeviceReadDirect(benchmark::State &state) {
  Installed installed(0);
  sim::Device *device = installed.device();
  for (auto _ : state) benchmark::DoNotOptimize(device->read(0, sim::Width::W8));
}

void BM_PortRead8ThroughPlatform(benchmark::State &state) {
  Installed installed(0);
  for (auto _ : state) benchmark::DoNotOptimize(brd::PortRead8(0x300));
}

void BM_PortWrite16ThroughPlatform(benchmark::State &state) {
  Installed installed(0);
  uint16_t v = 0;
  for (auto _ : state) brd::PortWrite16(0x302, ++v);
}

void BM_PortRead8AmongBoards(benchmark::State &state) {
  Installed installed(kCrowd);
  for (auto _ : state) benchmark::DoNotOptimize(brd::PortRead8(0x300));
}

void BM_PortRead8WhereNoBoardIs(benchmark::State &state) {
  Installed installed(kCrowd);
  for (auto _ : state) benchmark::DoNotOptimize(brd::PortRead8(0x1000));
}

// What a machine-file fuzzer pays per input before any line is parsed.
void BM_BuildEmptyMachine(benchmark::State &state) {
  for (auto _ : state) {
    sim::Machine machine(sim::Clock::Mode::Virtual);
    benchmark::DoNotOptimize(&machine);
  }
}

void BM_BuildMachineFromText(benchmark::State &state) {
  const char *text = "KORMAN 0x300 irq=5\nKORMANI 0x340 irq=10 ain3=1.25\nWDOGBLOCK 0x500\n";
  for (auto _ : state) {
    sim::Machine machine(sim::Clock::Mode::Virtual);
    benchmark::DoNotOptimize(sim::load_machine_text(text, "bench", machine, stderr));
  }
}

BENCHMARK(BM_DeviceReadDirect);
BENCHMARK(BM_PortRead8ThroughPlatform);
BENCHMARK(BM_PortWrite16ThroughPlatform);
BENCHMARK(BM_PortRead8AmongBoards);
BENCHMARK(BM_PortRead8WhereNoBoardIs);
BENCHMARK(BM_BuildEmptyMachine);
BENCHMARK(BM_BuildMachineFromText);

} // namespace
