// raw_board_test.cpp - the raw board type 127 through the dispatcher: the commands it
// refuses, and its one user callback, always kept on interrupt type 8.
#include "frame/dispatcher.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver_context.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Drives a hand-made board record of type 127 through brd::Dispatch and the exported functions,
// and checks the error code, the last error text and what is left in the record. The fixture fills
// one registry slot with just what these calls need, so each test can set ActiveInts directly to
// pretend that an interrupt type is running. An interrupt type is a one-bit mask and its operation
// record sits at the number of that bit. On this board a callback set for another type still lands
// in the record of type 8, and the tests read it back there.
constexpr uint16_t kHandle = 2;
// Bit 3 of the type mask: 8 is 1 << 3.
constexpr int kType8Index = 3;

void callback(void *) {}
void other_callback(void *) {}

// A raw board in use, set up by hand (no driver needed).
class RawBoardRouter : public ::testing::Test {
protected:
  void SetUp() override {
    brd::clear_registry();
    board_ = brd::board_info(kHandle);
    board_->InUse = 1;
    board_->Config.BoardType = 127;
    context_.Lock = &lock_;
    board_->DriverContext = &context_;
  }
  // Runs before lock_ and context_ are destroyed, while the slot still holds a pointer to
  // context_.
  void TearDown() override { brd::clear_registry(); }

  // The record lives only for this call; the tests look at the board's operation record
  // afterwards, not at f.
  BRDERROR set_function(BRDUSERFUNC func, uint8_t mode, uint32_t type) {
    BRDUSERINTFUNC f{func, mode, type};
    return brd::Dispatch(kHandle, BRDCMD_SETUSERINTERRUPTFUNCTION, &f);
  }
  const brd::IntOperation &op(int index) { return board_->IntOperation[index]; }

  BoardInfo *board_ = nullptr;
  std::recursive_mutex lock_;
  brd::DriverContext context_;
};

TEST_F(RawBoardRouter, CommandsOutsideItsSetAre4) {
  // The counter is wider than a command code on purpose: a uint16_t would wrap from 0xFFFF to 0
  // and the loop would never end.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    switch (code) {
    case BRDCMD_INIT:
    case BRDCMD_FREE:
    case BRDCMD_INITBOARD:
    case BRDCMD_PCIINITBOARD:
    case BRDCMD_FREEBOARD:
    case BRDCMD_USERINT:
    case BRDCMD_CANCELOPTYPE:
    case BRDCMD_SETUSERINTERRUPTFUNCTION:
      continue;
    default:
      break;
    }
    // Overwritten on every pass, so the text left by the previous code cannot satisfy the check
    // below.
    brd::set_error(0, "");
    uint8_t record[64] = {};
    // ASSERT stops at the first wrong code; with EXPECT a general fault would print a failure for
    // each of the 65528 codes tried.
    ASSERT_EQ(brd::Dispatch(kHandle, static_cast<uint16_t>(code), record), 4) << code;
    ASSERT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE") << code;
  }
  int16_t sample = 0;
  EXPECT_EQ(brdADSample(kHandle, &sample), 4);
  EXPECT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
  EXPECT_EQ(brdPauseOp(kHandle), 4);
  EXPECT_EQ(brdResumeOp(kHandle), 4);
  BRDOPSTATUS status{};
  EXPECT_EQ(brdGetStatus(kHandle, &status), 4);
}

TEST_F(RawBoardRouter, PciInitIsRefusedWith4) {
  BRDINITPARAMS block{};
  BRDHANDLE handle = 0;
  block.Handle = 0xFFFF;
  // handle starts at 0, which is a usable board number, so reading 0xFFFF afterwards shows that
  // the refused call still wrote to it.
  EXPECT_EQ(brdPCIInitBoard(127, &block, &handle), 4);
  EXPECT_EQ(handle, 0xFFFF);
}

TEST_F(RawBoardRouter, CancelOfATypeNotRunningIs7) {
  // The fixture starts no operation, so bit 3 of ActiveInts is clear and the cancel has nothing to
  // stop.
  EXPECT_EQ(brdCancelOpType(kHandle, 8), 7);
  EXPECT_STREQ(brd::last_error_text(), "NO INTERRUPT OPERATION IN PROGRESS");
  EXPECT_EQ(brdCancelOp(kHandle), 0); // 7 for every type is not passed on
}

TEST_F(RawBoardRouter, CallbackOfAnyTypeGoesToTheType8Record) {
  // Type 1 would belong to record 0 and type 0x800 (1 << 11) to record 11. Both stay empty, and
  // the second call replaces the first callback because the two share record 3.
  EXPECT_EQ(set_function(callback, 1, 1), 0);
  EXPECT_EQ(op(kType8Index).UserFunc, callback);
  EXPECT_EQ(op(kType8Index).UserMode, 1);
  EXPECT_EQ(op(0).UserFunc, nullptr);
  EXPECT_EQ(set_function(other_callback, 2, 0x800), 0);
  EXPECT_EQ(op(kType8Index).UserFunc, other_callback);
  EXPECT_EQ(op(11).UserFunc, nullptr);
}

// The rows also fix the order of the checks: a null function with mode 3 gets the mode text, not
// the null pointer text. Mode 0 means clear, whatever function comes with it, and replacing a
// callback while type 8 runs is accepted as long as the mode is not 0.
TEST_F(RawBoardRouter, CallbackChecks) {
  struct Case {
    BRDUSERFUNC func;
    uint8_t mode;
    uint32_t running;
    const char *text; // null: accepted
  };
  const Case cases[] = {
      {callback, 3, 0, "INVALID INTERRUPT MODE"},
      {nullptr, 3, 0, "INVALID INTERRUPT MODE"},
      {nullptr, 1, 0, "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS"},
      {nullptr, 2, 0, "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS"},
      {nullptr, 0, 8, "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING"},
      {callback, 0, 8, "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING"},
      {nullptr, 0, 1, nullptr}, // only type 8 blocks a clear
      {other_callback, 2, 8, nullptr},
  };
  for (const Case &c : cases) {
    board_->ActiveInts = c.running;
    // Each row starts from the same installed callback, so a refusal can be seen to keep it and no
    // row depends on the one before.
    board_->IntOperation[kType8Index].UserFunc = callback;
    board_->IntOperation[kType8Index].UserMode = 1;
    // The type asked for is 1 in every row, yet the refusals depend on bit 3 of ActiveInts: the
    // check follows the record used, not the type requested.
    BRDERROR rc = set_function(c.func, c.mode, 1);
    if (c.text) {
      // Without the cast the uint8_t mode would be printed as a character.
      EXPECT_EQ(rc, 5) << int(c.mode);
      EXPECT_STREQ(brd::last_error_text(), c.text);
      EXPECT_EQ(op(kType8Index).UserFunc, callback); // unchanged
    } else {
      EXPECT_EQ(rc, 0) << int(c.mode);
      EXPECT_EQ(op(kType8Index).UserFunc, c.func);
      EXPECT_EQ(op(kType8Index).UserMode, c.mode);
    }
  }
}

TEST_F(RawBoardRouter, SetForAllTypesLeavesTheLastMask) {
  BRDUSERINTFUNC f{callback, 1, 0};
  EXPECT_EQ(brdSetUserInterruptFunction(kHandle, &f), 0);
  // IntType went in as 0 and comes back as 1 << 11, because the call writes type masks into the
  // caller's own record. A caller that reuses the record must not expect its old IntType.
  EXPECT_EQ(uint32_t{f.IntType}, 2048u);
  EXPECT_EQ(op(kType8Index).UserFunc, callback);

  EXPECT_EQ(brdSetUserInterruptFunctionType(kHandle, &f, 4), 0);
  EXPECT_EQ(uint32_t{f.IntType}, 4u);

  board_->ActiveInts = 8;
  EXPECT_EQ(brdClearUserInterruptFunction(kHandle), 5); // stops at the first type
  EXPECT_EQ(op(kType8Index).UserFunc, callback);
  board_->ActiveInts = 0;
  // Clearing type 16 empties the record of type 8, as setting does; it succeeds only because
  // ActiveInts was put back to 0.
  EXPECT_EQ(brdClearUserInterruptFunctionType(kHandle, 16), 0);
  EXPECT_EQ(op(kType8Index).UserFunc, nullptr);
  EXPECT_EQ(op(kType8Index).UserMode, 0);
}

TEST_F(RawBoardRouter, ExportsRefuseNullRecords) {
  EXPECT_EQ(brdSetUserInterruptFunction(kHandle, nullptr), 5);
  EXPECT_EQ(brdSetUserInterruptFunctionType(kHandle, nullptr, 8), 5);
  EXPECT_EQ(brdUserInt(kHandle, nullptr, callback), 5);
  EXPECT_EQ(brdUserIntVB(kHandle, nullptr), 5);
  EXPECT_EQ(brdGetStatus(kHandle, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
}

TEST_F(RawBoardRouter, CancelOpPassesOnOtherFailures) {
  // Handle 16 has no board record, while slot 3 has one that is not in use. Both give 14, which
  // brdCancelOp returns although it turns 7 into 0.
  EXPECT_EQ(brdCancelOp(16), 14);
  EXPECT_EQ(brdCancelOp(kHandle + 1), 14);
}

} // namespace
