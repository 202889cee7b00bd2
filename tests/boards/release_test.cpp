// release_test.cpp - the full release stops running interrupt types lowest bit first;
// the simple release and the variants of the modules.
#include "boards_fixture.h"

#include <vector>

namespace {

using brdtest::BoardTest;
using brdtest::rd;
using brdtest::W;
using brdtest::wr;

// Releases boards with BRDCMD_FREEBOARD and checks what is switched off, in which order, and what
// remains in the board record. Release::running() initialises a board, marks two interrupt types
// as running and installs recording_disable as its disarm hook; each call of the hook during the
// release adds a snapshot to g_disarmed. Other effects are read from the simulated platform's
// messages and from the access logs of register files, which have to be added before the board is
// initialised. The last tests make the platform refuse a step and check whether the board is kept
// or given up.
struct Disarm {
  uint32_t mask;
  uint32_t finished; // bit i: IntOperation[i].Finished when the hook ran
  uint32_t active;   // ActiveInts when the hook ran
};
// Global because the hook receives just the board and the mask, with no place for a test object;
// SetUp empties it for each test.
std::vector<Disarm> g_disarmed;

// Takes the place of the real disarm and returns 0, so the release carries on. With only
// IntOperation[3] finished, the snapshot's finished is 1 << 3 = 8, which lets it be tested with
// the type mask itself.
BRDERROR recording_disable(BoardInfo *board, uint32_t mask) {
  uint32_t finished = 0;
  for (int i = 0; i < brd::kIntTypes; ++i)
    if (board->IntOperation[i].Finished) finished |= 1u << i;
  g_disarmed.push_back({mask, finished, board->ActiveInts});
  return 0;
}

class Release : public BoardTest {
protected:
  void SetUp() override {
    BoardTest::SetUp();
    platform().record_messages(true);
    g_disarmed.clear();
  }
  // A board with its A/D (type 1) and user interrupt (type 8) running.
  BoardInfo *running(uint8_t type) {
    BRDINITPARAMS params = block(0x300, 5);
    // EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(init(type, params), 0) << brd::last_error_text();
    handle_ = params.Handle;
    BoardInfo *board = brd::board_info(handle_);
    board->IntActive = 1;
    // No operation is really started: the mask 9 alone makes the release see types 1 and 8 as
    // running. This and the hook are set after the initialisation so that it cannot overwrite
    // them.
    board->ActiveInts = 1 | 8;
    board->IntDisableHook = recording_disable;
    return board;
  }
  uint16_t handle_ = 0;
};

TEST_F(Release, FullReleaseDisarmsAndStopsEachRunningTypeBitZeroFirst) {
  BoardInfo *board = running(BRD_VORIN);
  // Drops the messages of the initialisation, so the stops collected below come from the release
  // alone.
  platform().clear_messages();
  ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  ASSERT_EQ(g_disarmed.size(), 2u);
  // Type 1 is marked finished, disarmed and stopped before anything happens to type 8.
  EXPECT_EQ(g_disarmed[0].mask, 1u);
  // Type 8 is not yet marked when type 1 is disarmed, so the release does not mark all types first
  // and disarm them afterwards.
  EXPECT_EQ(g_disarmed[0].finished & 8, 0u);
  EXPECT_EQ(g_disarmed[1].mask, 8u);
  EXPECT_NE(g_disarmed[1].finished & 8, 0u);
  // ActiveInts was 9; the bit of type 1 is already gone when type 8 is disarmed.
  EXPECT_EQ(g_disarmed[1].active, 8u);
  std::vector<uint32_t> stops; // BRDPLUG_STOP_INTERRUPT: code 10, type mask from bit 16
  // For example, 0x0008000A has low byte 10 and gives type mask 8 after the shift.
  for (uint32_t message : platform().messages())
    if ((message & 0xFF) == 10) stops.push_back(message >> 16);
  EXPECT_EQ(stops, (std::vector<uint32_t>{1, 8}));
  EXPECT_EQ(board->InUse, 0);
  EXPECT_EQ(board->Reserved, 0);
  EXPECT_EQ(board->DriverContext, nullptr);
}

TEST_F(Release, StopsWhoseResultsAreNotCheckedLeaveNoErrorBehind) {
  running(BRD_VORIN);
  platform().faults().refuse(10); // every stop fails
  // Planted after the setup, so that both the code and the text would show if one of the two
  // failing stops replaced them.
  brd::set_error(9, "EARLIER");
  ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  EXPECT_EQ(brd::last_error_code(), 9);
  EXPECT_STREQ(brd::last_error_text(), "EARLIER");
}

TEST_F(Release, SimpleReleaseTouchesNoInterruptOperation) {
  BoardInfo *board = running(BRD_SELWIN);
  ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  // The hook was installed and two types were marked as running, so an empty list means that the
  // release never tried to disarm.
  EXPECT_TRUE(g_disarmed.empty());
  EXPECT_EQ(board->InUse, 0);
  EXPECT_EQ(board->DriverContext, nullptr);
}

TEST_F(Release, SomeModulesAlsoLeaveTheBoardWithoutInterruptOperations) {
  for (uint8_t type : {BRD_WISPDIO, BRD_ROTHA, BRD_NAVILA, BRD_NAVIRO}) {
    BoardInfo *board = running(type);
    ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0) << int(type);
    // running() set IntActive to 1, so the 0 comes from the release.
    EXPECT_EQ(board->IntActive, 0) << int(type);
    EXPECT_EQ(board->InUse, 0) << int(type);
  }
}

TEST_F(Release, VantisSwitchesOffset1OffAfterTheRelease) {
  sim::RegisterFile &file = add_register_file(0x300, 16);
  file.set(2, 0x12);
  running(BRD_VANTIS);
  file.clear_log();
  ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  // The whole log is compared, so a second access or another order would fail too.
  EXPECT_EQ(file.log(), (std::vector{wr(W::W8, 0x301, 0xA6)}));
}

TEST_F(Release, QuillaAlsoStopsBothWatchdogTimers) {
  sim::RegisterFile &file = add_register_file(0x300, 16);
  // The timers answer at ports of their own, outside the board's range. Their logs are not cleared
  // after running(), so the lists below also require that the initialisation leaves both timers
  // alone.
  sim::RegisterFile &first_timer = add_register_file(0x22, 2);
  sim::RegisterFile &second_timer = add_register_file(0x68, 1);
  running(BRD_QUILLA);
  file.clear_log();
  ASSERT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  EXPECT_EQ(file.log(), (std::vector{wr(W::W8, 0x301, 0xA6)}));
  EXPECT_EQ(first_timer.log(),
            (std::vector{wr(W::W8, 0x22, 0x13), wr(W::W8, 0x23, 0xC5), wr(W::W8, 0x22, 0x37),
                         wr(W::W8, 0x23, 0xBF), wr(W::W8, 0x22, 0x13), wr(W::W8, 0x23, 0)}));
  EXPECT_EQ(second_timer.log(), (std::vector{wr(W::W8, 0x68, 0xBF)}));
}

TEST_F(Release, MerloResetsItsChipsAtInitAndDisarmsThroughChip2) {
  sim::RegisterFile &file = add_register_file(0x300, 8);
  // Initialised without running(), which would replace the board's disarm hook; the writes
  // expected at the release come from the module's own disarm.
  BRDINITPARAMS params = block(0x300, 5);
  ASSERT_EQ(init(BRD_MERLO, params), 0) << brd::last_error_text();
  EXPECT_EQ(file.log(),
            (std::vector{wr(W::W8, 0x301, 0xFF), wr(W::W8, 0x301, 0x5F), wr(W::W8, 0x301, 0x15),
                         wr(W::W8, 0x305, 0xFF), wr(W::W8, 0x305, 0x5F), wr(W::W8, 0x305, 0x15)}));
  brd::board_info(params.Handle)->ActiveInts = 8; // a user interrupt running
  file.clear_log();
  ASSERT_EQ(command(params.Handle, BRDCMD_FREEBOARD), 0);
  EXPECT_EQ(file.log(), (std::vector{wr(W::W8, 0x305, 0x1F), wr(W::W8, 0x306, 0)}));
}

TEST_F(Release, RegistrationFailingPartWayIsUndoneByTheInitialisation) {
  add_register_file(0x300, 16);
  // This 2 selects the message to refuse, as 10 does for the stops; the 2 expected from init is
  // the library's error code.
  platform().faults().refuse(2); // the service refuses the board's description
  BRDINITPARAMS params = block(0x300, 5);
  brdtest::expect_error(init(BRD_KORMAN, params), 2, "ERROR IN BRDPLUG_SET_BOARD_INFO");
  BoardInfo *board = brd::board_info(params.Handle);
  EXPECT_EQ(board->InUse, 0);
  EXPECT_EQ(board->DriverContext, nullptr);
  EXPECT_EQ(platform().card_count(), 0u);
}

TEST_F(Release, RegistrationThatCannotBeReleasedKeepsTheBoard) {
  BoardInfo *board = running(BRD_VORIN);
  // With no type running there is nothing to disarm or stop, so the failure can come only from
  // giving back the registration.
  board->ActiveInts = 0;
  platform().faults().int_disable_refused = true;
  BRDERROR rc = command(handle_, BRDCMD_FREEBOARD);
  brdtest::expect_error(rc, 2, "WD_IntDisable FAILED");
  EXPECT_EQ(board->InUse, 1);
  platform().faults().int_disable_refused = false;
  // The failed release left the board and its handle usable, so the same command succeeds once the
  // fault is gone.
  EXPECT_EQ(command(handle_, BRDCMD_FREEBOARD), 0);
  EXPECT_EQ(board->InUse, 0);
}

} // namespace
