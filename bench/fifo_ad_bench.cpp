// fifo_ad_bench.cpp - one polled A/D sample and one 32-channel scan of a KORMAN on the
// simulated machine, through the exports: time per call and port accesses per call.
#include "bench_board.h"
#include "sim/devices/fifo_board.h"

#include <benchmark/benchmark.h>

namespace {

struct Setup {
  Setup() {
    auto m = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
    board = &m->add_device<sim::FifoBoard>(0x300, sim::FifoBoard::kLength, m->clock(),
                                           sim::FifoBoardConfig{});
    for (int c = 0; c < sim::FifoBoard::kChannels; ++c)
      board->set_input(c, sim::Signal::constant(0.1 * c - 1.5));
    handle = brdbench::start_board(std::move(m), BRD_KORMAN, 0x300, 5);
    BRDADSETTINGS s{};
    s.CurrentChannel = 3;
    brdADSetSettings(handle, &s);
  }
  // Port accesses of one call, from the model's own log (kept for that call only).
  template <typename Call> double accesses_of(Call call) {
    board->clear_log();
    board->keep_log(true);
    call();
    board->keep_log(false);
    return static_cast<double>(board->log().size());
  }
  sim::FifoBoard *board;
  BRDHANDLE handle = 0;
};

Setup &setup() {
  static Setup s;
  return s;
}

void BM_ADSamplePolled(benchmark::State &state) {
  Setup &s = setup();
  int16_t sample = 0;
  auto call = [&] { brdADSample(s.handle, &sample); };
  state.counters["ports_per_call"] = s.accesses_of(call);
  for (auto _ : state) {
    call();
    benchmark::DoNotOptimize(sample);
  }
}

void BM_ADScan32Channels(benchmark::State &state) {
  Setup &s = setup();
  int16_t samples[32] = {};
  BRDADSCAN scan{};
  scan.LowChannel = 0;
  scan.HighChannel = 31;
  auto call = [&] { brdADScan(s.handle, &scan, samples); };
  call(); // the channel registers are written once; later scans reuse them
  state.counters["ports_per_call"] = s.accesses_of(call);
  for (auto _ : state) {
    call();
    benchmark::DoNotOptimize(samples);
  }
}

BENCHMARK(BM_ADSamplePolled);
BENCHMARK(BM_ADScan32Channels);

} // namespace
