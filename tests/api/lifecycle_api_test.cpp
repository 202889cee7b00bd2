// lifecycle_api_test.cpp - opening and closing the library and initialising boards
// through the shared library on the simulated machine: header version, handles and
// slots, the types without a router or driven by the direct API, raw boards.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Library state and the last-error record belong to the whole process, so each test opens the
// library itself and relies on TearDown to close it. Without that close, the next test's brdInit
// would be refused with 2.
class LifecycleApi : public ::testing::Test {
protected:
  // Runs once for the suite and clears what the calling shell may have set, which leaves an empty
  // simulated machine. A test that changes one of these variables has to put it back itself.
  static void SetUpTestSuite() {
    setenv("BRDLIB_PLATFORM", "sim", 1);
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_TRACE");
  }
  // The result is ignored. The close is needed after a failed open too, because an open that
  // answered 17 still counts as open until brdFree.
  void TearDown() override { brdFree(); }

  // Zeroing the whole block first leaves every field not named here at 0. The range of 16 ports
  // lets blocks whose bases are 16 apart sit side by side.
  static BRDINITPARAMS raw_block(uint16_t base) {
    BRDINITPARAMS block;
    std::memset(&block, 0, sizeof block);
    block.BaseAddress = base;
    block.RangeLength = 16;
    return block;
  }
  // Type 127 is the raw board. It takes a registry slot without any board line in a machine file,
  // so slot handling can be tested on the empty machine.
  static BRDERROR init_raw(uint16_t base, BRDHANDLE *handle) {
    BRDINITPARAMS block = raw_block(base);
    return brdInitBoard(127, &block, handle);
  }
};

// A later success does not clear the record, so call this straight after the failure it checks.
// The ASSERT leaves this helper only; the calling test goes on.
void expect_last(BRDERROR code, const char *text) {
  BRDLASTERROR last;
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_EQ(last.Code, code);
  EXPECT_STREQ(last.Text, text);
}

TEST_F(LifecycleApi, OpenLeavesEverySlotFree) {
  ASSERT_EQ(brdInit(0x0700), 0);
  // Handles run from 0 to 15, and freeing a slot that holds no board answers 14.
  for (uint32_t h = 0; h < 16; ++h)
    EXPECT_EQ(brdFreeBoard(h), 14) << h;
}

// A version mismatch differs from a missing driver: the library does not count as open afterwards,
// so the next brdInit succeeds with no brdFree between them.
TEST_F(LifecycleApi, WrongVersionOpensNothing) {
  EXPECT_EQ(brdInit(0x0600), 13);
  expect_last(13, "LIBRARY HEADER VERSION MISMATCH");
  // Nothing was opened: the right version opens now, and leaves the record as it was.
  EXPECT_EQ(brdInit(0x0700), 0);
  expect_last(13, "LIBRARY HEADER VERSION MISMATCH");
}

TEST_F(LifecycleApi, SecondOpenIsRefusedAndKeepsTheBoards) {
  ASSERT_EQ(brdInit(0x0700), 0);
  // 99 is no valid slot number, so a handle that was not filled in cannot pass for a real one.
  BRDHANDLE handle = 99;
  ASSERT_EQ(init_raw(0x300, &handle), 0);
  // The second open comes from the same thread, yet it gets the text about another thread.
  EXPECT_EQ(brdInit(0x0700), 2);
  expect_last(2, "WD HAS BEEN OPENED BY ANOTHER THREAD");
  EXPECT_EQ(brdFreeBoard(handle), 0); // still there
}

TEST_F(LifecycleApi, SeventeenRawBoardsThenSlotReuse) {
  ASSERT_EQ(brdInit(0x0700), 0);
  for (uint16_t i = 0; i < 16; ++i) {
    BRDHANDLE handle = 99;
    // The bases run 0x100, 0x110 up to 0x1F0, so the sixteen 16-port ranges do not overlap. The
    // sum is an int, hence the cast.
    ASSERT_EQ(init_raw(static_cast<uint16_t>(0x100 + 16 * i), &handle), 0);
    EXPECT_EQ(handle, i);
  }
  BRDHANDLE handle = 99;
  // No board here uses base 0x400, so the full registry is what refuses it. Once slot 3 is freed,
  // the same call succeeds and gets the one free slot.
  EXPECT_EQ(init_raw(0x400, &handle), 15);
  expect_last(15, "MAXIMUM NUMBER OF BOARDS REACHED");
  EXPECT_EQ(brdFreeBoard(3), 0);
  EXPECT_EQ(init_raw(0x400, &handle), 0);
  EXPECT_EQ(handle, 3);
}

TEST_F(LifecycleApi, CloseFreesEveryBoard) {
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDHANDLE a, b;
  ASSERT_EQ(init_raw(0x300, &a), 0);
  ASSERT_EQ(init_raw(0x310, &b), 0);
  EXPECT_EQ(brdFree(), 0);
  ASSERT_EQ(brdInit(0x0700), 0);
  // Handles from before the close name empty slots after the reopen. Base 0x300 can be taken
  // again, and numbering restarts at 0.
  EXPECT_EQ(brdFreeBoard(a), 14);
  EXPECT_EQ(brdFreeBoard(b), 14);
  BRDHANDLE c = 99;
  ASSERT_EQ(init_raw(0x300, &c), 0);
  EXPECT_EQ(c, 0);
}

TEST_F(LifecycleApi, HandleWithoutBoard) {
  ASSERT_EQ(brdInit(0x0700), 0);
  // 16 is the first number past the last slot, while 5 further down is in range but empty. Both
  // answer 14.
  EXPECT_EQ(brdFreeBoard(16), 14);
  expect_last(14, "INVALID BOARD TYPE SPECIFIED");
  int16_t sample;
  EXPECT_EQ(brdADSample(5, &sample), 14);
}

TEST_F(LifecycleApi, TypesWithoutRouterAreRefusedWith14) {
  ASSERT_EQ(brdInit(0x0700), 0);
  // The braces give the list one element type, uint8_t. The int cast makes the failure message
  // print a number instead of a character.
  for (uint8_t type : {uint8_t{0}, uint8_t{2}, uint8_t{5}, uint8_t{46}, uint8_t{255}}) {
    BRDINITPARAMS block = raw_block(0x300);
    BRDHANDLE handle = 0;
    EXPECT_EQ(brdInitBoard(type, &block, &handle), 14) << int(type);
    expect_last(14, "INVALID BOARD TYPE SPECIFIED");
  }
  BRDHANDLE handle = 99;
  ASSERT_EQ(init_raw(0x300, &handle), 0);
  EXPECT_EQ(handle, 0); // no slot was kept by the refused ones
}

TEST_F(LifecycleApi, MacroOfATypeWithoutRouter) {
  ASSERT_EQ(brdInit(0x0700), 0);
  // Starting from 99 shows that the 0 was written by the call. The lookup itself succeeds, and the
  // refusal with 14 comes when type 0 is initialised.
  uint8_t code = 99;
  ASSERT_EQ(brdGetBoardMacro("BRD_KORVEL", &code), 0);
  EXPECT_EQ(code, 0);
  BRDINITPARAMS block = raw_block(0x300);
  BRDHANDLE handle;
  EXPECT_EQ(brdInitBoard(code, &block, &handle), 14);
}

TEST_F(LifecycleApi, DirectApiTypeAnswersZeroWithoutASlot) {
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS block = raw_block(0x300);
  // For type 41 the caller's own Handle comes back through the pointer and no slot is taken. It is
  // copied out even when the call fails: 16 is refused with 14, yet handle becomes 16.
  block.Handle = 7;
  BRDHANDLE handle = 0;
  EXPECT_EQ(brdInitBoard(41, &block, &handle), 0);
  EXPECT_EQ(handle, 7);
  EXPECT_EQ(brdFreeBoard(7), 14); // the registry was not touched
  block.Handle = 16;
  EXPECT_EQ(brdInitBoard(41, &block, &handle), 14);
  EXPECT_EQ(handle, 16);
}

// These types are known but come through the wrong init call, so the answer is 4, not the 14 of a
// type without a router.
TEST_F(LifecycleApi, InitOfTypesWithoutTheirWayIn) {
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS block = raw_block(0x300);
  BRDHANDLE handle;
  EXPECT_EQ(brdPCIInitBoard(12, &block, &handle), 4); // KORMAN is an ISA board
  expect_last(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  EXPECT_EQ(brdPCIInitBoard(127, &block, &handle), 4);
  for (uint8_t type : {uint8_t{26}, uint8_t{37}}) { // PCI boards
    block = raw_block(0x300);
    EXPECT_EQ(brdInitBoard(type, &block, &handle), 4) << int(type);
  }
}

TEST_F(LifecycleApi, RawBoardCommands) {
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDHANDLE handle;
  ASSERT_EQ(init_raw(0x300, &handle), 0);
  // Cancelling one operation type on an idle board is error 7, while brdCancelOp below answers 0
  // with nothing running.
  EXPECT_EQ(brdCancelOpType(handle, 8), 7);
  expect_last(7, "NO INTERRUPT OPERATION IN PROGRESS");
  int16_t sample;
  EXPECT_EQ(brdADSample(handle, &sample), 4);
  expect_last(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  EXPECT_EQ(brdCancelOp(handle), 0);
  // The raw board reaches its ports through the raw port exports.
  uint8_t value = 0;
  EXPECT_EQ(brdInp(0x300, &value), 0);
  EXPECT_EQ(value, 0xFF); // nothing sits there on the empty machine
}

TEST_F(LifecycleApi, NativePlatformHasNoDriver) {
  // brdInit reads the platform name at each open, so the change works at once. The checks are
  // EXPECTs, so the line that restores "sim" is reached even if one fails.
  setenv("BRDLIB_PLATFORM", "native", 1);
  EXPECT_EQ(brdInit(0x0700), 17);
  expect_last(17, "BRDLIB driver is not installed");
  setenv("BRDLIB_PLATFORM", "sim", 1);
}

TEST_F(LifecycleApi, UnknownPlatformNameReachesNoPortAndHasNoDriver) {
  // The name is matched with its case, so "Sim" is not "sim". The variable is restored before the
  // checks run.
  setenv("BRDLIB_PLATFORM", "Sim", 1);
  testing::internal::CaptureStderr();
  BRDERROR rc = brdInit(0x0700);
  std::string err = testing::internal::GetCapturedStderr();
  setenv("BRDLIB_PLATFORM", "sim", 1);
  EXPECT_EQ(rc, 17);
  expect_last(17, "BRDLIB driver is not installed");
  EXPECT_EQ(err, "brdlib: BRDLIB_PLATFORM=Sim is neither native nor sim\n");
}

TEST_F(LifecycleApi, BadMachineFileLeavesTheDriverMissing) {
  std::string path =
      brdtest::use_machine_file("lifecycle_bad", "WDOGBLOCK 0x500\nWDOGBLOCK 0x600 irq=3\n");
  testing::internal::CaptureStderr();
  BRDERROR rc = brdInit(0x0700);
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
  EXPECT_EQ(rc, 17);
  expect_last(17, "BRDLIB driver is not installed");
  EXPECT_EQ(err, "brdlib: " + path + ":2: unknown key 'irq' for model WDOGBLOCK\n");
  // Nothing of the file is on the machine.
  uint8_t value = 0;
  // 0x50C lies 12 ports above the base of the valid first line. Reading 0xFF after writing 0x80
  // shows an empty port, as on the empty machine.
  brdOutp(0x50C, 0x80);
  brdInp(0x50C, &value);
  EXPECT_EQ(value, 0xFF);
}

} // namespace

namespace {

// A KORMAN board of the machine file: pause and resume are accepted and change
// nothing, not even the last-error record.
TEST(LifecycleBoardApi, PauseAndResumeAnswerZeroAndTouchNothing) {
  // This is a plain TEST without the fixture, so it closes the library, clears the variable and
  // deletes the file itself.
  std::string path = brdtest::use_machine_file("lifecycle_korman", "KORMAN 0x300 irq=5\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS block;
  std::memset(&block, 0, sizeof block);
  block.BaseAddress = 0x300;
  block.IntLevel = 5;
  BRDHANDLE handle = 0xFFFF;
  ASSERT_EQ(brdInitBoard(BRD_KORMAN, &block, &handle), 0);
  BRDLASTERROR before;
  brdGetLastError(&before);
  // A std::string copy keeps the old text for the comparison, whatever the record holds after the
  // two calls.
  std::string text_before = before.Text;
  EXPECT_EQ(brdPauseOp(handle), 0);
  EXPECT_EQ(brdResumeOp(handle), 0);
  BRDLASTERROR after;
  brdGetLastError(&after);
  EXPECT_EQ(after.Code, before.Code);
  EXPECT_EQ(std::string(after.Text), text_before);
  BRDOPSTATUS status;
  // The 0xAA fill makes the 0 in OpTypes proof that brdGetStatus wrote the field.
  std::memset(&status, 0xAA, sizeof status);
  EXPECT_EQ(brdGetStatus(handle, &status), 0);
  EXPECT_EQ(uint32_t{status.OpTypes}, 0u);
  EXPECT_EQ(brdCancelOp(handle), 0);
  EXPECT_EQ(brdFree(), 0);
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

} // namespace
