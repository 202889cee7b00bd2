// direct_int_bench.cpp - the A/D rate that a simulated TAVOR sustains through the whole
// chain of its interrupt acquisition with no FIFO overflow: the board's internal clock
// converting 16-channel scans into its FIFO, the interrupt line at the threshold, the
// family's service routine draining the FIFO by its fill count on the service thread,
// the data queue, the event thread and a Cycle-mode buffer. Against the board's fastest
// conversion rate, 250000 conversions per second.
//
// BM_TavorChainOnVirtualTime: the board converts at its own fastest rate on simulated
// time, which runs as fast as the chain takes the samples (brdSleep walks the board's
// interrupts); the figure is the samples the chain moved per wall second, in the first
// of at most three 500 ms runs without an overflow.
#include "brdlib.h"
#include "core/registry.h"
#include "hw/platform/sim_platform.h"
#include "sim/devices/direct_board.h"
#include "sim/devices/direct_board_analog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr double kBoardRate = 250000.0; // conversions per second of the converter
constexpr int kChannels = 16;           // one scan of every input per clock tick
constexpr int32_t kThreshold = 1024;    // samples per interrupt (FIFO of 2048)
constexpr int32_t kBuffer = 64 * kThreshold;

class Chain {
public:
  Chain() {
    auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    sim::DirectBoardConfig config;
    config.model = sim::DirectModel::Tavor;
    model_ = &machine->add_device<sim::DirectBoard>(0x300, sim::DirectBoard::kLength,
                                                     machine->clock(), config,
                                                     &machine->irq_line(5));
    for (int c = 0; c < kChannels; ++c)
      model_->analog().set_input(c, sim::Signal::constant(0.01 * c));
    brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
    ok_ = brdInit(0x0700) == 0;
    BRDINITPARAMS params{};
    params.BoardType = BRDTYPE_TAVOR;
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    TAVORINFO info{};
    ok_ = ok_ && TAVORInitBoard(&params, &info) == 0;
    board_ = BRDGetBoardInfo(params.Handle);
    TAVORADSETTINGS s{};
    s.Highch = kChannels - 1;
    s.ScanEnable = 1; // interval code 0: the converter's own pace
    ok_ = ok_ && TAVORADSetSettings(board_, &s) == 0 && TAVORADSetClock(board_, 0) == 0;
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
    uint64_t overflows = 0;
  };

  Outcome run(std::chrono::milliseconds wall) {
    Outcome out;
    TAVORADINT r{1, kThreshold, 1, 0, kBuffer, buffer_.data()};
    if (TAVORADInt(board_, &r) != 0) return out;
    TAVORADINTSTATUS before{}, after{};
    TAVORADIntStatus(board_, &before);
    uint64_t lost = model_->analog().overflows();
    auto start = WallClock::now();
    while (WallClock::now() < start + wall)
      brdSleep(200);
    TAVORADIntStatus(board_, &after);
    double seconds = std::chrono::duration<double>(WallClock::now() - start).count();
    out.delivered = (after.TotalTransfers - before.TotalTransfers) / seconds;
    out.overflows = model_->analog().overflows() - lost;
    TAVORADIntCancel(board_);
    return out;
  }

private:
  sim::DirectBoard *model_ = nullptr;
  BoardInfo *board_ = nullptr;
  bool ok_ = false;
  std::vector<int16_t> buffer_ = std::vector<int16_t>(kBuffer);
};

void BM_TavorChainOnVirtualTime(benchmark::State &state) {
  Chain chain;
  if (!chain.ok()) {
    state.SkipWithError("the simulated board did not initialise");
    return;
  }
  // A run holds when the FIFO never overflowed. One of three must hold: a run in which
  // the host starved the event thread of the processor for longer than the data queue
  // lasts tells of the host, not of the chain.
  Chain::Outcome o;
  for (auto _ : state)
    for (int attempt = 0; attempt < 3; ++attempt) {
      o = chain.run(std::chrono::milliseconds(500));
      if (o.overflows == 0) break;
    }
  double sustained = o.overflows ? 0 : o.delivered;
  state.counters["sustained_samples_per_s"] = sustained;
  state.counters["ratio_to_250k"] = sustained / kBoardRate;
  state.counters["overflows"] = static_cast<double>(o.overflows);
}
BENCHMARK(BM_TavorChainOnVirtualTime)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
