// dispatch_test.cpp - the board modules behind the library's exports: initialise, use
// and free boards through brdInit, brdInitBoard and the dispatcher.
#include "boards_fixture.h"

#include <vector>

namespace {

using brdtest::W;
using brdtest::wr;

class Dispatch : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_EQ(brdInit(0x0700), 0) << brd::last_error_text();
  }
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }
  static BRDINITPARAMS block(uint16_t base, uint8_t irq) { return brdtest::init_block(base, irq); }
};

TEST_F(Dispatch, FifoBoardInitialisedUsedAndFreed) {
  sim::RegisterFile &file = add_register_file(0x300, 16);
  BRDINITPARAMS params = block(0x300, 5);
  BRDHANDLE handle = 0xFFFF;
  ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0) << brd::last_error_text();
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(brd::board_info(0)->Reserved, 0);

  file.clear_log();
  EXPECT_EQ(brdEnhancedFeaturesEnable(handle, 0), 0);
  EXPECT_EQ(brdPauseOp(handle), 0);
  EXPECT_EQ(file.log(), (std::vector{wr(W::W8, 0x308, 3), wr(W::W8, 0x30F, 0xA7)}));
  BRDOPSTATUS status;
  std::memset(&status, 0xFF, sizeof status);
  EXPECT_EQ(brdGetStatus(handle, &status), 0); // the engine's, through the module's table
  EXPECT_EQ(status.OpTypes, 0u);
  EXPECT_EQ(brdCancelOpType(handle, 1), 7);
  EXPECT_STREQ(brd::last_error_text(), "NO INTERRUPT OPERATION IN PROGRESS");

  EXPECT_EQ(brdFreeBoard(handle), 0);
  EXPECT_EQ(brd::board_info(0)->InUse, 0);
  EXPECT_EQ(brdFreeBoard(handle), 14);
}

// A free has released the registration and the driver context, and not yet the slot:
// a command that arrives now finds the board gone, as it will be, and does not run
// unlocked on a released board.
TEST_F(Dispatch, ACommandArrivingAsTheReleaseDropsTheContextFindsTheBoardGone) {
  add_register_file(0x300, 16);
  BRDINITPARAMS params = block(0x300, 5);
  BRDHANDLE handle = 0xFFFF;
  ASSERT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0) << brd::last_error_text();
  BoardInfo *board = brd::board_info(handle);
  ASSERT_EQ(brd::BoardRelease(board), 0); // the release's step under the board lock
  ASSERT_EQ(board->DriverContext, nullptr);
  BRDOPSTATUS status;
  EXPECT_EQ(brdGetStatus(handle, &status), 14);
  EXPECT_EQ(brd::last_error_code(), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
  EXPECT_EQ(brdFreeBoard(handle), 14);
  brd::release_slot(board); // the release's last step
  EXPECT_EQ(brdInitBoard(BRD_KORMANI, &params, &handle), 0);
  EXPECT_EQ(handle, 0);
}

TEST_F(Dispatch, FailedDetectionLeavesTheSlotFree) {
  sim::RegisterFile &file = add_register_file(0x300, 16);
  file.script(11, {0x00, 0x05});
  BRDINITPARAMS params = block(0x300, 5);
  BRDHANDLE handle = 0xFFFF;
  EXPECT_EQ(brdInitBoard(BRD_KORMAN, &params, &handle), 1);
  EXPECT_STREQ(brd::last_error_text(), "HARDWARE FAILURE");
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(brd::board_info(0)->InUse, 0);
  EXPECT_EQ(brd::board_info(0)->Reserved, 0);
  // The board answers now: it gets the same slot.
  ASSERT_EQ(brdInitBoard(BRD_KORMAN, &params, &handle), 0) << brd::last_error_text();
  EXPECT_EQ(handle, 0);
}

TEST_F(Dispatch, KorvaFoundToBeAKorvabIsServedAsOne) {
  add_register_file(0x300, 16);
  BRDINITPARAMS params = block(0x300, 5);
  BRDHANDLE handle = 0xFFFF;
  ASSERT_EQ(brdInitBoard(BRD_KORVA, &params, &handle), 0) << brd::last_error_text();
  EXPECT_EQ(brd::board_info(handle)->Config.BoardType, BRD_KORVAB);
  EXPECT_EQ(+brd::board_info(handle)->Config.ClockFrequency, 10000000u);
  EXPECT_EQ(brdPauseOp(handle), 0); // now through the KORVAB's router
  EXPECT_EQ(brdFreeBoard(handle), 0);
}

TEST_F(Dispatch, EveryModuleTypeInitialisesAndFrees) {
  // No board answers at 0x300; the modules without a detection still come up.
  for (uint8_t type : {BRD_VORIN, BRD_NEDRA, BRD_ROTHA, BRD_MERLO, BRD_LUVEN, BRD_FENDA,
                       BRD_VORINTA, BRD_WISPDIO, BRD_VORINSE, BRD_TORNEL, BRD_FENDADIO, BRD_SELWIN,
                       BRD_NAVILAB, BRD_NAVILA, BRD_NAVIRO, BRD_NEDRAHEX, BRD_TEST}) {
    BRDINITPARAMS params = block(0x300, 5);
    BRDHANDLE handle = 0xFFFF;
    ASSERT_EQ(brdInitBoard(type, &params, &handle), 0) << int(type) << brd::last_error_text();
    EXPECT_EQ(brdFreeBoard(handle), 0) << int(type);
  }
}

} // namespace
