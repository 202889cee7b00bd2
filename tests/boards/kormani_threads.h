// kormani_threads.h - KORMANI models on a simulated machine with the real service and
// event threads on virtual time (which passes only by brdSleep), driven through the
// exports: for what the event thread does while operations, boards and the library end.
#pragma once

#include "brdlib.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "sim/devices/fifo_board.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace brdtest {

/// Polls until `done` holds; the bound only guards against a hang.
template <typename F> bool eventually(F done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

class KormaniThreads : public SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp(); // virtual time, a service thread and an event thread
    ASSERT_EQ(brdInit(0x0700), 0);
  }
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }

  /// A KORMANI model at `base` on `irq`.
  sim::FifoBoard &model(uint16_t base, uint8_t irq) {
    return machine().add_device<sim::FifoBoard>(base, sim::FifoBoard::kLength, machine().clock(),
                                                sim::FifoBoardConfig{sim::FifoMember::Kormani, 96},
                                                &machine().irq_line(irq));
  }
  /// The KORMANI at `base` on `irq` initialised; its handle.
  static BRDHANDLE init(uint16_t base, uint8_t irq) {
    BRDINITPARAMS params{};
    params.BaseAddress = base;
    params.IntLevel = irq;
    BRDHANDLE handle = 0xFFFF;
    EXPECT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0);
    return handle;
  }
  /// A KORMANI model at `base` on `irq`, initialised; its handle.
  BRDHANDLE board(uint16_t base, uint8_t irq) {
    model(base, irq);
    return init(base, irq);
  }
  /// Channels 0-7 scanned at 10 kHz from the pacer into `buffer`, in 512-sample FIFO
  /// blocks (one every 51.2 ms).
  static BRDINTXFER scan(uint16_t *buffer, uint32_t samples, uint32_t threshold, bool cycle) {
    BRDINTXFER x{};
    x.NumConversions = samples;
    x.ConversionRate = 10000.0f;
    x.Cycle = cycle;
    x.InternalClock = 1;
    x.HighChannel = 7;
    x.FifoEnable = 1;
    x.FifoDepth = 512;
    x.DumpThreshold = threshold;
    x.SampleBuffer = buffer;
    return x;
  }
  static void callback(BRDHANDLE handle, BRDUSERFUNC func, uint8_t mode, uint32_t type) {
    BRDUSERINTFUNC f{func, mode, 0};
    ASSERT_EQ(brdSetUserInterruptFunctionType(handle, &f, type), 0);
  }
  /// The event thread has handled everything queued so far.
  static void caught_up() {
    if (brd::EventThread *thread = brd::ConnectionEventThread()) thread->wait_idle();
  }
  /// `ms` of simulated time, 5 ms per brdSleep, the event thread catching up after each.
  static void run_ms(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      brdSleep(5);
      caught_up();
    }
  }
  /// Simulated time passes until `done` holds (the event thread is not waited for).
  template <typename F> static bool sleep_until(F done) {
    return eventually([&] {
      if (done()) return true;
      brdSleep(1);
      return false;
    });
  }
};

} // namespace brdtest
