// user_int_set_test.cpp - the set-function routine of every board type through the
// exports and the dispatcher: which IntOperation each variant writes, which running
// type refuses a clear, the NEDRAHEX texts, and the loops of the all-types exports.
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver_context.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

constexpr uint16_t kHandle = 1;

void callback(void *) {}
void other_callback(void *) {}

// A board of a given type in use, set up by hand: the set-function needs no driver.
class SetFunction : public ::testing::Test {
protected:
  void SetUp() override {
    brd::clear_registry();
    board_ = brd::board_info(kHandle);
    context_.Lock = &lock_;
  }
  void TearDown() override { brd::clear_registry(); }

  void use_type(uint8_t type) {
    brd::clear_slot(board_);
    board_->InUse = 1;
    board_->Config.BoardType = type;
    board_->DriverContext = &context_;
  }
  BRDERROR set(BRDUSERFUNC func, uint8_t mode, uint32_t type) {
    BRDUSERINTFUNC f{func, mode, type};
    return brdSetUserInterruptFunctionType(kHandle, &f, type);
  }
  const brd::IntOperation &op(int index) const { return board_->IntOperation[index]; }
  /// Bit i set when IntOperation i has a callback.
  uint32_t with_callback() const {
    uint32_t mask = 0;
    for (int i = 0; i < brd::kIntTypes; ++i)
      if (op(i).UserFunc) mask |= 1u << i;
    return mask;
  }

  BoardInfo *board_ = nullptr;
  std::recursive_mutex lock_;
  brd::DriverContext context_;
};

// Board types whose routers take the command (those with a module here).
constexpr uint8_t kCommonTypes[] = {1,  4,  6,  10, 12, 13, 15, 16, 19,
                                    20, 22, 27, 28, 30, 32, 34, 35, 36};

TEST_F(SetFunction, ModeThreeIsRefusedEverywhereButNedrahex) {
  for (uint8_t type :
       {1, 4, 6, 7, 8, 10, 12, 13, 15, 16, 19, 20, 22, 27, 28, 29, 30, 32, 34, 35, 36, 127}) {
    use_type(type);
    brd::set_error(0, "");
    EXPECT_EQ(set(callback, 3, 8), 5) << int(type);
    EXPECT_STREQ(brd::last_error_text(), "INVALID INTERRUPT MODE") << int(type);
    EXPECT_EQ(with_callback(), 0u) << int(type);
  }
  use_type(39);
  EXPECT_EQ(set(callback, 3, 8), 0);
  EXPECT_EQ(op(3).UserFunc, callback);
  EXPECT_EQ(op(3).UserMode, 3);
}

// Which record a set with IntType 4 writes, and what a clear of IntType 4 | 16 meets
// while type 16 or type 8 runs.
TEST_F(SetFunction, EachVariantWritesItsRecordAndIsBlockedByItsType) {
  struct Case {
    uint8_t type;
    int record;         // IntOperation written for IntType 4
    bool blocked_by_16; // clear of 4|16 refused while 16 runs
    bool blocked_by_8;  // clear of 4 refused while 8 runs
  };
  const Case cases[] = {
      {12, 2, false, false}, // common: the lowest bit, blocked by that type only
      {7, 3, true, false},   // MERLO: type 8, any bit of IntType
      {29, 3, true, false},  // NAVILAB
      {127, 3, false, true}, // raw: type 8, blocked by type 8
      {8, 0, false, false},  // HASKO: type 1, blocked by type 1
      {39, 2, true, false},  // NEDRAHEX: the lowest bit, any bit of IntType
  };
  for (const Case &c : cases) {
    use_type(c.type);
    ASSERT_EQ(set(callback, 1, 4), 0) << int(c.type);
    EXPECT_EQ(with_callback(), 1u << c.record) << int(c.type);
    EXPECT_EQ(op(c.record).UserMode, 1) << int(c.type);

    board_->ActiveInts = 16;
    EXPECT_EQ(set(nullptr, 0, 4 | 16), c.blocked_by_16 ? 5 : 0) << int(c.type);
    board_->ActiveInts = 8;
    EXPECT_EQ(set(nullptr, 0, 4), c.blocked_by_8 ? 5 : 0) << int(c.type);
    board_->ActiveInts = 1;
    BRDERROR rc = set(nullptr, 0, 4);
    EXPECT_EQ(rc, c.type == 8 ? 5 : 0) << int(c.type); // HASKO's record is type 1's
    board_->ActiveInts = 0;
    EXPECT_EQ(set(nullptr, 0, 4), 0) << int(c.type);
    EXPECT_EQ(with_callback(), 0u) << int(c.type);
  }
}

TEST_F(SetFunction, CommonFormChecksInOrder) {
  use_type(12);
  struct Case {
    BRDUSERFUNC func;
    uint8_t mode;
    uint32_t running;
    const char *text;
  };
  const Case cases[] = {
      {nullptr, 3, 16, "INVALID INTERRUPT MODE"},
      {nullptr, 2, 16, "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS"},
      {nullptr, 1, 0, "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS"},
      {callback, 0, 16, "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING"},
  };
  for (const Case &c : cases) {
    board_->ActiveInts = c.running;
    EXPECT_EQ(set(c.func, c.mode, 16), 5) << c.text;
    EXPECT_EQ(brd::last_error_code(), 5);
    EXPECT_STREQ(brd::last_error_text(), c.text);
  }
  // A running type's callback can be replaced, only not cleared.
  EXPECT_EQ(set(other_callback, 2, 16), 0);
  EXPECT_EQ(op(4).UserFunc, other_callback);
  EXPECT_EQ(op(4).UserMode, 2);
  EXPECT_EQ(with_callback(), 16u);
}

TEST_F(SetFunction, NedrahexHasItsOwnTexts) {
  use_type(39);
  EXPECT_EQ(set(nullptr, 1, 8), 5);
  EXPECT_STREQ(brd::last_error_text(), "USER INTERRUPT ROUTINE IS NULL!");
  EXPECT_EQ(set(callback, 1, 8), 0);
  board_->ActiveInts = 8;
  EXPECT_EQ(set(callback, 0, 8 | 64), 5);
  EXPECT_STREQ(brd::last_error_text(), "CANNOT CLEAR USERINT WHILE STILL RUNNING!");
  board_->ActiveInts = 64;
  EXPECT_EQ(set(nullptr, 0, 8 | 64), 5); // any bit of IntType
  EXPECT_EQ(op(3).UserFunc, callback);
  board_->ActiveInts = 0;
  EXPECT_EQ(set(nullptr, 0, 8), 0);
  EXPECT_EQ(op(3).UserFunc, nullptr);
  EXPECT_EQ(brdClearUserInterruptFunctionType(kHandle, 8), 0);
}

// A mask naming none of the twelve types has no record: refused, nothing written.
TEST_F(SetFunction, TypeOutsideTheTwelveIsRefused) {
  for (uint8_t type : {12, 39}) {
    use_type(type);
    for (uint32_t mask : {0u, 0x1000u, 0x80000000u}) {
      EXPECT_EQ(set(callback, 1, mask), 5) << mask;
      EXPECT_STREQ(brd::last_error_text(), "INVALID INTERRUPT TYPE SPECIFIED");
    }
    EXPECT_EQ(with_callback(), 0u);
  }
  use_type(127); // the raw board ignores IntType
  EXPECT_EQ(set(callback, 1, 0x1000), 0);
  EXPECT_EQ(with_callback(), 8u);
}

TEST_F(SetFunction, AllTypesExportSetsTwelveRecordsAndLeavesIntTypeAt2048) {
  for (uint8_t type : kCommonTypes) {
    use_type(type);
    BRDUSERINTFUNC f{callback, 1, 0};
    ASSERT_EQ(brdSetUserInterruptFunction(kHandle, &f), 0) << int(type);
    EXPECT_EQ(uint32_t{f.IntType}, 2048u) << int(type);
    EXPECT_EQ(with_callback(), 0xFFFu) << int(type);
    for (int i = 0; i < brd::kIntTypes; ++i)
      EXPECT_EQ(op(i).UserMode, 1) << int(type);
  }
}

TEST_F(SetFunction, AllTypesLoopsStopAtTheRunningType16) {
  use_type(12);
  BRDUSERINTFUNC f{callback, 2, 0};
  ASSERT_EQ(brdSetUserInterruptFunction(kHandle, &f), 0);
  board_->ActiveInts = 16;

  BRDUSERINTFUNC clear{nullptr, 0, 0};
  EXPECT_EQ(brdSetUserInterruptFunction(kHandle, &clear), 5);
  EXPECT_STREQ(brd::last_error_text(), "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING");
  EXPECT_EQ(uint32_t{clear.IntType}, 16u);    // the mask that failed
  EXPECT_EQ(with_callback(), 0xFFFu & ~0xFu); // 1, 2, 4, 8 cleared, 16 on untouched

  ASSERT_EQ(brdSetUserInterruptFunction(kHandle, &f), 0);
  EXPECT_EQ(brdClearUserInterruptFunction(kHandle), 5);
  EXPECT_STREQ(brd::last_error_text(), "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING");
  EXPECT_EQ(with_callback(), 0xFFFu & ~0xFu);
  EXPECT_EQ(op(4).UserMode, 2);
  EXPECT_EQ(op(5).UserFunc, callback);

  board_->ActiveInts = 0;
  EXPECT_EQ(brdClearUserInterruptFunction(kHandle), 0);
  EXPECT_EQ(with_callback(), 0u);
}

TEST_F(SetFunction, TypesWithoutTheCommandAnswer4) {
  for (uint8_t type : {3, 9, 11, 14, 17, 18, 21, 23, 24, 31, 126}) {
    use_type(type);
    EXPECT_EQ(set(callback, 1, 8), 4) << int(type);
    EXPECT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
  }
  // HASKO and KORVA set functions but start no user interrupt.
  for (uint8_t type : {4, 8}) {
    use_type(type);
    BRDUSERINT r{};
    EXPECT_EQ(brdUserInt(kHandle, &r, callback), 4) << int(type);
  }
}

} // namespace
