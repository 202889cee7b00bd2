// int_start_test.cpp - starting, stopping, cancelling and reporting interrupt
// operations: what the engine tells the service, how it sizes and fills the queues.
#include "support/registration.h"
#include "engine_fixture.h"

#include "hw/driver_context.h"
#include "hw/service/plugin_messages.h"

#include <functional>

namespace {

using brdtest::expect_error;
using brdtest::QueueView;
using brdtest::word_at;
using Faults = brd::SimPlatform::Faults;

// Drives the interrupt operations of the engine against a simulated service and checks what a call
// leaves behind in the places it touches: the 88-byte info record in the driver context, the words
// sent to the service, the queue memory behind DataQueue, and the flags in BoardInfo. An operation
// is set up in IntOperation[index] and started by its type, which is 1 << index, so type 128 is
// index 7. Message recording is on from SetUp, so a test that cares about the first message of a
// call clears the record just before it.
class IntStarting : public brdtest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform().record_messages(true);
  }
  // Points into the live record, not at a copy. A later IntStart rewrites it, even one that fails,
  // so read it after the start under test.
  const uint8_t *info() const { return board_->DriverContext->IntInfo; }

  /// A board of type 26 on the PCI bus (types 32 and 128, 2048 samples per chunk).
  BoardInfo *ostral() {
    sim::PciCard card;
    card.vendor_id = 0x494F;
    card.device_id = 0x0C60;
    card.slot = 2;
    card.resources = {{sim::PciResource::Kind::Io, 0xE000, 0x20},
                      {sim::PciResource::Kind::Interrupt, 17, 0}};
    machine().pci().add_card(card);
    // The board gets the IDs and slot of the card added above. The two sets must stay equal,
    // because registration has to find that card.
    BoardInfo *board = isa_board(0);
    board->Pci.BoardType = 26;
    board->Pci.Handle = brd::handle_of(board);
    board->Pci.VendorId = 0x494F;
    board->Pci.DeviceId = 0x0C60;
    board->Pci.SlotSelector = 2;
    // This is EXPECT and not ASSERT because the helper returns a value, and the fatal assertions
    // of GoogleTest compile only in functions returning void.
    EXPECT_EQ(brdtest::pci_register(board), 0) << brd::last_error_text();
    board->InUse = 1; // as its initialisation leaves it: events reach only boards in use
    board->IntActive = 1;
    return board;
  }
};

TEST_F(IntStarting, TheInfoRecordDescribesTheOperationByteForByte) {
  brd::IntOperation &op = input(4096, 1024, 512, true);
  op.LowChannel = 2;
  op.HighChannel = 9;
  op.ScanEnable = 1;
  op.Transfers = 77;
  op.ServiceCode2 = 0x22;
  op.ServiceCode3 = 0x33;
  ASSERT_EQ(brd::IntStart(board_, 1), 0) << brd::last_error_text();
  const uint8_t *p = info();
  for (size_t i : {0u, 4u, 8u, 18u, 19u, 43u, 52u, 56u, 68u, 75u, 77u, 78u, 79u, 80u})
    EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(word_at(p, 12), 1u);
  EXPECT_EQ(p[16], 2);
  EXPECT_EQ(p[17], 9);
  EXPECT_EQ(word_at(p, 20), 1u);
  EXPECT_EQ(word_at(p, 24), 1u);
  EXPECT_EQ(word_at(p, 28), 1u);
  EXPECT_EQ(word_at(p, 32), 4096u);
  EXPECT_EQ(word_at(p, 36), 77u); // as it stood before the start
  EXPECT_EQ(p[40], 0);            // the FIFO's data register
  EXPECT_EQ(p[41], 0x22);
  EXPECT_EQ(p[42], 0x33);
  // Only the low 32 bits of the buffer's address fit in the record, so in a 64-bit process this
  // value identifies the buffer but cannot be turned back into a pointer.
  auto tag = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(op.SampleBuffer));
  EXPECT_EQ(word_at(p, 44), tag);
  EXPECT_EQ(word_at(p, 48), tag);
  EXPECT_EQ(word_at(p, 60), 512u);
  EXPECT_EQ(word_at(p, 64), 512u);
  // The field is a little-endian 16-bit value: bytes 0x00 and 0x04 give 0 | 4 << 8 = 1024.
  EXPECT_EQ(p[72] | p[73] << 8, 1024);
  EXPECT_EQ(p[74], 2);
  EXPECT_EQ(p[76], 0);
  EXPECT_EQ(word_at(p, 84), 1u); // input
  // The counter is cleared only after the record took its old value, hence 77 in the record and 0
  // here.
  EXPECT_EQ(op.Transfers, 0u);

  brd::service::BoardState known = service().snapshot(0);
  // Comparing all 88 bytes also covers those not checked one by one above.
  EXPECT_EQ(std::memcmp(&known.types[0].info, p, 88), 0);
  EXPECT_TRUE(known.types[0].enabled);
  EXPECT_EQ(board_->ActiveInts, 1u);
  // Set info for index 0, then enable mask 1: both for board 0.
  auto sent = platform().messages();
  // Earlier messages may precede these two, so they are taken from the end, and the size check
  // keeps size() - 2 from wrapping. The low 16 bits of a word are the message number, the same one
  // Faults::refuse takes, and the bits above carry the index or mask: 0x10004 is message 4 with
  // mask 1.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], 0x3u);
  EXPECT_EQ(sent.back(), 0x10004u);
}

TEST_F(IntStarting, CallbackOnlyNeedsNoQueueAndRunsOnAnyType) {
  brd::IntOperation &op = board_->IntOperation[2]; // type 4: not a data type of type 12
  op.UserMode = 1;
  expect_error(brd::IntStart(board_, 4), 2,
               "ERROR WHILE ENABLING INTERRUPTS: This type of interrupt is not defined for "
               "this board");
  EXPECT_EQ(word_at(info(), 12), 4u); // the record was rewritten all the same
  // In mode 2 the start that was just refused succeeds, although type 4 was given no buffer or
  // length here. Word 84 is then 3, where an input has 1 and an output 2.
  op.UserMode = 2;
  ASSERT_EQ(brd::IntStart(board_, 4), 0) << brd::last_error_text();
  EXPECT_EQ(info()[76], 1);
  EXPECT_EQ(word_at(info(), 84), 3u);
  EXPECT_EQ(board_->ActiveInts, 4u);
}

TEST_F(IntStarting, EveryFailureOfTheStartHasItsTextAndLeavesTheTypeIdle) {
  struct Case {
    const char *name;
    std::function<void(BoardInfo *, Faults &)> inject;
    const char *text;
  };
  const Case cases[] = {
      {"no data queue", [](BoardInfo *b, Faults &) { b->IntOperation[0].DataQueue = nullptr; },
       "ERROR WHILE ENABLING INTERRUPTS: Data queue has not been created"},
      {"resize refused", [](BoardInfo *, Faults &f) { f.refuse(13); },
       "ERROR IN BRDPLUG_GET_DATA_SHARED_BUFFER"},
      {"resize without address", [](BoardInfo *, Faults &f) { f.queue_without_address = true; },
       "DATA QUEUE CREATION FAILED"},
      {"info refused", [](BoardInfo *, Faults &f) { f.refuse(3); },
       "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_SET_INT_NFO FAILED"},
      {"enable refused", [](BoardInfo *, Faults &f) { f.refuse(4); },
       "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_INT_ENABLE FAILED"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Registering anew isolates the cases: two of them leave DataQueue null, and a queue already
    // enlarged to 2048 would let the next start skip the resize whose faults are tested.
    ASSERT_EQ(brd::BoardRelease(board_), 0);
    ASSERT_EQ(brdtest::isa_register(board_), 0); // fresh queues of 1024 samples
    input(8192, 2048, 0, false);            // a FIFO block larger than the queue's chunk
    // Taken before the fault is injected, since the first case sets the pointer to null.
    void *old_queue = board_->IntOperation[0].DataQueue;
    // A stale count shows that even a failed start clears Transfers.
    board_->IntOperation[0].Transfers = 5;
    c.inject(board_, platform().faults());
    expect_error(brd::IntStart(board_, 1), 2, c.text);
    EXPECT_EQ(board_->ActiveInts, 0u);
    EXPECT_EQ(board_->IntOperation[0].Transfers, 0u);
    // The case's name selects this check, so renaming the case above without this string would
    // silently drop it. A refused request leaves the old queue in place, while one granted without
    // an address has already cost the board its queue.
    if (std::strcmp(c.name, "resize refused") == 0) {
      EXPECT_EQ(board_->IntOperation[0].DataQueue, old_queue);
    }
    if (std::strcmp(c.name, "resize without address") == 0) {
      EXPECT_EQ(board_->IntOperation[0].DataQueue, nullptr);
    }
    platform().faults() = Faults{};
  }
  BoardInfo *unregistered = isa_board(12);
  expect_error(brd::IntStart(unregistered, 1), 2, "SOFTWARE FAILURE");
}

TEST_F(IntStarting, AFifoBlockLargerThanTheChunkGetsANewQueue) {
  input(8192, 2048, 0, false);
  void *old_queue = board_->IntOperation[0].DataQueue;
  ASSERT_EQ(brd::IntStart(board_, 1), 0) << brd::last_error_text();
  EXPECT_NE(board_->IntOperation[0].DataQueue, old_queue);
  EXPECT_EQ(queue(0).capacity(), 2048u);
  EXPECT_EQ(queue(0).elements(), 16u);
  // 16 chunks of 2048 two-byte samples take 65536 bytes. The other 152 fit 24 + 8 * 16, and the
  // one-chunk queue of the next test fits the same sum with 24 + 8 = 32.
  EXPECT_EQ(service().shared_bytes(service().snapshot(0).types[0].queue_address),
            152u + 32u * 2048u);
}

TEST_F(IntStarting, OutputOfTheWholeBufferGoesInOneChunkOfExactlyItsLength) {
  brd::IntOperation &op = board_->IntOperation[1];
  op.NumConversions = 3000;
  op.SampleBuffer = buffer(3000);
  // The largest value is 7 * 2999 = 20993, so nothing wraps at 16 bits and a shifted or repeated
  // sample shows up.
  for (uint32_t i = 0; i < 3000; ++i)
    op.SampleBuffer[i] = static_cast<uint16_t>(7 * i);
  platform().clear_messages();
  ASSERT_EQ(brd::IntStart(board_, 2), 0) << brd::last_error_text();
  EXPECT_EQ(platform().messages()[0], 0x1000Du); // a new queue for index 1
  QueueView q = queue(1);
  EXPECT_EQ(q.capacity(), 3000u);
  EXPECT_EQ(q.elements(), 1u);
  EXPECT_EQ(q.filled(), 1u);
  EXPECT_EQ(q.count(0), 3000u);
  for (uint32_t i = 0; i < 3000; ++i)
    ASSERT_EQ(q.sample(0, i), static_cast<uint16_t>(7 * i));
  EXPECT_EQ(service().shared_bytes(service().snapshot(0).types[1].queue_address), 32u + 2u * 3000u);
  EXPECT_EQ(word_at(info(), 84), 2u);
}

TEST_F(IntStarting, TheRingOutputIsPrimedHalfFirstThenRefilledAroundTheBuffer) {
  struct Case {
    uint8_t scan_high; // 0: unit 1; 2: a scan group of 3
    uint32_t primed[3];
  };
  // Of 5000 samples the first chunk takes half of 2048, the second a full 2048, and the third the
  // rest: 5000 - 1024 - 2048 = 1928. With groups of 3 the first two round down to 341 * 3 = 1023
  // and 682 * 3 = 2046; the rest, 1931, is taken as it is, though not a multiple of 3.
  const Case cases[] = {{0, {1024, 2048, 1928}}, {2, {1023, 2046, 1931}}};
  BoardInfo *board = ostral();
  for (const Case &c : cases) {
    SCOPED_TRACE(int{c.scan_high});
    brd::IntOperation &op = board->IntOperation[7];
    // The queue must outlive the wipe of the operation, because a start without one fails. The
    // wipe itself drops the ReadPos that the previous pass left at the buffer's end.
    void *data_queue = op.DataQueue;
    op = brd::IntOperation{};
    op.DataQueue = data_queue;
    op.NumConversions = 5000;
    op.ScanEnable = c.scan_high != 0;
    op.HighChannel = c.scan_high;
    op.SampleBuffer = buffer(5000);
    for (uint32_t i = 0; i < 5000; ++i)
      op.SampleBuffer[i] = static_cast<uint16_t>(i);
    ASSERT_EQ(brd::IntStart(board, 128), 0) << brd::last_error_text();
    QueueView q{static_cast<const uint8_t *>(op.DataQueue)};
    ASSERT_EQ(q.filled(), 3u);
    uint32_t first = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(q.count(i), c.primed[i]);
      // Samples equal their index, so a chunk's first sample is its offset in the buffer: 0, 1024
      // and 3072 in the first case.
      EXPECT_EQ(q.sample(i, 0), first);
      first += c.primed[i];
    }
    // Priming leaves the position one past the end; the wrap to the start comes with the next
    // refill.
    EXPECT_EQ(op.ReadPos, op.SampleBuffer + 5000);
  }
  // The service takes the first chunk; the next event refills every free chunk, the
  // first of them from the buffer's start.
  brd::IntOperation &op = board->IntOperation[7];
  auto *header = static_cast<uint8_t *>(op.DataQueue);
  uint32_t consumer = 1, filled = 2;
  // Plays the service's part by writing the queue header directly: the consumer index is at offset
  // 20 and the number of filled chunks at offset 12.
  std::memcpy(header + 20, &consumer, 4);
  std::memcpy(header + 12, &filled, 4);
  ASSERT_TRUE(service().inject_event(1, 7, 1, 1024));
  settle();
  QueueView q{header};
  // Two chunks were still filled and one pass over the buffer adds three: 2046 + 2046 + 908 =
  // 5000. Unlike priming, a refill does not begin with a half chunk.
  EXPECT_EQ(q.filled(), 5u);
  EXPECT_EQ(q.count(3), 2046u); // whole scan groups of 3 within 2048
  EXPECT_EQ(q.sample(3, 0), 0u);
  EXPECT_EQ(q.sample(3, 2045), 2045u);
  EXPECT_EQ(q.count(4), 2046u);
  EXPECT_EQ(q.count(5), 908u);
  EXPECT_EQ(q.sample(5, 907), 4999u);
  EXPECT_EQ(op.ReadPos, op.SampleBuffer); // 5000 taken: back at the start
  EXPECT_TRUE(guard_intact());
}

TEST_F(IntStarting, StopNeedsAFinishedOperationAndCancelStopsARunningOne) {
  input(4096, 1024, 0, false);
  start_input();
  board_->IntOperation[3].UserMode = 2;
  ASSERT_EQ(brd::IntStart(board_, 8), 0);
  platform().clear_messages();
  expect_error(brd::IntStop(board_, 1), 7, "NO INTERRUPT OPERATION IN PROGRESS");
  EXPECT_TRUE(platform().messages().empty());
  // Types 1 and 8 are both active: 1 | 8 = 9. The refused stop changed nothing and sent nothing.
  EXPECT_EQ(board_->ActiveInts, 9u);

  ASSERT_EQ(brd::IntCancelType(board_, 1), 0);
  EXPECT_EQ(hooks(), (std::vector<HookCall>{{false, 1}}));
  // Message 10 with mask 1; type 8 is not mentioned to the service.
  EXPECT_EQ(platform().messages(), (std::vector<uint32_t>{0x1000A}));
  EXPECT_EQ(board_->ActiveInts, 8u);
  EXPECT_EQ(board_->IntActive, 1); // type 8 still runs in the service
  EXPECT_FALSE(service().snapshot(0).types[0].enabled);
  expect_error(brd::IntCancelType(board_, 1), 7, "NO INTERRUPT OPERATION IN PROGRESS");

  ASSERT_EQ(brd::IntCancelType(board_, 8), 0);
  EXPECT_EQ(board_->ActiveInts, 0u);
  EXPECT_EQ(board_->IntActive, 0);
}

TEST_F(IntStarting, ARefusedStopKeepsTheTypeActive) {
  input(1024, 1024, 0, false);
  start_input();
  // Completes the operation, without which IntStop would return 7 before sending the message that
  // is to be refused.
  convert(1024);
  ASSERT_EQ(board_->IntOperation[0].Finished, 1);
  platform().faults().refuse(10);
  expect_error(brd::IntStop(board_, 1), 2, "ERROR IN BRDPLUG_STOP_INTERRUPT");
  // Finished is cleared although the stop failed, so only the bit in ActiveInts still tells that
  // the type is held.
  EXPECT_EQ(board_->IntOperation[0].Finished, 0);
  EXPECT_EQ(board_->ActiveInts, 1u);
}

TEST_F(IntStarting, StatusCountsOverflowsOfRunningFifoTypesAndReportsTheOutput) {
  board_->OverflowCheckHook = [](BoardInfo *) -> BRDERROR { return 11; };
  input(4096, 1024, 0, true);
  start_input();
  board_->IntOperation[0].Transfers = 3;
  board_->IntOperation[0].TotalTransfers = 4;
  board_->IntOperation[1].Transfers = 7;
  board_->IntOperation[1].TotalTransfers = 9;
  BRDOPSTATUS status{};
  EXPECT_EQ(brd::IntGetStatus(board_, &status), 0);
  // The second call shows that overflows add up, 1 + 1 = 2, while the transfer counts are merely
  // reported again. The hook's 11 is counted and not returned.
  EXPECT_EQ(brd::IntGetStatus(board_, &status), 0);
  EXPECT_EQ(status.OpTypes, 1u);
  EXPECT_EQ(status.Transfers, 3u);
  EXPECT_EQ(status.TotalTransfers, 4u);
  EXPECT_EQ(status.DaTransfers, 7u);
  EXPECT_EQ(status.DaTotalTransfers, 9u);
  EXPECT_EQ(status.Overflows, 2u);
  EXPECT_TRUE(hooks().empty()); // nothing finished: nothing disarmed
}

// A board that interrupts per conversion still has a FIFO that can overflow: the A/D
// type is checked with or without FIFO blocks; other types only with them.
TEST_F(IntStarting, StatusChecksTheAdTypeForOverflowWithOrWithoutFifoBlocks) {
  // Static, so that the lambda can use it without a capture; it is reset by hand because it keeps
  // its value when the test is repeated in one process.
  static int checks;
  checks = 0;
  board_->OverflowCheckHook = [](BoardInfo *) -> BRDERROR {
    ++checks;
    return 11;
  };
  input(4096, 1024, 0, true).FifoEnable = 0;
  start_input();
  // Only the bit is set, with no start behind it, so it is taken back at the end. Two types are
  // active, yet the hook runs once.
  board_->ActiveInts |= 2; // an output without FIFO blocks runs beside it
  BRDOPSTATUS status{};
  EXPECT_EQ(brd::IntGetStatus(board_, &status), 0);
  EXPECT_EQ(status.Overflows, 1u);
  EXPECT_EQ(checks, 1);
  board_->ActiveInts &= ~2u;
}

TEST_F(IntStarting, TheLatchIsReadOnlyWhileType64Runs) {
  // A start value other than 0 proves that the call writes 0 while type 64 is idle, rather than
  // leaving the byte alone.
  uint8_t latch = 0xFF;
  EXPECT_EQ(brd::IntReadLatch(board_, &latch), 0);
  EXPECT_EQ(latch, 0);
  board_->IntOperation[6].UserMode = 2;
  ASSERT_EQ(brd::IntStart(board_, 64), 0);
  service().set_latch(0, 0x5A);
  EXPECT_EQ(brd::IntReadLatch(board_, &latch), 0);
  EXPECT_EQ(latch, 0x5A);
}

TEST_F(IntStarting, ResetOperationsKeepsTheQueuesOnly) {
  input(4096, 1024, 0, true, 1);
  start_input();
  // The address must survive the reset: with a null DataQueue the next start of this type would
  // fail.
  void *queue = board_->IntOperation[0].DataQueue;
  brd::IntResetOperations(board_);
  EXPECT_EQ(board_->IntOperation[0].DataQueue, queue);
  EXPECT_EQ(board_->IntOperation[0].NumConversions, 0u);
  EXPECT_EQ(board_->IntOperation[0].UserFunc, nullptr);
  EXPECT_EQ(board_->ActiveInts, 0u);
  EXPECT_EQ(board_->IntActive, 0);
}

} // namespace
