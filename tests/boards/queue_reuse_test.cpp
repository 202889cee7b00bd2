// queue_reuse_test.cpp - boards initialised and freed again and again, each round
// starting an acquisition whose FIFO depth makes the engine resize its data queue: the
// interrupt service's shared memory stops growing after the first round, and the
// queues a new board gets are as fresh as new ones.
#include "kormani_threads.h"

#include "hw/service/service.h"
#include "hw/service/shared_queue.h"

#include <cstring>
#include <vector>

namespace {

struct Slot {
  uint16_t base;
  uint8_t irq;
};
constexpr Slot kSlots[] = {{0x300, 5}, {0x320, 7}};

class QueueReuse : public brdtest::KormaniThreads {
protected:
  void SetUp() override {
    KormaniThreads::SetUp();
    for (const Slot &slot : kSlots)
      model(slot.base, slot.irq);
  }
  uint64_t arena_bytes() { return platform().service()->arena_bytes(); }

  // A/D (type 1) and D/A (type 2) queues: 16 chunks of 1024 samples, nothing in them.
  static void expect_fresh(const BoardInfo *board) {
    for (int type = 0; type < 2; ++type) {
      SCOPED_TRACE(type);
      auto *queue = static_cast<const brd::QueueHeader *>(board->IntOperation[type].DataQueue);
      ASSERT_NE(queue, nullptr);
      EXPECT_EQ(queue->Capacity, 1024u);
      EXPECT_EQ(queue->Elements, 16u);
      EXPECT_EQ(queue->Filled, 0u);
      EXPECT_EQ(queue->Producer, 0u);
      EXPECT_EQ(queue->Consumer, 0u);
      const auto *bytes = reinterpret_cast<const uint8_t *>(queue);
      for (uint32_t chunk = 0; chunk < 16; ++chunk) {
        uint32_t count;
        std::memcpy(&count, bytes + 24 + chunk * (8 + 2 * 1024) + 4, sizeof count);
        EXPECT_EQ(count, 0u) << chunk;
      }
    }
  }
  // Leaves the queues as a board freed in mid-transfer would: chunks filled, indexes on.
  static void leave_used(BoardInfo *board) {
    for (int type = 0; type < 2; ++type) {
      auto *queue = static_cast<brd::QueueHeader *>(board->IntOperation[type].DataQueue);
      queue->Filled = 5;
      queue->Producer = 7;
      queue->Consumer = 2;
      std::memset(reinterpret_cast<uint8_t *>(queue) + 24, 0xA5, 3 * (8 + 2 * 1024));
    }
  }
};

TEST_F(QueueReuse, RoundsOfInitAndFreeTakeNoMoreSharedMemory) {
  std::vector<uint16_t> buffer(4096);
  uint64_t after_first = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    for (const Slot &slot : kSlots) {
      BRDHANDLE handle = init(slot.base, slot.irq);
      ASSERT_LT(handle, brd::kMaxBoards);
      BoardInfo *board = brd::board_info(handle);
      expect_fresh(board);
      BRDINTXFER x = scan(buffer.data(), 4096, 0, false);
      x.FifoDepth = 2048; // above the queue's 1024 samples: a queue of 16 x 2048 instead
      ASSERT_EQ(brdADScanInt(handle, &x), 0);
      EXPECT_EQ(static_cast<const brd::QueueHeader *>(board->IntOperation[0].DataQueue)->Capacity,
                2048u);
      ASSERT_EQ(brdCancelOpType(handle, 1), 0);
    }
    for (uint16_t handle = 0; handle < 2; ++handle) {
      leave_used(brd::board_info(handle));
      ASSERT_EQ(brdFreeBoard(handle), 0);
    }
    if (round == 0) after_first = arena_bytes();
    EXPECT_EQ(arena_bytes(), after_first);
  }
}

} // namespace
