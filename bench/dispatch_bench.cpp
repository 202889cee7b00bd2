// dispatch_bench.cpp - one generic command through the dispatcher (registry lookup,
// board lock, router) on a raw board, against calling the same router directly.
#include "frame/dispatcher.h"
#include "core/registry.h"
#include "frame/routers.h"
#include "hw/driver_context.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

constexpr uint16_t kHandle = 0;
constexpr uint8_t kRawType = 127;

void callback(void *) {}

// A raw board in use, with its lock, as registration leaves it.
struct Setup {
  Setup() {
    brd::clear_registry();
    BoardInfo *board = brd::board_info(kHandle);
    board->InUse = 1;
    board->Config.BoardType = kRawType;
    context.Lock = &lock;
    board->DriverContext = &context;
  }
  std::recursive_mutex lock;
  brd::DriverContext context;
};

Setup &setup() {
  static Setup s;
  return s;
}

// Setting the user callback touches no port: the cheapest real router operation.
void BM_RouterDirect(benchmark::State &state) {
  setup();
  brd::Router router = brd::router_for(kRawType);
  BRDUSERINTFUNC f{callback, 1, 8};
  for (auto _ : state) {
    benchmark::DoNotOptimize(router(kHandle, BRDCMD_SETUSERINTERRUPTFUNCTION, &f));
    benchmark::ClobberMemory();
  }
}

void BM_Dispatched(benchmark::State &state) {
  setup();
  BRDUSERINTFUNC f{callback, 1, 8};
  for (auto _ : state) {
    benchmark::DoNotOptimize(brd::Dispatch(kHandle, BRDCMD_SETUSERINTERRUPTFUNCTION, &f));
    benchmark::ClobberMemory();
  }
}

void BM_ExportedSetFunctionType(benchmark::State &state) {
  setup();
  BRDUSERINTFUNC f{callback, 1, 8};
  for (auto _ : state) {
    benchmark::DoNotOptimize(brdSetUserInterruptFunctionType(kHandle, &f, 8));
    benchmark::ClobberMemory();
  }
}

// The board lock alone, for the share of the overhead that is the mutex.
void BM_BoardLockPair(benchmark::State &state) {
  std::recursive_mutex &lock = setup().lock;
  for (auto _ : state) {
    lock.lock();
    lock.unlock();
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_RouterDirect);
BENCHMARK(BM_BoardLockPair);
BENCHMARK(BM_Dispatched);
BENCHMARK(BM_ExportedSetFunctionType);

} // namespace
