// registry_test.cpp - the 16 board records and slot allocation.
#include "core/registry.h"

#include <gtest/gtest.h>

namespace {

// Checks lookup, lowest-first allocation and clearing of the board records, which are shared by
// the whole process and so are cleared before each test.
class Registry : public ::testing::Test {
protected:
  void SetUp() override { brd::clear_registry(); }
};

TEST_F(Registry, LookupReturnsEverySlotAndNullAbove15) {
  ASSERT_NE(BRDGetBoardInfo(0), nullptr);
  ASSERT_NE(BRDGetBoardInfo(15), nullptr);
  EXPECT_EQ(BRDGetBoardInfo(0)->InUse, 0);
  EXPECT_EQ(BRDGetBoardInfo(15)->InUse, 0);
  // The records lie side by side in one array, in handle order.
  EXPECT_EQ(BRDGetBoardInfo(1), BRDGetBoardInfo(0) + 1);
  EXPECT_EQ(BRDGetBoardInfo(16), nullptr);
  EXPECT_EQ(BRDGetBoardInfo(0xFFFF), nullptr);
}

TEST_F(Registry, SixteenSlotsThenNone) {
  for (uint16_t i = 0; i < 16; ++i) {
    ASSERT_EQ(brd::allocate_slot(), i);
    EXPECT_EQ(brd::board_info(i)->Reserved, 1);
  }
  EXPECT_EQ(brd::allocate_slot(), 0xFFFF);
}

TEST_F(Registry, LowestFreeSlotIsReused) {
  // Allocation sets Reserved and nothing here ends it, so slots 0 to 3 carry both marks. Slot 1
  // must lose both to be free again.
  for (int i = 0; i < 4; ++i) brd::board_info(brd::allocate_slot())->InUse = 1;
  BoardInfo *slot1 = brd::board_info(1);
  slot1->InUse = 0;
  slot1->Reserved = 0;
  EXPECT_EQ(brd::allocate_slot(), 1);
}

TEST_F(Registry, ReservedOrInUseSlotsAreSkipped) {
  brd::board_info(0)->Reserved = 1; // reserved, not in use
  brd::board_info(1)->InUse = 1;    // in use, reservation already cleared
  EXPECT_EQ(brd::allocate_slot(), 2);
}

TEST_F(Registry, ClearSlotZeroFillsTheRecord) {
  BoardInfo *board = brd::board_info(3);
  board->InUse = 1;
  board->Config.BaseAddress = 0x300;
  board->IntOperation[11].Overflows = 7;
  board->HighChannel = 0xAA;
  board->RangeTable = board;
  brd::clear_slot(board);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(board);
  for (size_t i = 0; i < sizeof(BoardInfo); ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Every byte is zero by now, so the 3 cannot come from a number stored in the record.
  EXPECT_EQ(brd::handle_of(board), 3);
}

} // namespace
