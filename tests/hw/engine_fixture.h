// engine_fixture.h - a board of type 12 registered on the simulated machine, with a
// threshold FIFO at its base and a minimal board driver (its hooks arm and disarm the
// FIFO), for driving the interrupt engine without threads.
#pragma once

#include "support/registration.h"
#include "driver_fixture.h"

#include "hw/int_engine.h"
#include "hw/ports.h"
#include "hw/service/routines.h"
#include "sim/devices/test_fifo.h"
#include "support/guarded_buffer.h"

#include <vector>

namespace brdtest {

/// Reads a data queue as its layout says: a 24-byte header, chunks of 8 + 2 x capacity.
struct QueueView {
  const uint8_t *base;
  uint32_t capacity() const { return word_at(base, 4); }
  uint32_t elements() const { return word_at(base, 8); }
  uint32_t filled() const { return word_at(base, 12); }
  uint32_t producer() const { return word_at(base, 16); }
  uint32_t consumer() const { return word_at(base, 20); }
  const uint8_t *chunk(uint32_t i) const { return base + 24 + i * (8 + 2 * capacity()); }
  uint32_t count(uint32_t i) const { return word_at(chunk(i), 4); }
  uint16_t sample(uint32_t i, uint32_t k) const {
    uint16_t v;
    std::memcpy(&v, chunk(i) + 8 + 2 * k, 2);
    return v;
  }
};

class EngineTest : public DriverTest {
protected:
  static constexpr uint16_t kBase = 0x300;
  static constexpr uint16_t kGuard = brdtest::GuardedBuffer::kGuard;

  void SetUp() override {
    DriverTest::SetUp();
    hooks().clear();
    callbacks() = 0;
    previous_routine_ = brd::service::set_routine(12, brd::service::fifo_block_routine);
    fifo_ = &machine().add_device<sim::TestFifo>(kBase, sim::TestFifo::kLength,
                                                 machine().irq_line(5), 4096);
    open();
    board_ = isa_board(12, kBase, 5);
    ASSERT_EQ(brdtest::isa_register(board_), 0) << brd::last_error_text();
    board_->IntEnableHook = &arm;
    board_->IntDisableHook = &disarm;
    board_->InUse = 1;
    board_->IntActive = 1;
  }
  void TearDown() override {
    brd::service::set_routine(12, previous_routine_);
    DriverTest::TearDown();
  }

  struct HookCall {
    bool arm;
    uint32_t mask;
    bool operator==(const HookCall &) const = default;
  };
  static std::vector<HookCall> &hooks() {
    static std::vector<HookCall> calls;
    return calls;
  }
  static int &callbacks() {
    static int n;
    return n;
  }
  static void count_callback(void *) { ++callbacks(); }

  static BRDERROR arm(BoardInfo *board, uint32_t mask) {
    hooks().push_back({true, mask});
    brd::PortWrite8(board->Config.BaseAddress + sim::TestFifo::kControl,
                    sim::TestFifo::kControlIrqEnable);
    return 0;
  }
  static BRDERROR disarm(BoardInfo *board, uint32_t mask) {
    hooks().push_back({false, mask});
    brd::PortWrite8(board->Config.BaseAddress + sim::TestFifo::kControl, 0);
    return 0;
  }

  /// A caller's buffer of `samples` followed by a guard region.
  uint16_t *buffer(uint32_t samples) { return guarded_.make(samples); }
  bool guard_intact() const { return guarded_.intact(); }
  uint16_t at(uint32_t i) const { return guarded_[i]; }

  /// Type 1 from the FIFO: FifoDepth samples per interrupt from the data register.
  brd::IntOperation &input(uint32_t samples, uint16_t depth, uint32_t threshold, bool cycle,
                           uint8_t mode = 0) {
    brd::IntOperation &op = board_->IntOperation[0];
    op.FifoEnable = 1;
    op.FifoDepth = depth;
    op.NumConversions = samples;
    op.DumpThreshold = threshold;
    op.Cycle = cycle;
    op.SampleBuffer = buffer(samples);
    op.ServiceCode = sim::TestFifo::kData;
    op.UserMode = mode;
    op.UserFunc = mode ? &count_callback : nullptr;
    return op;
  }
  /// Starts type 1 and arms the FIFO to interrupt every FifoDepth samples.
  void start_input() {
    ASSERT_EQ(brd::IntStart(board_, 1), 0) << brd::last_error_text();
    brd::PortWrite16(kBase + sim::TestFifo::kThreshold, board_->IntOperation[0].FifoDepth);
    arm(board_, 1);
    hooks().clear();
  }
  /// The board converts `samples` more numbers; the service and event thread run.
  void convert(uint32_t samples) {
    fifo_->push_sequence(samples);
    settle();
  }

  QueueView queue(int index) const {
    return {static_cast<const uint8_t *>(board_->IntOperation[index].DataQueue)};
  }

  BoardInfo *board_ = nullptr;
  sim::TestFifo *fifo_ = nullptr;

private:
  brd::service::Routine previous_routine_ = nullptr;
  brdtest::GuardedBuffer guarded_{64};
};

} // namespace brdtest
