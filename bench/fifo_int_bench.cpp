// fifo_int_bench.cpp - the aggregate A/D rate (samples per second over all channels)
// that a simulated KORMANI sustains through the whole chain with no FIFO overflow: the
// board model's pacer and FIFO, its interrupt line, the service thread draining the
// FIFO, the data queue, the event thread and a Cycle-mode buffer. Against the family's
// fastest converter, 250000 conversions per second.
//
// BM_FifoChainOnVirtualTime: the board paces 250000 samples per simulated second and
// simulated time runs as fast as the chain takes the samples (brdSleep walks the
// board's interrupts); the figure is the samples the chain moved per wall second.
// BM_FifoChainOnWallClock: conversions follow the wall clock; pacer rates are stepped
// up until one overflows the board's FIFO or falls behind; the figure is the last that
// held. It is bounded by how late the host wakes the service thread against the 2048
// samples the FIFO holds, not by the work per sample.
#include "brdlib.h"
#include "core/registry.h"
#include "hw/platform/sim_platform.h"
#include "sim/devices/fifo_board.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr double kFamilyRate = 250000.0; // conversions per second of the real converter
constexpr int kChannels = 32;            // one scan of all 32 inputs per pacer trigger
constexpr uint16_t kDepth = 1024;        // samples per interrupt (FIFO of 2048)
constexpr uint32_t kBuffer = 64 * kDepth;
constexpr auto kWallRun = std::chrono::milliseconds(300);

struct Outcome {
  double paced = 0;     // samples per second the pacer asked for
  double delivered = 0; // samples per wall second that reached the buffer
  uint32_t overflows = 0;
};

class Chain {
public:
  explicit Chain(sim::Clock::Mode mode) {
    auto machine = std::make_unique<sim::Machine>(mode);
    model_ = &machine->add_device<sim::FifoBoard>(
        0x300, sim::FifoBoard::kLength, machine->clock(),
        sim::FifoBoardConfig{sim::FifoMember::Kormani, 96}, &machine->irq_line(5));
    model_->set_speed(400); // 10 ns per conversion: the converter is not what is measured
    for (int c = 0; c < kChannels; ++c)
      model_->set_input(c, sim::Signal::constant(0.01 * c));
    brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
    ok_ = brdInit(0x0700) == 0;
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    ok_ = ok_ && brdInitBoard(BRD_KORMANI, &params, &handle_) == 0;
    // On the wall clock the service thread must wake within the 100 us the FIFO lasts
    // above its threshold at the fastest pacing: as a real-time program would, the
    // benchmark asks for SCHED_FIFO (a line on standard error where it is refused).
    if (mode == sim::Clock::Mode::Real) brdSetSystemPriority(0);
    BRDADSETTINGS settings{};
    settings.Range = 1;
    ok_ = ok_ && brdADSetSettings(handle_, &settings) == 0;
  }
  ~Chain() {
    brdFree();
    brd::install_platform(nullptr);
  }
  Chain(const Chain &) = delete;
  Chain &operator=(const Chain &) = delete;
  bool ok() const { return ok_; }

  /// Scans at `triggers` per second until `wait` has passed. The set-up takes at most
  /// 250 kHz; faster pacing goes into the cascaded counters after the start.
  template <typename Wait> Outcome run(float triggers, Wait wait) {
    Outcome out;
    BRDINTXFER x{};
    x.NumConversions = kBuffer;
    x.ConversionRate = std::min(triggers, 250000.0f);
    x.Cycle = 1;
    x.InternalClock = 1;
    x.HighChannel = kChannels - 1;
    x.FifoEnable = 1;
    x.FifoDepth = kDepth;
    x.DumpThreshold = kDepth;
    x.SampleBuffer = buffer_.data();
    if (brdADScanInt(handle_, &x) != 0) return out;
    if (triggers > 250000.0f) brdCounterSetRateSingle(handle_, triggers, 8);
    out.paced = brd::board_info(handle_)->PacerRate * kChannels;
    BRDOPSTATUS before{}, after{};
    brdGetStatus(handle_, &before);
    auto start = WallClock::now();
    wait();
    brdGetStatus(handle_, &after);
    double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
    out.overflows = after.Overflows;
    out.delivered = (after.TotalTransfers - before.TotalTransfers) / seconds;
    brdCancelOp(handle_);
    return out;
  }

private:
  sim::FifoBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
  bool ok_ = false;
  std::vector<uint16_t> buffer_ = std::vector<uint16_t>(kBuffer);
};

void report(benchmark::State &state, double sustained, uint32_t overflows) {
  state.counters["sustained_samples_per_s"] = sustained;
  state.counters["ratio_to_250k"] = sustained / kFamilyRate;
  state.counters["overflows"] = overflows;
}

void BM_FifoChainOnVirtualTime(benchmark::State &state) {
  Chain chain(sim::Clock::Mode::Virtual);
  if (!chain.ok()) {
    state.SkipWithError("the simulated board did not initialise");
    return;
  }
  Outcome o;
  for (auto _ : state) {
    o = chain.run(kFamilyRate / kChannels, [] {
      auto end = WallClock::now() + std::chrono::milliseconds(500);
      while (WallClock::now() < end)
        brdSleep(200);
    });
  }
  report(state, o.overflows ? 0 : o.delivered, o.overflows);
}
BENCHMARK(BM_FifoChainOnVirtualTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// Pacer rates of the cascade (10 MHz / (d x q)), 1 to 32 million samples per second.
const float kTriggerRates[] = {31250,  62500,     125000, 156250, 208333.3f, 250000,
                               312500, 416666.7f, 500000, 625000, 833333.3f, 1000000};

void BM_FifoChainOnWallClock(benchmark::State &state) {
  Chain chain(sim::Clock::Mode::Real);
  if (!chain.ok()) {
    state.SkipWithError("the simulated board did not initialise");
    return;
  }
  double best = 0;
  uint32_t overflows = 0;
  for (auto _ : state) {
    for (float triggers : kTriggerRates) {
      // A rate holds when one of three runs neither overflows nor falls behind: a run
      // that the host starves of the processor for longer than the FIFO lasts tells
      // of the host, not of the chain.
      bool held = false;
      for (int attempt = 0; attempt < 3 && !held; ++attempt) {
        Outcome o = chain.run(triggers, [] { std::this_thread::sleep_for(kWallRun); });
        overflows = o.overflows;
        held = o.overflows == 0 && o.delivered >= 0.95 * o.paced;
        if (held) best = o.paced;
      }
      if (!held) break;
    }
  }
  report(state, best, overflows);
}
BENCHMARK(BM_FifoChainOnWallClock)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
