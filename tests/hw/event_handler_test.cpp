// event_handler_test.cpp - interrupt-driven input from a threshold FIFO through the
// service, the queues and the event handler: copying, counting, notifications,
// completion, and no sample ever outside the caller's buffer.
#include "engine_fixture.h"

namespace {

using brdtest::QueueView;

class EventHandling : public brdtest::EngineTest {};

TEST_F(EventHandling, FourBlocksFillANonContinuousBufferAndFinishIt) {
  input(4096, 1024, 0, false);
  start_input();
  convert(4096);
  const brd::IntOperation &op = board_->IntOperation[0];
  EXPECT_EQ(op.TotalTransfers, 4096u);
  EXPECT_EQ(op.Transfers, 0u);
  EXPECT_EQ(op.Finished, 1);
  EXPECT_EQ(hooks(), (std::vector<HookCall>{{false, 1}})); // disarmed once, at the end
  EXPECT_EQ(board_->ActiveInts & 1, 1u);                   // until the status stops it
  for (uint32_t i = 0; i < 4096; ++i)
    ASSERT_EQ(at(i), i);
  EXPECT_TRUE(guard_intact());

  BRDOPSTATUS status{};
  EXPECT_EQ(brd::IntGetStatus(board_, &status), 0);
  EXPECT_EQ(status.OpTypes, 0u);
  EXPECT_EQ(status.TotalTransfers, 4096u);
  EXPECT_EQ(board_->IntActive, 0); // the service has nothing left running
  EXPECT_EQ(op.Finished, 0);
}

TEST_F(EventHandling, CycleWithAThresholdNotifiesEveryBlockAndWrapsTheBuffer) {
  input(4096, 1024, 1024, true, 1);
  start_input();
  const brd::IntOperation &op = board_->IntOperation[0];
  const uint32_t expected[] = {1024, 2048, 3072, 0, 1024, 2048, 3072, 0, 1024};
  for (uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    convert(1024);
    EXPECT_EQ(callbacks(), static_cast<int>(i + 1));
    EXPECT_EQ(op.Transfers, expected[i]);
    EXPECT_EQ(op.TotalTransfers, 1024 * (i + 1));
    EXPECT_EQ(op.WritePos, op.SampleBuffer + expected[i]);
  }
  EXPECT_EQ(at(0), 8192); // the third pass has begun over the first
  EXPECT_EQ(at(1024), 5120);
  EXPECT_EQ(op.Finished, 0);
  EXPECT_TRUE(hooks().empty());
  EXPECT_TRUE(guard_intact());
}

TEST_F(EventHandling, CycleWithoutAThresholdNotifiesOncePerBuffer) {
  input(4096, 1024, 0, true, 1);
  start_input();
  convert(4096);
  EXPECT_EQ(callbacks(), 1);
  convert(2048);
  EXPECT_EQ(callbacks(), 1);
  convert(2048);
  EXPECT_EQ(callbacks(), 2);
  EXPECT_EQ(board_->IntOperation[0].TotalTransfers, 8192u);
  EXPECT_EQ(board_->IntOperation[0].Finished, 0);
}

TEST_F(EventHandling, NoSampleIsWrittenPastTheEndOfANonContinuousBuffer) {
  // 1500 samples in blocks of 1024: the second block fits only in part, the third
  // finds the buffer full.
  input(1500, 1024, 0, false);
  start_input();
  convert(1024);
  convert(1024);
  EXPECT_EQ(board_->IntOperation[0].Finished, 1);
  arm(board_, 1); // a source that keeps interrupting after the end
  convert(1024);
  for (uint32_t i = 0; i < 1500; ++i)
    ASSERT_EQ(at(i), i);
  EXPECT_TRUE(guard_intact());
  EXPECT_EQ(board_->IntOperation[0].WritePos, board_->IntOperation[0].SampleBuffer + 1500);
}

// Blocks the board sends after the buffer is complete (the source is not disarmed in
// time), or after the operation was stopped, are neither counted nor notified.
TEST_F(EventHandling, BlocksAfterTheEndAddNothing) {
  input(4096, 1024, 1024, false, 1);
  start_input();
  convert(4096);
  const brd::IntOperation &op = board_->IntOperation[0];
  ASSERT_EQ(op.Finished, 1);
  arm(board_, 1);
  convert(2048);
  EXPECT_EQ(callbacks(), 4);
  EXPECT_EQ(op.TotalTransfers, 4096u);
  EXPECT_EQ(op.Transfers, 4096u);
  EXPECT_EQ(op.PendingSamples, 0u);
  BRDOPSTATUS status{};
  ASSERT_EQ(brd::IntGetStatus(board_, &status), 0);
  EXPECT_EQ(status.TotalTransfers, 4096u);
  ASSERT_TRUE(service().inject_event(0, 0, 2, 512)); // stopped: not even counted
  settle();
  EXPECT_EQ(op.WritePos, op.SampleBuffer + 4096);
  EXPECT_EQ(callbacks(), 4);
  EXPECT_TRUE(guard_intact());
}

TEST_F(EventHandling, InCycleModeABlockLargerThanWhatIsLeftWrapsToTheStart) {
  input(1500, 1024, 0, true, 1);
  start_input();
  convert(3072); // samples 0..3071 placed at k mod 1500
  for (uint32_t j = 0; j < 1500; ++j) {
    uint32_t newest = j + 1500 * ((3071 - j) / 1500);
    ASSERT_EQ(at(j), newest) << j;
  }
  EXPECT_EQ(board_->IntOperation[0].WritePos, board_->IntOperation[0].SampleBuffer + 72);
  EXPECT_EQ(callbacks(), 2);
  EXPECT_TRUE(guard_intact());
}

TEST_F(EventHandling, CountedStretchesNeverCarryTheCopyPastTheEnd) {
  // Kind 2 counts 1000 samples without data; the next block has room for 24 only.
  input(1024, 1024, 0, false);
  start_input();
  ASSERT_TRUE(service().inject_event(0, 0, 2, 1000));
  settle();
  EXPECT_EQ(board_->IntOperation[0].WritePos, board_->IntOperation[0].SampleBuffer + 1000);
  ASSERT_TRUE(service().inject_event(0, 0, 4, 1000)); // counted past the end: clamped
  settle();
  EXPECT_EQ(board_->IntOperation[0].WritePos, board_->IntOperation[0].SampleBuffer + 1024);
  EXPECT_EQ(at(0), kGuard); // the counted stretch is left as it was
  EXPECT_TRUE(guard_intact());
}

TEST_F(EventHandling, CallbackOnlyModeCallsOncePerEventAndCountsNothing) {
  brd::IntOperation &op = board_->IntOperation[3]; // type 8
  op.UserMode = 2;
  op.UserFunc = &count_callback;
  ASSERT_EQ(brd::IntStart(board_, 8), 0) << brd::last_error_text();
  for (uint32_t kind : {1u, 2u, 4u, 5u, 6u, 3u, 0u, 10u})
    ASSERT_TRUE(service().inject_event(0, 3, kind, 512));
  settle();
  EXPECT_EQ(callbacks(), 5); // kinds 3, 0 and 10 are ignored
  EXPECT_EQ(op.Transfers, 0u);
  EXPECT_EQ(op.TotalTransfers, 0u);
  EXPECT_EQ(op.Finished, 0);
}

TEST_F(EventHandling, EventsAreDroppedWithoutInterruptOperationsOrForUnknownBoards) {
  input(4096, 1024, 0, false, 1);
  start_input();
  board_->IntActive = 0;
  ASSERT_TRUE(service().inject_event(0, 0, 1, 1024));
  ASSERT_TRUE(service().inject_event(16, 0, 1, 1024));
  ASSERT_TRUE(service().inject_event(0x10000, 0, 1, 1024)); // must not alias board 0
  ASSERT_TRUE(service().inject_event(0, 12, 1, 1024));      // no such type
  settle();
  EXPECT_EQ(callbacks(), 0);
  EXPECT_EQ(board_->IntOperation[0].PendingSamples, 0u);
  brd::EventHandler(brd::ConnectionEventQueue()); // empty queue: nothing happens
  brd::EventHandler(nullptr);
}

TEST_F(EventHandling, SourcesOffAndOnCallTheHooksOfEveryRunningType) {
  input(4096, 1024, 0, false);
  start_input();
  board_->IntOperation[3].UserMode = 2;
  ASSERT_EQ(brd::IntStart(board_, 8), 0);
  ASSERT_TRUE(service().inject_event(0, 0, 8));
  ASSERT_TRUE(service().inject_event(0, 0, 9));
  settle();
  EXPECT_EQ(hooks(), (std::vector<HookCall>{{false, 1}, {false, 8}, {true, 1}, {true, 8}}));
}

TEST_F(EventHandling, ABoardRemovedEventReleasesTheBoardAndFreesItsSlot) {
  board_->Reserved = 1;
  ASSERT_TRUE(service().inject_event(0, 0, 7));
  settle();
  EXPECT_EQ(board_->DriverContext, nullptr);
  EXPECT_EQ(board_->InUse, 0);
  EXPECT_EQ(board_->Reserved, 0);
  EXPECT_EQ(platform().card_count(), 0u);
  EXPECT_FALSE(service().snapshot(0).known);
  EXPECT_EQ(brd::allocate_slot(), 0);
}

TEST_F(EventHandling, AFullQueueDropsWholeBlocksAndCountsThem) {
  // 20 blocks before the event thread runs: 16 fit the data queue, 4 are dropped.
  input(65536, 1024, 0, true);
  start_input();
  for (int i = 0; i < 20; ++i) {
    fifo_->push_sequence(1024);
    platform().run_interrupts();
  }
  brd::service::TypeState t = service().snapshot(0).types[0];
  EXPECT_EQ(t.overflows, 4u);
  EXPECT_EQ(t.dropped, 4096u);
  settle();
  EXPECT_EQ(board_->IntOperation[0].TotalTransfers, 0u); // 16384 pending, no notification
  EXPECT_EQ(board_->IntOperation[0].PendingSamples, 16384u);
  for (uint32_t i = 0; i < 16384; ++i)
    ASSERT_EQ(at(i), i);
}

} // namespace
