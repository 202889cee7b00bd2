// ports_test.cpp - the raw port exports, register access and the bit wait, as the
// scripted register file sees them.
#include "core/errors.h"
#include "core/registry.h"
#include "hw/driver_context.h"
#include "hw/ports.h"
#include "support/sim_fixture.h"

#include <functional>
#include <vector>

namespace {

using brdtest::rd;
using brdtest::W;
using brdtest::wr;
using Log = std::vector<sim::RegisterFile::Access>;

// Checks the raw port calls, board-relative and paged register access, the wait for a bit and the
// board lock by what a simulated register file logs and by the return code and last error. The
// register file covers 0x100 ports from 0x300, so a test sets a value by offset, calls with a port
// or a register number and compares the log, which holds absolute ports: offset 0x45 shows up as
// 0x345. An empty log proves that a refused call touched no register. The waits have a fixture of
// their own, on virtual time with a clock that counts its readings.
class Ports : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    regs_ = &add_register_file(0x300, 0x100);
    brd::clear_registry();
  }
  // Fills in by hand the two fields that the register tests vary, so no registration has to run
  // first. The handle must name an existing slot, as the result is used unchecked.
  BoardInfo *board_in_use(uint16_t handle, uint16_t base) {
    BoardInfo *board = brd::board_info(handle);
    board->InUse = 1;
    board->Config.BaseAddress = base;
    return board;
  }
  sim::RegisterFile *regs_ = nullptr;
};

TEST_F(Ports, RawExportsMakeOneAccessOfTheirWidthEach) {
  regs_->set(0x00, 0xAB);
  regs_->set(0x02, 0x1A2B);
  regs_->set(0x04, 0xDEADBEEF);
  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t l = 0;
  EXPECT_EQ(brdInp(0x300, &b), 0);
  EXPECT_EQ(brdInpw(0x302, &w), 0);
  EXPECT_EQ(brdInpl(0x304, &l), 0);
  EXPECT_EQ(brdOutp(0x310, 0x1FF), 0);        // low 8 bits
  EXPECT_EQ(brdOutpw(0x312, 0x12345), 0);     // low 16 bits
  EXPECT_EQ(brdOutpl(0x314, 0xCAFEF00D), 0);
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(w, 0x1A2B);
  EXPECT_EQ(l, 0xDEADBEEFu);
  // Comparing the whole log also fixes the order and the number of accesses, so a 32-bit read
  // split into two 16-bit ones would fail here.
  EXPECT_EQ(regs_->log(), (Log{rd(W::W8, 0x300, 0xAB), rd(W::W16, 0x302, 0x1A2B),
                               rd(W::W32, 0x304, 0xDEADBEEF), wr(W::W8, 0x310, 0xFF),
                               wr(W::W16, 0x312, 0x2345), wr(W::W32, 0x314, 0xCAFEF00D)}));
}

TEST_F(Ports, WordRunsStayOnOnePortAndUseTheLow16BitsOfTheCount) {
  // Three values are queued but the count 0x10002 keeps just its low 16 bits, 2, so the value 3
  // must stay unread and buffer[2] stay 0.
  regs_->script(0x00, {1, 2, 3});
  uint16_t buffer[4] = {0, 0, 0, 0x5555};
  EXPECT_EQ(brdInpws(0x300, buffer, 0x10002), 0); // 0x10002 moves 2 words
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 0); // untouched
  uint16_t out[3] = {0x10, 0x20, 0x30};
  EXPECT_EQ(brdOutpws(0x308, out, 3), 0);
  EXPECT_EQ(regs_->log(), (Log{rd(W::W16, 0x300, 1), rd(W::W16, 0x300, 2),
                               wr(W::W16, 0x308, 0x10), wr(W::W16, 0x308, 0x20),
                               wr(W::W16, 0x308, 0x30)}));
}

TEST_F(Ports, NullResultPointersAreRefusedWithoutTouchingAPort) {
  const std::vector<std::function<BRDERROR()>> calls = {
      [] { return brdInp(0x300, nullptr); },
      [] { return brdInpw(0x300, nullptr); },
      [] { return brdInpl(0x300, nullptr); },
      [] { return brdInpws(0x300, nullptr, 4); },
      [] { return brdOutpws(0x300, nullptr, 4); },
      [] { return brdGetTime(nullptr); },
      [] { return brdRegisterRead(0, 0x300, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    // Reset before each call, so that the code 5 found afterwards was set by this call and not
    // left by the one before.
    brd::set_error(0, "");
    EXPECT_EQ(calls[i](), 5) << i;
    EXPECT_EQ(brd::last_error_code(), 5) << i;
    EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!") << i;
  }
  EXPECT_TRUE(regs_->log().empty());
}

TEST_F(Ports, SuccessLeavesTheLastErrorAsItWas) {
  // An error planted beforehand must outlive five successful calls: success does not clear it, so
  // callers have to go by the return value and not by the last error.
  brd::set_error(19, "WINDRIVER BOARD INITIALIZATION FAILURE");
  uint8_t b;
  uint32_t t;
  EXPECT_EQ(brdInp(0x300, &b), 0);
  EXPECT_EQ(brdOutp(0x300, 1), 0);
  EXPECT_EQ(brdGetTime(&t), 0);
  EXPECT_EQ(brdSleep(5), 0);
  EXPECT_EQ(brdSetSystemPriority(3), 0);
  EXPECT_EQ(brd::last_error_code(), 19);
  EXPECT_STREQ(brd::last_error_text(), "WINDRIVER BOARD INITIALIZATION FAILURE");
}

TEST_F(Ports, NothingAttachedReadsAllOnesAndDropsWrites) {
  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t l = 0;
  // Port 0x200 lies below the register file at 0x300, so no device answers; the variables start at
  // 0 to make the all-ones results visible.
  brdOutp(0x200, 0x12);
  brdInp(0x200, &b);
  brdInpw(0x200, &w);
  brdInpl(0x200, &l);
  EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(w, 0xFFFF);
  EXPECT_EQ(l, 0xFFFFFFFFu);
}

TEST_F(Ports, RegisterReadWriteBelow32AreBoardRelative) {
  board_in_use(2, 0x340);
  regs_->set(0x45, 0x77);
  uint8_t b = 0;
  EXPECT_EQ(brdRegisterRead(2, 5, &b), 0);
  EXPECT_EQ(b, 0x77);
  // 31 is the highest board-relative number: 0x340 + 31 = 0x35F.
  EXPECT_EQ(brdRegisterWrite(2, 31, 0x99), 0);
  EXPECT_EQ(regs_->log(), (Log{rd(W::W8, 0x345, 0x77), wr(W::W8, 0x35F, 0x99)}));
}

TEST_F(Ports, RegisterReadWriteAt32AndAboveAreAbsoluteWhateverTheHandle) {
  regs_->set(0x20, 0x42);
  uint8_t b = 0;
  EXPECT_EQ(brdRegisterRead(7, 0x320, &b), 0); // slot 7 not in use
  EXPECT_EQ(b, 0x42);
  EXPECT_EQ(brdRegisterWrite(0xFFFF, 0x321, 0x5), 0);
  EXPECT_EQ(regs_->log(), (Log{rd(W::W8, 0x320, 0x42), wr(W::W8, 0x321, 0x5)}));
}

TEST_F(Ports, RegisterAccessBelow32NeedsABoardInUse) {
  board_in_use(2, 0x300);
  brd::board_info(2)->InUse = 0;
  uint8_t b = 0x5A;
  // Handle 2 is a slot whose board is no longer in use, and 16 is the first number past the slots,
  // which LockBoard refuses too.
  struct Case {
    uint32_t handle;
  } cases[] = {{2}, {16}, {0x10002}};
  for (auto c : cases) {
    EXPECT_EQ(brdRegisterRead(c.handle, 31, &b), 14) << c.handle;
    EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
    EXPECT_EQ(brdRegisterWrite(c.handle, 0, 1), 14) << c.handle;
  }
  EXPECT_EQ(b, 0x5A);
  // Offset 32 with the same handle is an absolute port.
  EXPECT_EQ(brdRegisterRead(2, 32, &b), 0);
  EXPECT_EQ(b, 0xFF); // nothing sits at port 32
  EXPECT_TRUE(regs_->log().empty());
}

TEST_F(Ports, PagedRegisterAccessAddressesSixteenPagesOfSixteen) {
  BoardInfo *board = board_in_use(0, 0x300);
  regs_->set(0x37, 0x81);
  // Starts as all ones to show that the read overwrites the upper 24 bits as well.
  uint32_t v = 0xFFFFFFFF;
  EXPECT_EQ(BRDRegisterRead(board, 3, 7, &v), 0);
  EXPECT_EQ(v, 0x81u); // zero-extended byte
  // The port is base + page * 16 + register, here 0x300 + 15 * 16 + 15 = 0x3FF, the last one of
  // the register file; the read above gives 0x300 + 3 * 16 + 7 = 0x337.
  EXPECT_EQ(BRDRegisterWrite(board, 15, 15, 0x1FF), 0);
  EXPECT_EQ(regs_->log(), (Log{rd(W::W8, 0x337, 0x81), wr(W::W8, 0x3FF, 0xFF)}));
}

TEST_F(Ports, PagedRegisterChecksInOrder) {
  BoardInfo *board = board_in_use(0, 0x300);
  uint32_t v = 0;
  static const char *kPage = "INVALID PAGE VALUE SPECIFIED : The valid Page values are 0x0-0xF";
  static const char *kReg =
      "INVALID REGISTER VALUE SPECIFIED : The valid Register values are 0x0-0xF";
  static const char *kNull = "ARGUMENT CANNOT BE NULL!";
  // Several arguments are wrong at once in the first three cases, so the text tells which check
  // came first: null pointers, then the page, then the register.
  struct Case {
    BoardInfo *board;
    uint32_t page, reg;
    uint32_t *result;
    const char *text;
  } cases[] = {
      {nullptr, 16, 16, &v, kNull}, {board, 16, 16, nullptr, kNull}, {board, 16, 16, &v, kPage},
      {board, 16, 0, &v, kPage},    {board, 0, 16, &v, kReg},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(BRDRegisterRead(c.board, c.page, c.reg, c.result), 5);
    EXPECT_STREQ(brd::last_error_text(), c.text);
    if (c.result) { // the write has no result pointer to check
      EXPECT_EQ(BRDRegisterWrite(c.board, c.page, c.reg, 0), 5);
      EXPECT_STREQ(brd::last_error_text(), c.text);
    }
  }
  EXPECT_TRUE(regs_->log().empty());
}

// Counts clock readings, to show when the wait reads the clock at all.
class CountingClock : public brd::SimPlatform {
public:
  using SimPlatform::SimPlatform;
  // Counts the reading and passes it on unchanged, so waits take as long as on the plain simulated
  // platform.
  uint32_t time_ms() override {
    ++reads;
    return SimPlatform::time_ms();
  }
  int reads = 0;
};

class WaitForBit : public ::testing::Test {
protected:
  void SetUp() override {
    auto p = std::make_unique<CountingClock>(machine_);
    // The raw pointer is taken before the move, which leaves p empty; the tests read the counter
    // through it while the platform is installed.
    clock_ = p.get();
    brd::install_platform(std::move(p));
    regs_ = &machine_.add_device<sim::RegisterFile>(0x300, 16, 0x300);
  }
  // Takes the platform out while machine_, on which it was built, still exists; the member goes
  // later, with the fixture.
  void TearDown() override { brd::install_platform(nullptr); }
  sim::Machine machine_{sim::Clock::Mode::Virtual};
  CountingClock *clock_ = nullptr;
  sim::RegisterFile *regs_ = nullptr;
};

TEST_F(WaitForBit, BitNumberAbove7IsASoftwareFailureWithoutReadingThePort) {
  EXPECT_EQ(BRDWaitForBit(0x300, 8, 1, 3000), 2);
  EXPECT_STREQ(brd::last_error_text(), "SOFTWARE FAILURE");
  EXPECT_TRUE(regs_->log().empty());
}

TEST_F(WaitForBit, BitAlreadyAtItsLevelReturnsWithoutReadingTheClock) {
  regs_->set(0, 0x80);
  // With a time-out of 0 this can succeed only because the port is tested before the clock is
  // looked at. Bit 7 of 0x80 is 1 and bit 0 is 0, so both calls end on their first read.
  EXPECT_EQ(BRDWaitForBit(0x300, 7, 1, 0), 0);
  EXPECT_EQ(BRDWaitForBit(0x300, 0, 0, 0), 0);
  EXPECT_EQ(clock_->reads, 0);
  EXPECT_EQ(regs_->read_count(0), 2u);
}

TEST_F(WaitForBit, BitThatChangesAfterSomeReads) {
  // Four reads give 0 and the fifth gives 0x10, which is bit 4, so the count of 5 shows that
  // polling stops at the match.
  regs_->script(2, {0x00, 0x00, 0x00, 0x00, 0x10});
  EXPECT_EQ(BRDWaitForBit(0x302, 4, 1, 3000), 0);
  EXPECT_EQ(regs_->read_count(2), 5u);
}

TEST_F(WaitForBit, WantedValue2NeverMatchesAndTimesOutOnVirtualTime) {
  regs_->set(0, 0xFF);
  uint32_t start = machine_.clock().now_ms();
  brd::set_error(0, "");
  // A single bit is 0 or 1 and never equals 2, which makes this a sure way into the time-out.
  EXPECT_EQ(BRDWaitForBit(0x300, 0, 2, 3000), 20);
  EXPECT_STREQ(brd::last_error_text(), "OPERATION TIMED OUT");
  uint32_t waited = machine_.clock().now_ms() - start;
  // Strictly more than 3000: the wait gives up once the elapsed time exceeds the limit, not when
  // it reaches it. The upper bound leaves 2 ms for the clock's steps.
  EXPECT_GT(waited, 3000u);
  EXPECT_LE(waited, 3002u);
}

TEST_F(WaitForBit, ZeroTimeOutPollsUntilTheClockMoves) {
  regs_->set(0, 0);
  // Zero elapsed milliseconds do not exceed a limit of 0, so the wait goes on until the reading
  // changes.
  EXPECT_EQ(BRDWaitForBit(0x300, 0, 1, 0), 20);
  EXPECT_GT(regs_->read_count(0), 2u); // polled more than once before giving up
}

TEST_F(WaitForBit, SurvivesTheClockWrap) {
  // Puts the millisecond clock 5 short of its 32-bit maximum, so it passes through 0 after 6 ms
  // and the wait ends near 95. The 64-bit operand keeps the product in nanoseconds from
  // overflowing.
  machine_.clock().set_virtual_ns((uint64_t{0xFFFFFFFF} - 5) * 1000000u);
  regs_->set(0, 0);
  EXPECT_EQ(BRDWaitForBit(0x300, 0, 1, 100), 20);
  uint32_t now = machine_.clock().now_ms();
  EXPECT_LT(now, 200u); // wrapped once, waited ~100 ms, not 49 days
}

TEST_F(Ports, SleepAndClockUseThePlatformClock) {
  uint32_t t0 = 0, t1 = 0;
  brdGetTime(&t0);
  brdSleep(250);
  brdGetTime(&t1);
  EXPECT_EQ(t1 - t0, 250u);
  EXPECT_EQ(brd::TimeMs(nullptr), t1);
}

TEST_F(Ports, LockWithoutDriverContextIsRecordedButDoesNotFail) {
  brd::set_error(0, "");
  // Without a context there is no mutex to take; the call still returns 0, and the last error is
  // the one sign that nothing was locked.
  EXPECT_EQ(brd::LockBoard(4), 0);
  EXPECT_EQ(brd::last_error_code(), 2);
  EXPECT_STREQ(brd::last_error_text(), "MUTEX CREATION OR LOCKING OPERATION FAILED");
  brd::set_error(0, "");
  EXPECT_EQ(brd::UnlockBoard(4), 0);
  EXPECT_EQ(brd::last_error_code(), 2);
  // The handle is checked before the context: a number past the slots is returned as an error,
  // unlike a missing lock.
  EXPECT_EQ(brd::LockBoard(16), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
}

TEST_F(Ports, LockIsRecursiveForItsOwner) {
  std::recursive_mutex mutex;
  brd::DriverContext context;
  context.Lock = &mutex;
  brd::board_info(1)->DriverContext = &context;
  brd::set_error(0, "");
  EXPECT_EQ(brd::LockBoard(1), 0);
  // The same thread locks again while it holds the lock, which a plain mutex would not allow; each
  // lock needs its own unlock.
  EXPECT_EQ(brd::LockBoard(1), 0);
  EXPECT_EQ(brd::UnlockBoard(1), 0);
  EXPECT_EQ(brd::UnlockBoard(1), 0);
  EXPECT_EQ(brd::last_error_code(), 0);
  EXPECT_TRUE(mutex.try_lock()); // fully released
  mutex.unlock();
  // The context and the mutex are locals, so the board must not keep pointing at them after the
  // test.
  brd::board_info(1)->DriverContext = nullptr;
}

} // namespace
