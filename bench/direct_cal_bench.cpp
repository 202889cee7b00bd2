// direct_cal_bench.cpp - one full direct calibration of a simulated PELLAR with analog
// errors of its own (seed=), on virtual time, through the exports: the A/D auto-
// calibration of all eight ranges, then the D/A auto-calibration of all seven range
// indices of both groups. Wall time per run, the simulated time it takes (the real
// board's minutes of 20-ms settling waits and 1000-sample means) and the conversions
// the board makes (the clock the calibration starts keeps the converter busy between
// the means, 250000 a simulated second). The reports go to a temporary directory made
// the current one.
#include "brdlib.h"
#include "hw/platform/sim_platform.h"
#include "sim/devices/direct_board.h"
#include "sim/devices/direct_board_analog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

// A fresh board each run: the calibration starts from the factory's mid-scale trims.
class Run {
public:
  Run() {
    auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    machine_ = machine.get();
    sim::DirectBoardConfig config;
    config.model = sim::DirectModel::Pellar;
    config.seed = 5;
    model_ = &machine->add_device<sim::DirectBoard>(0x240, sim::DirectBoard::kLength,
                                                     machine->clock(), config,
                                                     &machine->irq_line(7));
    brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
    ok_ = brdInit(0x0700) == 0;
    BRDINITPARAMS params{};
    params.BoardType = BRD_PELLAR;
    params.BaseAddress = 0x240;
    params.IntLevel = 7;
    PELLARINFO info{};
    ok_ = ok_ && PELLARInitBoard(&params, &info) == 0;
    board_ = BRDGetBoardInfo(params.Handle);
  }
  ~Run() {
    brdFree();
    brd::install_platform(nullptr);
  }
  bool calibrate() {
    TAVORADCAL ad{};
    ad.Range = -1;
    float errors[128] = {};
    PELLARDACALPARAMS da{};
    da.Range = -1;
    da.OffsetErrorsA = errors;
    da.OffsetErrorsB = errors + 32;
    da.FullScaleErrorsA = errors + 64;
    da.FullScaleErrorsB = errors + 96;
    da.ChannelA = 0;
    da.ChannelB = 4;
    return ok_ && PELLARADAutoCal(board_, &ad) == 0 && PELLARDAAutoCal(board_, &da) == 0;
  }
  uint64_t now_ns() const { return machine_->clock().now_ns(); }
  uint64_t conversions() const { return model_->analog().conversions(); }

private:
  sim::Machine *machine_ = nullptr;
  sim::DirectBoard *model_ = nullptr;
  BoardInfo *board_ = nullptr;
  bool ok_ = false;
};

void BM_PellarFullCalibration(benchmark::State &state) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/brdcal_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  fs::path old = fs::current_path();
  fs::current_path(pattern);
  double simulated_s = 0, samples = 0;
  int failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    uint64_t start_ns = run->now_ns(), start_samples = run->conversions();
    state.ResumeTiming();
    failures += run->calibrate() ? 0 : 1;
    state.PauseTiming();
    simulated_s += static_cast<double>(run->now_ns() - start_ns) / 1e9;
    samples += static_cast<double>(run->conversions() - start_samples);
    run.reset();
    state.ResumeTiming();
  }
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(pattern, ec);
  double runs = static_cast<double>(state.iterations());
  state.counters["simulated_s"] = simulated_s / runs;
  state.counters["conversions"] = samples / runs;
  state.counters["failures"] = failures;
}
BENCHMARK(BM_PellarFullCalibration)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
