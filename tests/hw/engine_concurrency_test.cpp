// engine_concurrency_test.cpp - the service thread and the event thread at full speed:
// numbered samples from the fastest possible FIFO board through the service, the
// queues and the event handler into a Cycle-mode buffer. While the queue keeps up
// nothing is lost, doubled or reordered; when it does not, whole blocks are dropped
// and counted, never a corrupted one.
#include "support/registration.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "hw/int_engine.h"
#include "hw/ports.h"
#include "hw/service/routines.h"
#include "sim/devices/test_fifo.h"
#include "support/sim_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBlock = 1024;
constexpr uint32_t kBuffer = 16 * kBlock;
constexpr uint16_t kBase = 0x300;

// What the event thread's callback sees, checked block by block as it arrives.
struct Checker {
  BoardInfo *board = nullptr;
  uint32_t next_start = 0; // sample number (mod 2^16) the next block should start with
  uint32_t read_pos = 0;   // where in the buffer the next block lands
  std::atomic<uint64_t> blocks{0};
  std::atomic<uint64_t> skipped_blocks{0}; // whole blocks missing between two received
  std::atomic<uint64_t> faults{0};         // a block not contiguous or out of order
  std::atomic<bool> hold{false};           // the callback waits while set
  std::atomic<bool> holding{false};
};
Checker g_check;

void on_block(void *) {
  Checker &c = g_check;
  const uint16_t *buffer = c.board->IntOperation[0].SampleBuffer;
  const uint16_t *block = buffer + c.read_pos;
  uint32_t skipped = static_cast<uint16_t>(block[0] - c.next_start) / kBlock;
  if (static_cast<uint16_t>(block[0] - c.next_start) % kBlock != 0) c.faults++;
  for (uint32_t i = 1; i < kBlock; ++i)
    if (block[i] != static_cast<uint16_t>(block[0] + i)) {
      c.faults++;
      break;
    }
  c.skipped_blocks += skipped;
  c.next_start = static_cast<uint16_t>(block[kBlock - 1] + 1);
  c.read_pos = (c.read_pos + kBlock) % kBuffer;
  c.blocks.fetch_add(1, std::memory_order_release);
  if (c.hold.load(std::memory_order_acquire)) {
    c.holding.store(true, std::memory_order_release);
    while (c.hold.load(std::memory_order_acquire))
      std::this_thread::yield();
  }
}

// Polls every 50 us until `done` holds, leaving the processors to the threads under
// test; false after a generous bound that only a hang reaches.
template <typename F> bool eventually(F done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

class EngineStress : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp(); // threads: a real service thread and a real event thread
    brd::clear_registry();
    previous_ = brd::service::set_routine(12, brd::service::fifo_block_routine);
    fifo_ = &machine().add_device<sim::TestFifo>(kBase, sim::TestFifo::kLength,
                                                 machine().irq_line(5), 4096);
    ASSERT_EQ(brd::DriverOpen(), 0) << brd::last_error_text();
    uint16_t handle = brd::allocate_slot();
    board_ = brd::board_info(handle);
    board_->Config.BoardType = 12;
    board_->Config.BaseAddress = kBase;
    board_->Config.IntLevel = 5;
    ASSERT_EQ(brdtest::isa_register(board_), 0) << brd::last_error_text();
    board_->InUse = 1;
    board_->IntActive = 1;

    buffer_.assign(kBuffer + 64, 0xDEAD);
    brd::IntOperation &op = board_->IntOperation[0];
    op.FifoEnable = 1;
    op.FifoDepth = kBlock;
    op.NumConversions = kBuffer;
    op.DumpThreshold = kBlock;
    op.Cycle = 1;
    op.SampleBuffer = buffer_.data();
    op.ServiceCode = sim::TestFifo::kData;
    op.UserMode = 1;
    op.UserFunc = &on_block;
    g_check.board = board_;
    ASSERT_EQ(brd::IntStart(board_, 1), 0) << brd::last_error_text();
    brd::PortWrite16(kBase + sim::TestFifo::kThreshold, kBlock);
    brd::PortWrite8(kBase + sim::TestFifo::kControl, sim::TestFifo::kControlIrqEnable);
  }
  void TearDown() override {
    g_check.hold = false;
    brd::DriverStopEvents();
    // The board this test registered goes with its context, so that a later test's
    // clear of the registry cannot lose it.
    if (board_) brd::BoardRelease(board_);
    brd::DriverShutdown();
    brd::service::set_routine(12, previous_);
    SimTest::TearDown();
  }

  uint64_t dropped_samples() { return platform().service()->snapshot(0).types[0].dropped; }

  BoardInfo *board_ = nullptr;
  sim::TestFifo *fifo_ = nullptr;
  std::vector<uint16_t> buffer_;
  brd::service::Routine previous_ = nullptr;
};

TEST_F(EngineStress, AMillionSamplesArriveInOrderWhileTheQueueKeepsUpAndLossesAreCounted) {
  // Keeping up: never more than 8 blocks ahead of the event thread (the queue holds 16).
  constexpr uint64_t kBlocks = 1024; // 1,048,576 samples
  constexpr uint64_t kAhead = 8;
  uint64_t produced = 0;
  while (produced < kBlocks) {
    ASSERT_TRUE(eventually([&] { return produced - g_check.blocks.load() < kAhead; }));
    fifo_->generate(kAhead / 2 * kBlock);
    produced += kAhead / 2;
  }
  ASSERT_TRUE(eventually([&] { return g_check.blocks.load() == kBlocks; }));
  EXPECT_EQ(g_check.faults.load(), 0u);
  EXPECT_EQ(g_check.skipped_blocks.load(), 0u);
  EXPECT_EQ(dropped_samples(), 0u);
  EXPECT_EQ(board_->IntOperation[0].TotalTransfers, kBlocks * kBlock);

  // Not keeping up: the event thread stops in its callback while the board produces
  // 40 more blocks; what does not fit the queues is dropped in whole blocks.
  g_check.hold = true;
  g_check.holding = false;
  fifo_->generate(kBlock);
  ASSERT_TRUE(eventually([] { return g_check.holding.load(); }));
  constexpr uint64_t kBurst = 40;
  fifo_->generate(kBurst * kBlock);
  ASSERT_TRUE(eventually([&] { return fifo_->delivered() == (kBlocks + 1 + kBurst) * kBlock; }));
  ASSERT_TRUE(eventually([&] { return dropped_samples() > 0; }));
  uint64_t dropped = dropped_samples();
  g_check.hold = false;
  // A few more once it runs again: the loss shows as a gap of whole blocks.
  constexpr uint64_t kTail = 4;
  ASSERT_TRUE(eventually([&] { return g_check.blocks.load() == kBlocks + 1 + 16; }));
  fifo_->generate(kTail * kBlock);
  ASSERT_TRUE(eventually([&] {
    return (g_check.blocks.load() - kBlocks - 1) * kBlock + dropped == (kBurst + kTail) * kBlock;
  }));
  EXPECT_EQ(dropped_samples(), dropped);
  EXPECT_EQ(dropped % kBlock, 0u);
  EXPECT_EQ(g_check.skipped_blocks.load() * kBlock, dropped);
  EXPECT_EQ(g_check.faults.load(), 0u);
  EXPECT_GT(platform().service()->snapshot(0).types[0].overflows, 0u);
  for (size_t i = kBuffer; i < buffer_.size(); ++i)
    ASSERT_EQ(buffer_[i], 0xDEAD);
}

TEST(EventThreadLife, OpensAndShutsDownWithARunningThreadAgainAndAgain) {
  auto machine = std::make_unique<sim::Machine>();
  brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
  auto &sim = static_cast<brd::SimPlatform &>(brd::platform());
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(brd::DriverOpen(), 0) << brd::last_error_text();
    for (int i = 0; i < 50; ++i)
      sim.service()->inject_event(16, 0, 1, 0); // ignored
    if (round % 2) brd::ConnectionEventThread()->wait_idle();
    EXPECT_EQ(brd::DriverShutdown(), 0);
  }
  brd::install_platform(nullptr);
}

} // namespace
