// dispatcher_test.cpp - the dispatcher with recording routers on boards set up by
// hand: handle checks, the lock around ordinary commands only, the types without a
// router or with the no-op treatment, the slot release after an init, and the
// lifecycle exports around it.
#include "core/errors.h"
#include "core/registry.h"
#include "frame/dispatcher.h"
#include "frame/routers.h"
#include "hw/driver_context.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Drives the dispatcher against boards written straight into the registry, with a router that
// records its calls in place of the built-in one. A call goes from Dispatch to that router, which
// notes its arguments and whether the board's lock is held, and the test then reads the notes and
// the last error. The fixture clears the registry, the notes and the forced result before each
// test and puts the built-in router back afterwards, because router table and registry outlive a
// test. Some init tests swap in routers that take a real slot, so that its release can be checked.
constexpr uint8_t kTestType = 12; // any routed type; its router is replaced

struct Call {
  uint16_t handle;
  uint16_t code;
  void *record;
  bool locked; // the board's lock was held during the call
};

std::vector<Call> g_calls;
// Non-zero makes recording_router fail with this code; 0 makes it succeed.
BRDERROR g_result = 0;
std::recursive_mutex *g_lock = nullptr;

// Tries the lock from a second thread, because try_lock on a recursive mutex can succeed for the
// thread that already owns it and would report a held lock as free. The join makes the write to
// free visible before it is read. A null lock counts as not held.
bool held_by_someone(std::recursive_mutex *lock) {
  if (!lock) return false;
  bool free = false;
  std::thread probe([&] {
    free = lock->try_lock();
    if (free) lock->unlock();
  });
  probe.join();
  return !free;
}

BRDERROR recording_router(uint16_t handle, uint16_t code, void *record) {
  // Recorded before the result is chosen, so a failing call is counted too. The probe runs while
  // Dispatch is still waiting for the router.
  g_calls.push_back({handle, code, record, held_by_someone(g_lock)});
  return g_result ? brd::set_error(g_result, "ROUTER FAILED") : 0;
}

class Dispatcher : public ::testing::Test {
protected:
  void SetUp() override {
    brd::clear_registry();
    g_calls.clear();
    g_result = 0;
    context_.Lock = &lock_;
    g_lock = &lock_;
    brd::set_router(kTestType, recording_router);
  }
  void TearDown() override {
    // nullptr brings back the built-in router. The registry is cleared while context_ and lock_
    // still exist, since its slots may hold pointers to them.
    brd::set_router(kTestType, nullptr);
    brd::clear_registry();
    g_lock = nullptr;
  }

  /// A board in use in `slot`, of `type`, with a working lock.
  BoardInfo *board(uint16_t slot, uint8_t type = kTestType) {
    // Fills the slot directly without an init, so Reserved stays as it was. The returned pointer
    // lets a test change one field afterwards, such as taking away the driver context.
    BoardInfo *b = brd::board_info(slot);
    b->InUse = 1;
    b->Config.BoardType = type;
    b->DriverContext = &context_;
    return b;
  }

  std::recursive_mutex lock_;
  brd::DriverContext context_;
};

TEST_F(Dispatcher, OrdinaryCommandRunsUnderTheBoardLock) {
  board(4);
  int record = 0;
  EXPECT_EQ(brd::Dispatch(4, BRDCMD_ADSAMPLE, &record), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].handle, 4);
  EXPECT_EQ(g_calls[0].code, BRDCMD_ADSAMPLE);
  EXPECT_EQ(g_calls[0].record, &record);
  EXPECT_TRUE(g_calls[0].locked);
  EXPECT_FALSE(held_by_someone(&lock_)); // released afterwards
}

TEST_F(Dispatcher, RouterResultIsReturned) {
  board(0);
  g_result = 6;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_ADSCANINT, nullptr), 6);
  EXPECT_EQ(brd::last_error_code(), 6);
  EXPECT_FALSE(held_by_someone(&lock_));
}

TEST_F(Dispatcher, FreeBoardRunsWithoutTheLock) {
  board(2);
  EXPECT_EQ(brd::Dispatch(2, BRDCMD_FREEBOARD, nullptr), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_FALSE(g_calls[0].locked);
}

TEST_F(Dispatcher, HandleWithoutBoardIs14BeforeAnything) {
  // Type, router and context are valid here, so InUse alone decides. Slot 5 was not set up, and 16
  // and 0xFFFF lie past the last slot, 15.
  board(1)->InUse = 0; // a slot with a record but no board
  for (uint16_t handle : {uint16_t{1}, uint16_t{5}, uint16_t{16}, uint16_t{0xFFFF}}) {
    for (uint16_t code :
         {uint16_t{BRDCMD_FREEBOARD}, uint16_t{BRDCMD_ADSAMPLE}, uint16_t{BRDCMD_CANCELOPTYPE}}) {
      EXPECT_EQ(brd::Dispatch(handle, code, nullptr), 14) << handle;
      EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
    }
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Dispatcher, TypesWithoutRouterFailWith14AfterTheLock) {
  for (uint8_t type : {uint8_t{0}, uint8_t{2}, uint8_t{5}, uint8_t{46}, uint8_t{200}}) {
    board(3, type);
    EXPECT_EQ(brd::Dispatch(3, BRDCMD_DIOINPUTBYTE, nullptr), 14) << int(type);
    EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
    EXPECT_EQ(brd::Dispatch(3, BRDCMD_FREEBOARD, nullptr), 14) << int(type);
    EXPECT_FALSE(held_by_someone(&lock_));
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Dispatcher, DirectApiTypesAnswerZeroForEveryCommand) {
  for (uint8_t type : {uint8_t{38}, uint8_t{41}, uint8_t{44}, uint8_t{45}}) {
    BoardInfo *b = board(6, type);
    for (int code : {BRDCMD_ADSAMPLE, BRDCMD_FREEBOARD, BRDCMD_USERINT, 0x7FFF})
      EXPECT_EQ(brd::Dispatch(6, static_cast<uint16_t>(code), nullptr), 0)
          << int(type) << " " << code;
    EXPECT_EQ(b->InUse, 1); // the free command does nothing for them
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Dispatcher, FailedLockIsRecordedButTheCommandRuns) {
  board(7)->DriverContext = nullptr;
  // Starts from code 0, so that the 2 read below comes from this dispatch. The result stays 0
  // while the last error holds 2: the two can differ after a command that ran.
  brd::set_error(0, "");
  EXPECT_EQ(brd::Dispatch(7, BRDCMD_DIOOUTPUTBYTE, nullptr), 0);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(brd::last_error_code(), 2);
  EXPECT_STREQ(brd::last_error_text(), "MUTEX CREATION OR LOCKING OPERATION FAILED");
}

// Init routers that behave as board initialisations do: take a slot, then succeed
// or fail.
BRDERROR init_taking_slot(bool succeed, void *record) {
  auto *block = static_cast<BRDINITPARAMS *>(record);
  uint16_t slot = brd::allocate_slot();
  if (slot == brd::kNoSlot) return brd::set_error(15, "MAXIMUM NUMBER OF BOARDS REACHED");
  // Handle is stored before the possible failure, because the dispatcher learns from the block
  // which slot to release. InUse is set on success alone.
  block->Handle = slot;
  if (!succeed) return brd::set_error(1, "HARDWARE FAILURE");
  brd::board_info(slot)->InUse = 1;
  return 0;
}
BRDERROR init_succeeding(uint16_t, uint16_t, void *record) {
  return init_taking_slot(true, record);
}
BRDERROR init_failing(uint16_t, uint16_t, void *record) {
  return init_taking_slot(false, record);
}

TEST_F(Dispatcher, InitRunsWithoutLockAndNamesItsTypeInTheBlock) {
  board(0, 99)->DriverContext = nullptr; // handle 0 names no board of the test type
  BRDINITPARAMS block{};
  block.BoardType = kTestType;
  block.Handle = 0x1234; // no slot: the router reported success, so 14
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &block), 14);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].code, BRDCMD_INITBOARD);
  EXPECT_EQ(g_calls[0].record, &block);
  EXPECT_FALSE(g_calls[0].locked);
}

TEST_F(Dispatcher, SuccessfulInitKeepsItsSlotWithReservedCleared) {
  brd::set_router(kTestType, init_succeeding);
  BRDINITPARAMS block{};
  block.BoardType = kTestType;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_PCIINITBOARD, &block), 0);
  EXPECT_EQ(int(block.Handle), 0);
  EXPECT_EQ(brd::board_info(0)->InUse, 1);
  EXPECT_EQ(brd::board_info(0)->Reserved, 0);
  EXPECT_EQ(brd::allocate_slot(), 1); // slot 0 stays taken
}

TEST_F(Dispatcher, FailedInitFreesTheSlotItTook) {
  brd::set_router(kTestType, init_failing);
  BRDINITPARAMS block{};
  block.BoardType = kTestType;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &block), 1);
  EXPECT_EQ(int(block.Handle), 0);
  EXPECT_EQ(brd::board_info(0)->Reserved, 0);
  EXPECT_EQ(brd::allocate_slot(), 0); // free again
}

// The release goes by the handle in the block, even when no router ran to put it there. Here the 9
// set by the caller clears the reservation of slot 9.
TEST_F(Dispatcher, InitFailingBeforeASlotClearsTheSlotTheBlockNames) {
  brd::board_info(9)->Reserved = 1;
  BRDINITPARAMS block{};
  block.BoardType = 5; // no router
  block.Handle = 9;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &block), 14);
  EXPECT_EQ(brd::board_info(9)->Reserved, 0);
}

TEST_F(Dispatcher, NoOpInitAnswersZeroAndLeavesTheRegistry) {
  BRDINITPARAMS block{};
  block.BoardType = 41;
  block.Handle = 11;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &block), 0);
  EXPECT_EQ(int(block.Handle), 11);
  for (uint16_t h = 0; h < 16; ++h)
    EXPECT_EQ(brd::board_info(h)->InUse, 0);
  // The slot range is checked for the no-op types as well: 11 passes although no board is there,
  // while 16 is one past the last slot and gives 14.
  block.Handle = 16;
  EXPECT_EQ(brd::Dispatch(0, BRDCMD_INITBOARD, &block), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
}

TEST_F(Dispatcher, InitBoardExportHandsBackTheBlockHandleWhateverTheResult) {
  BRDINITPARAMS block{};
  block.Handle = 0x2222;
  BRDHANDLE handle = 0;
  EXPECT_EQ(brdInitBoard(41, &block, &handle), 14);
  EXPECT_EQ(int(block.BoardType), 41);
  EXPECT_EQ(handle, 0x2222);

  brd::set_router(kTestType, init_failing);
  handle = 0;
  // The router takes slot 0 of the cleared registry and overwrites 0x2222 in the block, so 0 comes
  // back along with the failure.
  EXPECT_EQ(brdPCIInitBoard(kTestType, &block, &handle), 1);
  EXPECT_EQ(handle, 0);
  ASSERT_TRUE(g_calls.empty());
}

TEST_F(Dispatcher, InitBoardExportsRefuseNullPointers) {
  BRDINITPARAMS block{};
  BRDHANDLE handle = 0;
  EXPECT_EQ(brdInitBoard(kTestType, nullptr, &handle), 5);
  EXPECT_EQ(brdInitBoard(kTestType, &block, nullptr), 5);
  EXPECT_EQ(brdPCIInitBoard(kTestType, nullptr, &handle), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Dispatcher, FreeBoardExportUsesTheLow16BitsOfTheHandle) {
  board(3);
  // 0x10003 cut to 16 bits is 3. The 16 below keeps its value and names no slot.
  EXPECT_EQ(brdFreeBoard(0x10003), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].handle, 3);
  EXPECT_EQ(brdFreeBoard(16), 14);
}

TEST_F(Dispatcher, WrongHeaderVersionOpensNothing) {
  board(5);
  EXPECT_EQ(brdInit(0x0600), 13);
  EXPECT_EQ(brd::last_error_code(), 13);
  EXPECT_STREQ(brd::last_error_text(), "LIBRARY HEADER VERSION MISMATCH");
  EXPECT_EQ(brd::board_info(5)->InUse, 1); // the registry is not touched
}

TEST_F(Dispatcher, LibraryCloseFreesEachBoardOnceEvenWhenAReleaseFails) {
  // No driver context: the close lets go what a failed release leaves, which must be
  // the library's own, not the fixture's.
  for (uint16_t slot : {0, 3, 15})
    board(slot)->DriverContext = nullptr;
  // Reserved without a board: the close clears the mark but sends no free command, so 7 is missing
  // from the list below.
  brd::board_info(7)->Reserved = 1;
  g_result = 2; // every release fails
  // The result is 0 although each release returned 2, and a failure does not stop the walk through
  // the remaining slots.
  EXPECT_EQ(brdFree(), 0);
  std::vector<uint16_t> freed;
  for (const Call &c : g_calls) {
    EXPECT_EQ(c.code, BRDCMD_FREEBOARD);
    freed.push_back(c.handle);
  }
  EXPECT_EQ(freed, (std::vector<uint16_t>{0, 3, 15}));
  for (uint16_t h = 0; h < 16; ++h) {
    EXPECT_EQ(brd::board_info(h)->InUse, 0) << h;
    EXPECT_EQ(brd::board_info(h)->Reserved, 0) << h;
  }
}

TEST_F(Dispatcher, RestoringARouterGivesBackTheBuiltInEntry) {
  brd::set_router(kTestType, nullptr);
  brd::Router builtin = brd::router_for(kTestType);
  EXPECT_NE(builtin, recording_router);
  // set_router returns the router it replaces, and nullptr restores the built-in one instead of
  // leaving this type without a router.
  EXPECT_EQ(brd::set_router(kTestType, recording_router), builtin);
  EXPECT_EQ(brd::set_router(kTestType, nullptr), recording_router);
  EXPECT_EQ(brd::router_for(kTestType), builtin);

  EXPECT_EQ(brd::set_router(5, recording_router), nullptr); // type 5 has no router
  EXPECT_EQ(brd::router_kind(5), brd::RouterKind::Routed);
  // Undone here because TearDown restores the router of kTestType alone.
  brd::set_router(5, nullptr);
  EXPECT_EQ(brd::router_kind(5), brd::RouterKind::None);
}

} // namespace
