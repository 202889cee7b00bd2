// sbc_int_bench.cpp - the aggregate A/D rate (samples per second over all channels) that
// a simulated MIRADAIII sustains through the whole chain with no FIFO overflow: the
// board model's pacer (counter 0) and FIFO in its extended mode, its interrupt line,
// the service thread draining the FIFO, the data queue, the event thread and a
// Cycle-mode buffer. Against the family's fastest converter, 250000 conversions per
// second.
//
// BM_SbcChainOnVirtualTime: the board paces 250000 samples per simulated second (16
// channels per trigger at 15625 Hz) and simulated time runs as fast as the chain takes
// the samples (brdSleep walks the board's interrupts); the figure is the samples the
// chain moved per wall second. The board reports no overflow through the library, so
// the model's own flag is read: any overflow voids the run.
#include "brdlib.h"
#include "hw/platform/sim_platform.h"
#include "sim/devices/sbc_board.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr double kFamilyRate = 250000.0; // conversions per second of the real converter
constexpr int kChannels = 16;            // one scan of all 16 inputs per pacer trigger
constexpr uint16_t kDepth = 1024;        // samples per interrupt (extended FIFO of 2048)
constexpr uint32_t kBuffer = 64 * kDepth;

class Chain {
public:
  Chain() {
    auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    model_ = &sim::add_sbc_board(*machine, 0x280, {}, &machine->irq_line(5));
    model_->set_speed(400); // 10 ns per conversion: the converter is not what is measured
    for (int c = 0; c < kChannels; ++c)
      model_->set_input(c, sim::Signal::constant(0.01 * c));
    brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
    ok_ = brdInit(0x0700) == 0;
    BRDINITPARAMS params{};
    params.BaseAddress = 0x280;
    params.IntLevel = 5;
    ok_ = ok_ && brdInitBoard(BRD_MIRADAIII, &params, &handle_) == 0;
    BRDADSETTINGS settings{}; // +-10 V, single-ended
    ok_ = ok_ && brdADSetSettings(handle_, &settings) == 0;
  }
  ~Chain() {
    brdFree();
    brd::install_platform(nullptr);
  }
  Chain(const Chain &) = delete;
  Chain &operator=(const Chain &) = delete;
  bool ok() const { return ok_; }

  struct Outcome {
    double delivered = 0; // samples per wall second that reached the buffer
    bool overflowed = true;
  };

  /// Scans at the family's rate for `wall` of wall time.
  Outcome run(std::chrono::milliseconds wall) {
    Outcome out;
    BRDINTXFER x{};
    x.NumConversions = kBuffer;
    x.ConversionRate = static_cast<float>(kFamilyRate / kChannels);
    x.Cycle = 1;
    x.InternalClock = 1;
    x.HighChannel = kChannels - 1;
    x.FifoEnable = 1;
    x.FifoDepth = kDepth;
    x.DumpThreshold = kDepth;
    x.SbcOption = 1; // counter 0 on 10 MHz: 640 clocks per trigger
    x.SampleBuffer = buffer_.data();
    if (brdADScanInt(handle_, &x) != 0) return out;
    BRDOPSTATUS before{}, after{};
    brdGetStatus(handle_, &before);
    auto start = WallClock::now();
    auto end = start + wall;
    while (WallClock::now() < end)
      brdSleep(200);
    brdGetStatus(handle_, &after);
    double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
    out.overflowed = model_->overflowed();
    out.delivered = (after.TotalTransfers - before.TotalTransfers) / seconds;
    brdCancelOp(handle_);
    return out;
  }

private:
  sim::SbcBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
  bool ok_ = false;
  std::vector<uint16_t> buffer_ = std::vector<uint16_t>(kBuffer);
};

void BM_SbcChainOnVirtualTime(benchmark::State &state) {
  Chain chain;
  if (!chain.ok()) {
    state.SkipWithError("the simulated board did not initialise");
    return;
  }
  Chain::Outcome o;
  for (auto _ : state)
    o = chain.run(std::chrono::milliseconds(500));
  double sustained = o.overflowed ? 0 : o.delivered;
  state.counters["sustained_samples_per_s"] = sustained;
  state.counters["ratio_to_250k"] = sustained / kFamilyRate;
  state.counters["overflowed"] = o.overflowed;
}
BENCHMARK(BM_SbcChainOnVirtualTime)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
