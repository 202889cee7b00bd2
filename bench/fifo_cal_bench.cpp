// fifo_cal_bench.cpp - the full A/D auto-calibration (all twelve modes) of a simulated
// KORMANI with analog errors of its own, on virtual time, through the export: wall time,
// the simulated time it takes (the real board's minutes) and the samples it converts.
#include "bench_board.h"
#include "sim/devices/fifo_board.h"

#include <benchmark/benchmark.h>

namespace {

// A fresh board each run: the calibration starts from the factory's mid-scale trims.
struct Run {
  Run() {
    auto m = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    machine = m.get();
    sim::FifoBoardConfig config{sim::FifoMember::Kormani, 96};
    config.seed = 5;
    board = &m->add_device<sim::FifoBoard>(0x300, sim::FifoBoard::kLength, m->clock(), config);
    handle = brdbench::start_board(std::move(m), BRD_KORMANI, 0x300, 5);
  }
  ~Run() {
    brd::router_for(BRD_KORMANI)(handle, BRDCMD_FREEBOARD, nullptr);
    brd::DriverShutdown();
    brd::install_platform(nullptr);
  }
  sim::Machine *machine;
  sim::FifoBoard *board;
  BRDHANDLE handle = 0;
};

void BM_AdAutoCalAllModes(benchmark::State &state) {
  double simulated_s = 0, samples = 0;
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Run run;
    uint64_t start_ns = run.machine->clock().now_ns();
    uint64_t start_samples = run.board->conversion_count();
    state.ResumeTiming();
    BRDAUTOCAL cal{};
    cal.AdMode = 255;
    cal.BootMode = 9;
    failures += brdADAutoCal(run.handle, &cal) != 0;
    state.PauseTiming();
    simulated_s += static_cast<double>(run.machine->clock().now_ns() - start_ns) / 1e9;
    samples += static_cast<double>(run.board->conversion_count() - start_samples);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["simulated_s"] = simulated_s / n;
  state.counters["samples"] = samples / n;
  state.counters["failures"] = failures;
}
BENCHMARK(BM_AdAutoCalAllModes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
