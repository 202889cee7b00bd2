// engine_bench.cpp - the event path: EventHandler moving 1024-sample chunks into a
// caller's buffer against memcpy of the same bytes, with the heap allocations made per
// event; and the rate a simulated FIFO board sustains through the service thread, the
// queues and the event thread.
#include "support/registration.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/int_engine.h"
#include "hw/platform/sim_platform.h"
#include "hw/ports.h"
#include "hw/service/routines.h"
#include "hw/service/shared_queue.h"
#include "sim/devices/test_fifo.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// Every heap allocation of the program is counted. (The replacements pair malloc with
// free; the compiler cannot see that and warns.)
namespace {
std::atomic<uint64_t> g_allocations{0};
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
  return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void *operator new[](std::size_t size, const std::nothrow_t &t) noexcept {
  return operator new(size, t);
}
void operator delete(void *p) noexcept {
  std::free(p);
}
void operator delete[](void *p) noexcept {
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kChunk = 1024;
constexpr uint32_t kChunks = 16;

// Type 1 in Cycle mode from a FIFO of 1024 samples, notifying every block.
void cycle_input(brd::IntOperation &op, uint16_t *buffer, uint32_t samples) {
  op.FifoEnable = 1;
  op.FifoDepth = kChunk;
  op.Cycle = 1;
  op.NumConversions = samples;
  op.DumpThreshold = kChunk;
  op.SampleBuffer = op.WritePos = buffer;
}

// A board in slot 0 running type 1 in Cycle mode over a buffer of `chunks_in_buffer`
// chunks (the argument), with queues laid out in plain memory as the service lays
// them out.
struct HandlerSetup {
  uint32_t buffer_chunks;
  std::vector<uint64_t> data_memory, event_memory; // 8-aligned backing
  brd::QueueHeader *data;
  brd::QueueHeader *events;
  std::vector<uint16_t> buffer;
  BoardInfo *board;

  explicit HandlerSetup(uint32_t chunks_in_buffer) : buffer_chunks(chunks_in_buffer) {
    data_memory.resize(brd::data_queue_bytes(kChunks, kChunk) / 8 + 1);
    event_memory.resize(brd::event_queue_bytes(brd::kEventQueueEvents) / 8 + 1);
    data = reinterpret_cast<brd::QueueHeader *>(data_memory.data());
    events = reinterpret_cast<brd::QueueHeader *>(event_memory.data());
    data->Capacity = kChunk;
    data->Elements = kChunks;
    events->Elements = brd::kEventQueueEvents;
    buffer.assign(kChunk * buffer_chunks, 0);

    brd::clear_registry();
    board = brd::board_info(0);
    board->InUse = 1;
    board->IntActive = 1;
    cycle_input(board->IntOperation[0], buffer.data(), kChunk * buffer_chunks);
    board->IntOperation[0].DataQueue = data;
    for (uint32_t i = 0; i < kChunks; ++i) {
      uint8_t *chunk = brd::queue_element(data, i, brd::chunk_bytes(data));
      for (uint32_t k = 0; k < kChunk; ++k)
        brd::chunk_samples(chunk)[k] = uint16_t(i * kChunk + k);
    }
  }

  // The service's side, untimed: 16 chunks and their events.
  void produce() {
    for (uint32_t i = 0; i < kChunks; ++i) {
      uint8_t *chunk = brd::producer_element(data, brd::chunk_bytes(data));
      brd::set_chunk_count(chunk, kChunk);
      brd::producer_publish(data);
      brd::BRDPLUG_EVENT event{};
      event.Kind = brd::kEventData;
      event.Count = kChunk;
      brd::put_event(events, event);
    }
  }

  // The same bytes by memcpy: from the same chunks to the same places.
  void copy_all() {
    for (uint32_t i = 0; i < kChunks; ++i) {
      uint8_t *chunk = brd::queue_element(data, i, brd::chunk_bytes(data));
      std::memcpy(buffer.data() + copied * kChunk, brd::chunk_samples(chunk), kChunk * 2);
      copied = (copied + 1) % buffer_chunks;
    }
  }
  uint32_t copied = 0;
};

void BM_EventHandler1024VsMemcpy(benchmark::State &state) {
  HandlerSetup s(static_cast<uint32_t>(state.range(0)));
  double handler_ns = 0, memcpy_ns = 0;
  uint64_t events = 0, allocations = 0;
  for (auto _ : state) {
    s.produce();
    uint64_t before = g_allocations.load();
    auto t0 = Clock::now();
    for (uint32_t i = 0; i < kChunks; ++i)
      brd::EventHandler(s.events);
    auto t1 = Clock::now();
    allocations += g_allocations.load() - before;
    s.copy_all();
    auto t2 = Clock::now();
    benchmark::ClobberMemory();
    handler_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    memcpy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    events += kChunks;
  }
  state.counters["handler_ns_per_event"] = handler_ns / events;
  state.counters["memcpy_ns_per_chunk"] = memcpy_ns / events;
  state.counters["ratio_memcpy_over_handler"] = memcpy_ns / handler_ns;
  state.counters["allocs_per_event"] = double(allocations) / events;
  state.SetBytesProcessed(int64_t(events) * kChunk * 2);
}
BENCHMARK(BM_EventHandler1024VsMemcpy)->Arg(16)->Arg(256)->MinTime(1.0);

// End to end: the fastest possible FIFO board (always full) drained by the service
// thread, 1024 samples per interrupt, handled by the event thread in Cycle mode.
std::atomic<uint64_t> g_blocks{0};
void on_block(void *) {
  g_blocks.fetch_add(1, std::memory_order_release);
}

void BM_EndToEndFifoBoard(benchmark::State &state) {
  constexpr uint16_t kBase = 0x300;
  constexpr uint64_t kRun = 1 << 20; // samples per iteration
  auto machine = std::make_unique<sim::Machine>(sim::Clock::Mode::Virtual);
  auto &fifo =
      machine->add_device<sim::TestFifo>(kBase, sim::TestFifo::kLength, machine->irq_line(5), 4096);
  brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
  auto &sim = static_cast<brd::SimPlatform &>(brd::platform());
  brd::service::Routine previous = brd::service::set_routine(12, brd::service::fifo_block_routine);
  brd::clear_registry();
  if (brd::DriverOpen() != 0) return state.SkipWithError("open failed");
  BoardInfo *board = brd::board_info(brd::allocate_slot());
  board->Config.BoardType = 12;
  board->Config.BaseAddress = kBase;
  board->Config.IntLevel = 5;
  if (brdtest::isa_register(board) != 0) return state.SkipWithError("registration failed");
  board->InUse = board->IntActive = 1;
  std::vector<uint16_t> buffer(kChunk * kChunks);
  brd::IntOperation &op = board->IntOperation[0];
  cycle_input(op, buffer.data(), kChunk * kChunks);
  op.ServiceCode = sim::TestFifo::kData;
  op.UserMode = 1;
  op.UserFunc = &on_block;
  g_blocks = 0;
  if (brd::IntStart(board, 1) != 0) return state.SkipWithError("start failed");
  brd::PortWrite16(kBase + sim::TestFifo::kThreshold, kChunk);
  brd::PortWrite8(kBase + sim::TestFifo::kControl, sim::TestFifo::kControlIrqEnable);

  // A run is over when every block has arrived or been dropped.
  auto dropped = [&] { return sim.service()->snapshot(0).types[0].dropped; };
  uint64_t samples = 0, allocations = 0;
  for (auto _ : state) {
    uint64_t target = g_blocks.load() * kChunk + dropped() + kRun;
    uint64_t before = g_allocations.load();
    fifo.generate(kRun);
    while (g_blocks.load(std::memory_order_acquire) * kChunk + dropped() < target)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    allocations += g_allocations.load() - before;
    samples += kRun;
  }
  uint64_t lost = dropped();
  state.SetItemsProcessed(int64_t(samples));
  state.counters["samples_per_s"] =
      benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
  state.counters["lost"] = double(lost);
  state.counters["allocs_per_block"] = double(allocations) / double(samples / kChunk);
  brd::DriverShutdown();
  brd::service::set_routine(12, previous);
  brd::install_platform(nullptr);
}
BENCHMARK(BM_EndToEndFifoBoard)->UseRealTime()->MinTime(2.0);

} // namespace
