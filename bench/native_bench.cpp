// native_bench.cpp - the native platform's costs on this machine: one port primitive
// through each back end (the /dev/port one against a regular file standing in for the
// device; the ioperm one where the process may use the instructions), and how late
// the service thread wakes: at each poll of the polled service, and from an event on
// a UIO-style node (a pipe standing in) to the family's routine. Median and 99th
// percentile in microseconds; /1 runs the service thread under SCHED_FIFO, as
// brdSetSystemPriority would.
#include "hw/platform/native_interrupts.h"
#include "hw/platform/native_platform.h"
#include "hw/platform/platform_wake.h"
#include "hw/driver.h"
#include "hw/ports.h"
#include "hw/priority.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/routines.h"
#include "hw/service/service.h"

#include "brdlib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t kFamily = 202; // no board of the library's has it
constexpr uint8_t kBoard = 1;

// The native platform on a 64 KiB file of zeros standing in for /dev/port.
class DevPortFile {
public:
  DevPortFile() {
    path_ = "/tmp/brdlib_native_bench_port_" + std::to_string(getpid());
    std::ofstream(path_, std::ios::binary) << std::string(0x10000, '\0');
    setenv("BRDLIB_PORT_ACCESS", "devport", 1);
    setenv("BRDLIB_PORT_DEVICE", path_.c_str(), 1);
    auto p = std::make_unique<brd::NativePlatform>();
    ok_ = p->driver_open() != 0;
    brd::install_platform(std::move(p));
  }
  ~DevPortFile() {
    brd::install_platform(nullptr);
    unsetenv("BRDLIB_PORT_ACCESS");
    unsetenv("BRDLIB_PORT_DEVICE");
    std::remove(path_.c_str());
  }
  bool ok() const { return ok_; }

private:
  std::string path_;
  bool ok_ = false;
};

void BM_PortRead8DevPortFile(benchmark::State &state) {
  DevPortFile file;
  if (!file.ok()) return state.SkipWithError("the stand-in file did not open");
  for (auto _ : state)
    benchmark::DoNotOptimize(brd::PortRead8(0x300));
}
BENCHMARK(BM_PortRead8DevPortFile);

void BM_PortWrite16DevPortFile(benchmark::State &state) {
  DevPortFile file;
  if (!file.ok()) return state.SkipWithError("the stand-in file did not open");
  uint16_t v = 0;
  for (auto _ : state)
    brd::PortWrite16(0x302, ++v);
}
BENCHMARK(BM_PortWrite16DevPortFile);

// Per word of a 256-word run at one port.
void BM_PortReadWordsDevPortFile(benchmark::State &state) {
  DevPortFile file;
  if (!file.ok()) return state.SkipWithError("the stand-in file did not open");
  uint16_t words[256];
  for (auto _ : state)
    brd::PortReadWords(0x304, words, 256);
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_PortReadWordsDevPortFile);

void BM_PortRead8Ioperm(benchmark::State &state) {
  int error = 0;
  auto access = brd::native::open_ioperm(&error);
  if (!access) {
    std::string why = std::string("ioperm refused here: ") + std::strerror(error);
    return state.SkipWithError(why.c_str());
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(access->read(0x80, 1)); // the POST port: reading it is harmless
}
BENCHMARK(BM_PortRead8Ioperm);

// Lateness samples gathered on the service thread.
struct Samples {
  std::vector<int64_t> ns = std::vector<int64_t>(1 << 16);
  std::atomic<size_t> count{0};
  void add(int64_t v) {
    size_t i = count.fetch_add(1, std::memory_order_relaxed);
    if (i < ns.size()) ns[i] = v;
  }
  void report(benchmark::State &state) {
    size_t n = std::min(count.load(), ns.size());
    if (n == 0) return state.SkipWithError("no samples");
    std::vector<int64_t> v(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(n));
    std::sort(v.begin(), v.end());
    state.counters["median_us"] = static_cast<double>(v[n / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(v[n * 99 / 100]) / 1000.0;
    state.counters["max_us"] = static_cast<double>(v[n - 1]) / 1000.0;
    state.counters["samples"] = static_cast<double>(n);
  }
};

Samples *g_samples = nullptr;
std::atomic<uint64_t> g_sent_ns{0};

void on_wake(void *, int64_t late_ns) {
  g_samples->add(late_ns);
}

bool timing_routine(brd::service::Service &, uint8_t) {
  g_samples->add(static_cast<int64_t>(brd::monotonic_ns() - g_sent_ns.load()));
  return true;
}

bool never_pending(brd::service::Service &, uint8_t) {
  return false;
}

struct KnownBoard {
  brd::service::Service service;
  KnownBoard() {
    brd::BRDPLUG_BOARD_INFO info{};
    info.Board = kBoard;
    info.Family = kFamily;
    service.call(brd::plugin_message(brd::BRDPLUG_SET_BOARD_INFO, kBoard), &info);
    brd::service::set_routine(kFamily, timing_routine);
    brd::service::register_family_pending(kFamily, never_pending);
  }
  ~KnownBoard() {
    brd::service::set_routine(kFamily, nullptr);
    brd::service::register_family_pending(kFamily, nullptr);
  }
};

void raise(benchmark::State &state, brd::native::NativeInterrupts &source) {
  if (state.range(0) == 0) return;
  if (int error = source.raise_priority(brd::kServicePriority))
    state.SkipWithError((std::string("SCHED_FIFO refused: ") + std::strerror(error)).c_str());
}

bool always_pending(brd::service::Service &, uint8_t) {
  return true;
}

// How late each poll starts against its deadline, at the default 100 us interval: a raw
// board on the /dev/port stand-in, its family's routine run at every poll.
void BM_PolledServiceWakeLateness(benchmark::State &state) {
  Samples samples;
  g_samples = &samples;
  DevPortFile file;
  brd::install_platform(nullptr); // brdInit makes the platform from the environment
  brd::service::register_family_pending(127, always_pending);
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 7;
  params.RangeLength = 8;
  BRDHANDLE handle = 0;
  setenv("BRDLIB_QUIET", "1", 1);
  if (brdInit(BRDLIB_HEADER_VERSION) || brdInitBoard(BRDTYPE_RAW, &params, &handle))
    return state.SkipWithError("the raw board did not open on the stand-in");
  auto *platform = static_cast<brd::NativePlatform *>(brd::installed_platform());
  brd::native::NativeInterrupts *source = platform->interrupts();
  if (state.range(0)) brdSetSystemPriority(0);
  uint32_t word = 0; // a user interrupt's type enabled, as its start would
  brd::PluginCall(brd::plugin_message(brd::BRDPLUG_INT_ENABLE, handle, 0x100), &word);
  for (auto _ : state) {
    uint64_t start = brd::monotonic_ns();
    source->set_wake_observer(on_wake, nullptr);
    while (samples.count.load() < 10000)
      usleep(1000);
    source->set_wake_observer(nullptr, nullptr);
    uint64_t elapsed = brd::monotonic_ns() - start;
    state.counters["interval_us"] =
        static_cast<double>(elapsed) / 1000.0 / static_cast<double>(samples.count.load());
  }
  brdFree();
  brd::service::register_family_pending(127, nullptr);
  unsetenv("BRDLIB_QUIET");
  samples.report(state);
}
BENCHMARK(BM_PolledServiceWakeLateness)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the write of an event to the node until the routine runs on the service thread.
void BM_EventServiceWakeLatency(benchmark::State &state) {
  Samples samples;
  g_samples = &samples;
  KnownBoard board;
  int events[2], enables[2];
  if (pipe(events) != 0 || pipe(enables) != 0) return state.SkipWithError("no pipe");
  for (auto _ : state) {
    brd::native::NativeInterrupts source(board.service, 100);
    raise(state, source);
    source.connect_uio(1, {events[0], enables[1], false}, kBoard);
    for (int i = 0; i < 10000; ++i) {
      int32_t count = i;
      g_sent_ns.store(brd::monotonic_ns());
      if (write(events[1], &count, sizeof count) != sizeof count) break;
      pollfd p{enables[0], POLLIN, 0};
      if (poll(&p, 1, 1000) != 1) break;
      int32_t enable;
      if (read(enables[0], &enable, sizeof enable) != sizeof enable) break;
      usleep(50); // the service thread goes back to sleep before the next event
    }
    source.disconnect(1);
  }
  for (int fd : {events[0], events[1], enables[0], enables[1]})
    close(fd);
  samples.report(state);
}
BENCHMARK(BM_EventServiceWakeLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
