// fault_sweep_test.cpp - every failure the simulated platform can inject, and a board
// that stops answering, each in turn during initialisation, the start of an
// interrupt-driven acquisition on a KORMANI, a running acquisition and the board's
// release: each run ends with the documented error (or the documented silent
// success), leaves nothing allocated behind, and after brdFree and brdInit a clean
// board initialises and samples again.
#include "brdlib.h"
#include "core/errors.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "hw/service/plugin_messages.h"
#include "support/sim_fixture.h"

#include "sim/devices/fifo_board.h"

#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define BRDTEST_LEAK_CHECK 1
#endif

namespace {

using Faults = brd::SimPlatform::Faults;
using Busy = sim::FifoBoard::Busy;

constexpr uint16_t kBase = 0x320;
constexpr uint8_t kIrq = 7;
constexpr double kInputVolts = 1.25;

struct Outcome {
  BRDERROR code = 0;
  const char *text = nullptr; // the last error's text when `code` is not 0
  bool run = true;
};
constexpr Outcome kSilent{};
// A board gone while its line stays asserted floats its status to 0xFF, every request
// bit: the service claims every interrupt, and delivery, bounded per pass, still lets
// simulated time go on.

// Which phase a fault is injected in.
enum Phase { kInit, kStart, kRunning, kRelease, kPhases };
constexpr const char *kPhaseNames[kPhases] = {"init", "start", "running", "release"};

class FaultSweep;

struct Fault {
  const char *name;
  std::function<void(FaultSweep &)> inject;
  Outcome expected[kPhases];
};

class FaultSweep : public brdtest::SimTest {
public:
  Faults &faults() { return platform().faults(); }
  sim::FifoBoard &board() { return *board_; }
  void detach() {
    machine().io().detach(*board_);
    detached_ = true;
  }

protected:
  void SetUp() override {
    SimTest::SetUp();
    platform().set_threads(false);
    sim::Machine &m = machine();
    board_ = &m.add_device<sim::FifoBoard>(kBase, sim::FifoBoard::kLength, m.clock(),
                                           sim::FifoBoardConfig{sim::FifoMember::Kormani, 96},
                                           &m.irq_line(kIrq));
    board_->set_input(0, sim::Signal::constant(kInputVolts));
    board_->keep_log(false);
  }
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }

  // Delivers interrupts and runs the events they queue, with `ms` of time passing.
  void run_for(uint32_t ms) {
    brdSleep(ms);
    for (int round = 0; round < 100; ++round) {
      uint32_t serviced = platform().run_interrupts();
      brd::EventThread *thread = brd::ConnectionEventThread();
      if (!serviced && !(thread && thread->pump())) return;
    }
  }

  BRDERROR open_board() {
    if (BRDERROR rc = brdInit(BRDLIB_HEADER_VERSION)) return rc;
    BRDINITPARAMS block{};
    block.BaseAddress = kBase;
    block.IntLevel = kIrq;
    return brdInitBoard(BRD_KORMANI, &block, &handle_);
  }

  // Channels 0-3 in FIFO blocks of 2048 samples: deeper than the data queue's chunks,
  // so the start makes a bigger queue.
  BRDERROR start(bool cycle) {
    BRDINTXFER x{};
    x.NumConversions = kSamples;
    x.ConversionRate = 100000.0f;
    x.Cycle = cycle;
    x.InternalClock = 1;
    x.HighChannel = 3;
    x.SampleBuffer = samples_.data();
    x.FifoEnable = 1;
    x.FifoDepth = 2048;
    x.DumpThreshold = 2048;
    return brdADScanInt(handle_, &x);
  }

  // One phase with the fault injected where the phase says; the result of its last call.
  BRDERROR run_phase(const Fault &fault, Phase phase) {
    samples_.assign(kSamples, 0);
    if (phase == kInit) {
      fault.inject(*this);
      return open_board();
    }
    if (BRDERROR rc = open_board()) return 100 + rc; // not the fault's doing
    if (phase == kStart) {
      fault.inject(*this);
      return start(false);
    }
    if (BRDERROR rc = start(true)) return 100 + rc;
    run_for(30);
    fault.inject(*this);
    if (phase == kRelease) return brdFreeBoard(handle_);
    run_for(30);
    BRDOPSTATUS status{};
    if (BRDERROR rc = brdGetStatus(handle_, &status)) return rc;
    return brdCancelOp(handle_);
  }

  // The library closed with the fault still there (a release refused at the close leaves
  // nothing behind), the fault taken away and the library opened again: a clean board
  // works.
  void expect_usable_again() {
    EXPECT_EQ(brdFree(), 0);
    faults() = Faults{};
    for (Busy bit :
         {Busy::Sts, Busy::Wait, Busy::DacBusy, Busy::Eeprom, Busy::TrimDac, Busy::Controller})
      board_->stick(bit, false);
    if (detached_) machine().io().attach(*board_, kBase, sim::FifoBoard::kLength);
    detached_ = false;
    ASSERT_EQ(open_board(), 0) << brd::last_error_text();
    BRDADSETTINGS settings{};
    settings.Range = 1; // +-10 V
    ASSERT_EQ(brdADSetSettings(handle_, &settings), 0) << brd::last_error_text();
    int16_t sample = 0;
    ASSERT_EQ(brdADSample(handle_, &sample), 0) << brd::last_error_text();
    // 1.25 V of +-10 V is code 4096; the model's own offset and gain errors are a few
    // codes.
    EXPECT_NEAR(sample, 4096, 64);
    EXPECT_EQ(brdFree(), 0);
  }

  static constexpr uint32_t kSamples = 4096;
  std::vector<uint16_t> samples_;
  sim::FifoBoard *board_ = nullptr;
  bool detached_ = false;
  BRDHANDLE handle_ = 0;
};

Fault refused(const char *name, uint8_t code, Outcome init, Outcome start, Outcome running = {},
              Outcome release = {}) {
  return {
      name, [code](FaultSweep &t) { t.faults().refuse(code); }, {init, start, running, release}};
}

// When nothing is said of a phase, the fault is silent there.
const std::vector<Fault> &fault_table() {
  using F = FaultSweep;
  const Outcome refused_event_queue{2, "ERROR IN BRDPLUG_CREATE_SHARED_BUFFER"};
  const Outcome no_queue{2, "DATA QUEUE CREATION FAILED"};
  static const std::vector<Fault> table = {
      {"driver missing",
       [](F &t) { t.faults().driver_handle = 0; },
       {{17, "BRDLIB driver is not installed"}}},
      {"driver handle invalid",
       [](F &t) { t.faults().driver_handle = brd::kInvalidDriverHandle; },
       {{17, "INVALID WINDRIVER HANDLE RETURNED"}}},
      {"driver version 504",
       [](F &t) { t.faults().version = 504; },
       {{18, "INVALID WINDRIVER VERSION"}}},
      {"driver version unreadable",
       [](F &t) { t.faults().version_unreadable = true; },
       {{18, "INVALID WINDRIVER VERSION"}}},
      {"plug-in missing",
       [](F &t) { t.faults().plugin_missing = true; },
       {{21, "KERNEL PLUGIN INITIALIZATION FAILURE"}}},
      refused("SET_BOARD_INFO refused", brd::BRDPLUG_SET_BOARD_INFO,
              {2, "ERROR IN BRDPLUG_SET_BOARD_INFO"}, kSilent),
      refused("SET_INT_NFO refused", brd::BRDPLUG_SET_INT_NFO, kSilent,
              {2, "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_SET_INT_NFO FAILED"}),
      refused("INT_ENABLE refused", brd::BRDPLUG_INT_ENABLE, kSilent,
              {2, "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_INT_ENABLE FAILED"}),
      refused("READ_LATCH refused", brd::BRDPLUG_READ_LATCH, kSilent, kSilent),
      // A release stops what runs without heeding the stops' results.
      refused("STOP_INTERRUPT refused", brd::BRDPLUG_STOP_INTERRUPT, kSilent, kSilent,
              {2, "ERROR IN BRDPLUG_STOP_INTERRUPT"}),
      refused("SET_EVENT_SIGNAL_HANDLE refused", brd::BRDPLUG_SET_EVENT_SIGNAL_HANDLE,
              {2, "ERROR IN BRDPLUG_SET_EVENT_SIGNAL_HANDLE"}, kSilent),
      refused("RELEASE_BOARD refused", brd::BRDPLUG_RELEASE_BOARD, kSilent, kSilent),
      refused("CREATE_SHARED_BUFFER refused", brd::BRDPLUG_CREATE_SHARED_BUFFER,
              refused_event_queue, {2, "ERROR IN BRDPLUG_GET_DATA_SHARED_BUFFER"}),
      {"queue without address",
       [](F &t) { t.faults().queue_without_address = true; },
       {no_queue, no_queue}},
      {"event thread not started",
       [](F &t) { t.faults().event_thread_fails = true; },
       {{2, "EVENT QUEUE CREATION FAILED"}}},
      {"no semaphore",
       [](F &t) { t.faults().no_semaphore = true; },
       {{2, "EVENT QUEUE SIGNAL HANDLE ERROR"}}},
      {"card refused",
       [](F &t) { t.faults().card_refused = true; },
       {{19, "WINDRIVER BOARD INITIALIZATION FAILURE"}}},
      {"interrupt enable refused",
       [](F &t) { t.faults().int_enable_refused = true; },
       {{2, "WD_IntEnable FAILED"}}},
      {"interrupt enable flag unset",
       [](F &t) { t.faults().int_enable_flag_unset = true; },
       {{2, "WD_IntEnable ENABLE FLAG FAILED"}}},
      {"interrupt disable refused",
       [](F &t) { t.faults().int_disable_refused = true; },
       {kSilent, kSilent, kSilent, {2, "WD_IntDisable FAILED"}}},
      {"interrupt disable flag stays",
       [](F &t) { t.faults().int_disable_flag_stays = true; },
       {kSilent, kSilent, kSilent, {2, "WD_IntEnable ENABLE FLAG FAILED"}}},
      // The board stops answering: its settle bit never clears, or nothing is there.
      {"settle bit stuck",
       [](F &t) { t.board().stick(Busy::Wait); },
       {kSilent, {20, "WAIT BIT TIMED OUT"}}},
      {"board gone",
       [](F &t) { t.detach(); },
       {{1, "HARDWARE FAILURE"}, {20, "WAIT BIT TIMED OUT"}, kSilent}},
  };
  return table;
}

TEST_F(FaultSweep, EachFaultInEachPhaseEndsAsDocumented) {
  int injected = 0;
  for (const Fault &fault : fault_table()) {
    for (int p = 0; p < kPhases; ++p) {
      const Phase phase = static_cast<Phase>(p);
      SCOPED_TRACE(std::string(fault.name) + " during " + kPhaseNames[p]);
      const Outcome &want = fault.expected[p];
      if (!want.run) continue;
      brd::set_error(0, "");
      BRDERROR rc = run_phase(fault, phase);
      ++injected;
      EXPECT_EQ(rc, want.code) << brd::last_error_text();
      if (want.code) {
        EXPECT_STREQ(brd::last_error_text(), want.text);
      }
      expect_usable_again();
#ifdef BRDTEST_LEAK_CHECK
      EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    }
  }
  EXPECT_EQ(injected, 92);
}

} // namespace
