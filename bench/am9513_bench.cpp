// am9513_bench.cpp - what one simulated second of the AM9513A model costs: a 4 MHz rate
// generator nothing watches, the same with a second counter counting its terminal
// counts, and the hardware save on a 37 kHz gate signal.
#include "sim/devices/am9513.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint64_t kSecond = 1000000000u;

void word(sim::Am9513 &chip, uint8_t pointer, uint16_t value) {
  chip.write_command(pointer, 0);
  chip.write_data(static_cast<uint8_t>(value), 0);
  chip.write_data(static_cast<uint8_t>(value >> 8), 0);
}

// Counter 1 on F1 with a load of `load`, repeating; with `cascade` counter 2 counts its TCs.
void rate_generator(benchmark::State &state, uint16_t load, bool cascade) {
  for (auto _ : state) {
    sim::Am9513 chip;
    word(chip, 0x01, 0x0B22);
    word(chip, 0x09, load);
    if (cascade) word(chip, 0x02, 0x0028);
    chip.write_command(0x63, 0);
    benchmark::DoNotOptimize(chip.count(2, kSecond));
  }
}

void BM_RateGeneratorUnwatchedSecond(benchmark::State &state) {
  rate_generator(state, 4, false); // 1 M terminal counts a second, computed at once
}
BENCHMARK(BM_RateGeneratorUnwatchedSecond);

void BM_RateGeneratorCascadedSecond(benchmark::State &state) {
  rate_generator(state, 4000, true); // 1000 terminal counts passed on
}
BENCHMARK(BM_RateGeneratorCascadedSecond);

void BM_HardwareSave37kHzSecond(benchmark::State &state) {
  for (auto _ : state) {
    sim::Am9513 chip;
    chip.drive_pin(sim::Am9513::Pin::Gate5, sim::DigitalWave::square_hz(37000), 0);
    word(chip, 0x05, 0xCB8A);
    chip.write_command(0x30, 0);
    benchmark::DoNotOptimize(chip.count(5, kSecond)); // 37000 saves
  }
}
BENCHMARK(BM_HardwareSave37kHzSecond);

} // namespace
