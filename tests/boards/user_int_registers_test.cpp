// user_int_registers_test.cpp - what the user-interrupt starts do to the board: the
// FIFO family's offset 10 and counter 0, the single-board computers' offset 4, counter 1
// and arming hooks with each member's page selection, MERLO's arming; and the order of
// each family's steps as a failure part-way shows it.
#include "user_int_fixture.h"

#include "boards/board_init.h"
#include "boards/sbc_int.h"
#include "boards/user_int_table.h"
#include "core/errors.h"

namespace {

using brdtest::rd;
using brdtest::user_int;
using brdtest::UserIntTest;
using brdtest::W;
using brdtest::wr;
using Log = std::vector<sim::RegisterFile::Access>;

constexpr uint32_t kB = UserIntTest::kBase;

// Builds the expected list of byte writes in the order given, with offsets relative to kB. The
// tests compare whole logs, so a missing, extra or reordered write fails them. It holds no reads
// and is therefore matched against regs().writes(); tests that also pin the reads spell out a Log
// and use regs().log().
Log w8(std::initializer_list<std::pair<uint32_t, uint32_t>> writes) {
  Log log;
  for (auto [offset, value] : writes)
    log.push_back(wr(W::W8, kB + offset, value));
  return log;
}

class FifoUserInt : public UserIntTest {
protected:
  void SetUp() override {
    UserIntTest::SetUp();
    board_ = init(BRD_KORMAN);
    // With the recording hook in place, arming only adds a mask to arms() and touches no register,
    // so the expected logs of this fixture's tests end with the counter. The hook can only be
    // replaced once init() has returned the board, and the log is cleared last to drop what
    // initialisation wrote.
    record_arming(board_);
    regs().clear_log();
  }
  BoardInfo *board_ = nullptr;
};

// The divisor is 10000000 / 1000 = 10000 = 0x2710, sent to offset 12 as low byte 0x10, then high
// byte 0x27. The full log is compared because each of the two updates of offset 10 must read the
// register before writing it back.
TEST_F(FifoUserInt, Counter0At1kHzOn10MHz) {
  BRDUSERINT r = user_int(0, 1, 1000);
  ASSERT_EQ(command(board_, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(regs().log(), (Log{rd(W::W8, kB + 10, 0x00), wr(W::W8, kB + 10, 0x02), // pacing
                               rd(W::W8, kB + 10, 0x02), wr(W::W8, kB + 10, 0x02), // 10 MHz
                               wr(W::W8, kB + 8, 0),                               // page 0
                               wr(W::W8, kB + 15, 0x34), wr(W::W8, kB + 12, 0x10),
                               wr(W::W8, kB + 12, 0x27)})); // 10000
  EXPECT_FLOAT_EQ(board_->PacerRate, 1000.0f);
  EXPECT_EQ(uint32_t{r.IntType}, 16u);
}

// At 10 kHz the divisor is 10000 / 100 = 100, so the high byte is 0. Offset 10 goes from 0x01 to
// 0x43, which is the old bit 0 plus 0x42; the second update finds the clock already selected and
// writes the same value again.
TEST_F(FifoUserInt, SlowRatesTake10kHz) {
  regs().set(10, 0x01); // the A/D external-control bit is kept
  BRDUSERINT r = user_int(0, 0, 100);
  ASSERT_EQ(command(board_, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(regs().writes(), w8({{10, 0x43}, {10, 0x43}, {8, 0}, {15, 0x34}, {12, 100}, {12, 0}}));
  EXPECT_FLOAT_EQ(board_->PacerRate, 100.0f);
}

// Starting from 0x47, bits 1 and 6 are cleared and bits 0 and 2 survive, giving 0x05. A rate of 0
// is accepted here and yields divisor 1, not an error or a division by zero.
TEST_F(FifoUserInt, ExternalClockWithoutRateDividesByOne) {
  regs().set(10, 0x47);
  BRDUSERINT r = user_int(0, 2, 0);
  ASSERT_EQ(command(board_, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(regs().writes(), w8({{10, 0x05}, {8, 0}, {15, 0x34}, {12, 1}, {12, 0}}));
}

// Source 1 maps to type 4. Types are single-bit masks and the operation slot is the bit number, so
// type 4 is IntOperation[2]. The one write removes the pacing and clock bits left in offset 10; no
// counter write may follow.
TEST_F(FifoUserInt, OtherSourcesLeaveCounter0UnpacedAndUnprogrammed) {
  regs().set(10, 0x47);
  BRDUSERINT r = user_int(1, 0, 0);
  ASSERT_EQ(command(board_, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(regs().writes(), w8({{10, 0x05}}));
  EXPECT_EQ(uint32_t{r.IntType}, 4u);
  EXPECT_EQ(board_->IntOperation[2].ServiceCode, 8);
}

// The counter is programmed after the start; the type is written and the callback
// registered only after that.
TEST_F(FifoUserInt, CounterFailureLeavesTheStartedTypeUnregistered) {
  BRDUSERINT r = user_int(0, 1, 0.5f);
  brdtest::expect_error(command(board_, BRDCMD_USERINT, &r), 5, "INVALID CLOCK RATE SPECIFIED");
  // The record still holds 0 while the board already counts type 16 as active, which shows that
  // IntType is stored only after the counter has been programmed.
  EXPECT_EQ(uint32_t{r.IntType}, 0u);
  EXPECT_EQ(board_->IntActive, 1);
  EXPECT_EQ(board_->ActiveInts, 16u);
  EXPECT_TRUE(service_type(board_, 4).enabled);
  EXPECT_EQ(board_->IntOperation[4].UserMode, 2);
  EXPECT_EQ(board_->IntOperation[4].UserFunc, nullptr);
  EXPECT_TRUE(arms().empty());
  // The mask is given literally because r.IntType is still 0 after the failure.
  uint32_t mask = 16; // it is cancelled as any started type
  EXPECT_EQ(command(board_, BRDCMD_CANCELOPTYPE, &mask), 0);
}

// Above 10 MHz only counter 0's own clock refuses, once the type has started.
TEST_F(FifoUserInt, RateLimitLeavesExternalClockAndOtherSourcesToTheCounter) {
  for (auto [source, clock] : {std::pair{0, 2}, std::pair{1, 1}}) {
    BRDUSERINT r = user_int(static_cast<uint8_t>(source), static_cast<uint8_t>(clock), 2e7f);
    brdtest::expect_error(command(board_, BRDCMD_USERINT, &r), 5, "INVALID CLOCK RATE SPECIFIED");
    // Source 1 starts type 4 and source 0 starts type 16. The started type stays active after the
    // error, so it is cancelled before the next pair is tried on the same board.
    uint32_t mask = source == 1 ? 4 : 16;
    EXPECT_EQ(board_->ActiveInts & mask, mask);
    EXPECT_EQ(command(board_, BRDCMD_CANCELOPTYPE, &mask), 0);
  }
}

// Here the counter succeeds, so the type and the pacer rate are already stored when the callback
// is refused. The type remains active, but the enable hook is never reached.
TEST_F(FifoUserInt, NullCallbackFailsAfterTheStart) {
  BRDUSERINT r = user_int(0, 1, 1000);
  r.Func = nullptr;
  brdtest::expect_error(command(board_, BRDCMD_USERINT, &r), 5,
                        "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS");
  EXPECT_EQ(uint32_t{r.IntType}, 16u);
  EXPECT_FLOAT_EQ(board_->PacerRate, 1000.0f);
  EXPECT_EQ(board_->ActiveInts, 16u);
  EXPECT_TRUE(arms().empty());
}

// The single-board computers: offset 4 (bit 6 counter 1 at 100 kHz, bit 7 external
// clock), counter 1 through the command register at 15, data at 12 and 13.
class SbcUserInt : public UserIntTest {};

// The divisor 100000 / 1000 = 100 fits the low byte at offset 12, leaving 0 for offset 13. In
// offset 4 the external-clock bit 0x80 gives way to 0x40, and arming then adds bit 2 to make 0x44.
// The strobe to offset 0 precedes the enable bit.
TEST_F(SbcUserInt, ZeldCounter1At1kHzOn100kHzThenArmsType16) {
  BoardInfo *board = init(BRD_ZELD);
  regs().set(4, 0x80);
  regs().clear_log();
  BRDUSERINT r = user_int(0, 0, 1000);
  ASSERT_EQ(brdUserInt(brd::handle_of(board), &r, UserIntTest::callback), 0)
      << brd::last_error_text();
  EXPECT_EQ(regs().log(),
            (Log{rd(W::W8, kB + 4, 0x80), wr(W::W8, kB + 4, 0x40),
                 // counter 1: divisor 100000 / 1000
                 rd(W::W8, kB + 4, 0x40), wr(W::W8, kB + 15, 0x88), wr(W::W8, kB + 15, 0xA0),
                 wr(W::W8, kB + 15, 0x81), wr(W::W8, kB + 12, 100), wr(W::W8, kB + 13, 0),
                 wr(W::W8, kB + 15, 0x82),
                 // armed: strobe 4, enable bit 2, counter-paced
                 rd(W::W8, kB + 4, 0x40), wr(W::W8, kB + 0, 4), wr(W::W8, kB + 4, 0x44),
                 wr(W::W8, kB + 15, 0x84)}));
  EXPECT_FLOAT_EQ(board->PacerRate, 1000.0f);
  EXPECT_EQ(board->IntOperation[4].InternalClock, 1u);

  // Cancelling clears only the enable bit, 0x44 to 0x40; the 100 kHz selection stays in offset 4.
  regs().clear_log();
  uint32_t mask = 16;
  ASSERT_EQ(command(board, BRDCMD_CANCELOPTYPE, &mask), 0);
  EXPECT_EQ(regs().writes(), w8({{15, 0x88}, {4, 0x40}}));
}

TEST_F(SbcUserInt, MiradaiiiExternalClockSelectsPage0ToArm) {
  BoardInfo *board = registered(BRD_MIRADAIII);
  // registered() only stores the type and does not run this member's own initialisation, so the
  // hooks are installed by hand. The closing writes to offsets 3, 0 and 4 come from them.
  brd::install_hooks(board, brd::sbc::kHooks);
  regs().set(3, 0x25); // gain 1, scan, page 2
  BRDUSERINT r = user_int(0, 2, 0);
  ASSERT_EQ(brd::user_int_op<brd::kSbcUserInt>(board, &r), 0) << brd::last_error_text();
  // Page selection changes 0x25 to 0x05, clearing the page bits and keeping gain and scan. Arming
  // adds bit 2 to 0x80. With the external clock InternalClock is 0, so no final 0x84 goes to
  // offset 15.
  EXPECT_EQ(regs().writes(), w8({{11, 0}, {4, 0x80}, {3, 0x05}, {0, 4}, {4, 0x84}}));
  EXPECT_EQ(board->IntOperation[4].InternalClock, 0u);
}

// Source 5 gives type 4, yet a nonzero rate still programs counter 1. Arming then uses strobe 2
// and enable bit 1 of offset 4, not the strobe 4 and bit 2 of type 16, and no counter-paced
// command follows at offset 15.
TEST_F(SbcUserInt, QuillaPagesThroughOffset1) {
  BoardInfo *board = init(BRD_QUILLA);
  regs().clear_log();
  BRDUSERINT r = user_int(5, 0, 2000);
  ASSERT_EQ(command(board, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(uint32_t{r.IntType}, 4u);
  EXPECT_EQ(regs().writes(), w8({{4, 0x00},
                                 {1, 0}, // the rate's page 0
                                 {1, 0}, // the counter's page 0
                                 {15, 0x88},
                                 {15, 0xA0},
                                 {15, 0x81},
                                 {12, 0x88}, // 10000000 / 2000 = 5000 = 0x1388
                                 {13, 0x13},
                                 {15, 0x82},
                                 {1, 0}, // the hook's page 0
                                 {0, 2},
                                 {4, 0x02}}));
}

// The divisor is 10000000 / 10000 = 1000 = 0x03E8. Offset 3 is written once, 0x11 to 0x01, before
// the counter; unlike MIRADAIII, arming adds no page write of its own.
TEST_F(SbcUserInt, VantisSelectsPage0ForTheRateOnly) {
  BoardInfo *board = init(BRD_VANTIS);
  regs().set(3, 0x11);
  regs().clear_log();
  BRDUSERINT r = user_int(0, 1, 10000);
  ASSERT_EQ(command(board, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
  EXPECT_EQ(regs().writes(), w8({{4, 0x00},
                                 {3, 0x01},
                                 {15, 0x88},
                                 {15, 0xA0},
                                 {15, 0x81},
                                 {12, 0xE8},
                                 {13, 0x03},
                                 {15, 0x82},
                                 {0, 4},
                                 {4, 0x04},
                                 {15, 0x84}}));
}

// The type is written and the source programmed before the callback is registered,
// which comes before the start.
TEST_F(SbcUserInt, NullCallbackFailsBeforeTheStart) {
  BoardInfo *board = init(BRD_ZELD);
  record_arming(board);
  regs().clear_log();
  BRDUSERINT r = user_int(0, 1, 1000);
  r.Func = nullptr;
  brdtest::expect_error(command(board, BRDCMD_USERINT, &r), 5,
                        "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS");
  EXPECT_EQ(uint32_t{r.IntType}, 16u);
  // Only the clock selection has reached the board: the counter sequence at offsets 15, 12 and 13
  // is absent. IntActive is already 1 although no type has started.
  EXPECT_EQ(regs().writes(), w8({{4, 0x00}}));
  EXPECT_EQ(board->IntActive, 1);
  EXPECT_EQ(board->ActiveInts, 0u);
  EXPECT_FALSE(service_type(board, 4).enabled);
}

// The counter's result is not used: a rate it cannot program is skipped, and the start
// succeeds without recording an error.
TEST_F(SbcUserInt, RateBelow1HzLeavesTheCounterAlone) {
  BoardInfo *board = init(BRD_ZELD);
  record_arming(board);
  regs().clear_log();
  // The planted error acts as a marker: if the skipped counter step recorded its own error, code 3
  // and this text would be overwritten even though the command returns 0.
  brd::set_error(3, "EARLIER");
  BRDUSERINT r = user_int(0, 1, 0.5f);
  ASSERT_EQ(command(board, BRDCMD_USERINT, &r), 0);
  EXPECT_EQ(regs().writes(), w8({{4, 0x00}}));
  EXPECT_EQ(brd::last_error_code(), 3);
  EXPECT_STREQ(brd::last_error_text(), "EARLIER");
}

TEST_F(SbcUserInt, SecondStartWhileType16RunsIsRefused) {
  BoardInfo *board = registered(BRD_MIRADAII);
  BRDUSERINT first = user_int(0, 1, 0);
  ASSERT_EQ(brd::user_int_op<brd::kSbcUserInt>(board, &first), 0);
  EXPECT_EQ(uint32_t{first.IntType}, 16u);
  // Source 5 asks for type 4, not 16, and is refused all the same, so the check is not limited to
  // the type being started.
  BRDUSERINT second = user_int(5, 1, 0);
  brdtest::expect_error(brd::user_int_op<brd::kSbcUserInt>(board, &second), 6,
                        "D/A OR USER INTERRUPT ALREADY IN PROGRESS");
}

// Each row calls a hook directly with one type's mask. In offset 4, type 1 uses bit 0, types 2 and
// 16 share bit 2, type 4 uses bit 1, and type 8 has none. InternalClock matters to type 2, which
// gets the extra 0x84 at offset 15 only when it is set.
TEST_F(SbcUserInt, HooksOfEveryType) {
  BoardInfo *board = registered(BRD_ZELD);
  struct Case {
    bool arm;
    uint32_t mask;
    uint32_t internal_clock;
    Log writes;
  };
  const Case cases[] = {
      {true, 1, 0, w8({{0, 1}, {4, 0x31}, {15, 0x04}})},
      {true, 2, 1, w8({{0, 4}, {4, 0x34}, {15, 0x84}})},
      {true, 2, 0, w8({{0, 4}, {4, 0x34}})},
      {true, 4, 0, w8({{0, 2}, {4, 0x32}})},
      {true, 8, 0, w8({{4, 0x30}})},
      {false, 1, 0, w8({{15, 0x08}, {0, 0x10}, {4, 0x36}})},
      {false, 16, 0, w8({{15, 0x88}, {4, 0x33}})},
      {false, 4, 0, w8({{4, 0x35}})},
  };
  for (const Case &c : cases) {
    // The low three enable bits start clear for arming and set for disarming, so each hook's
    // change shows: 0x30 becomes 0x31 for type 1, and 0x37 becomes 0x36. The 0x30 part must
    // survive both ways.
    regs().set(4, c.arm ? 0x30 : 0x37);
    regs().clear_log();
    // The slot is the bit number of the mask, for example 16 gives 4.
    board->IntOperation[__builtin_ctz(c.mask)].InternalClock = c.internal_clock;
    auto hook = c.arm ? brd::sbc::enable_hook : brd::sbc::disable_hook;
    EXPECT_EQ(hook(board, c.mask), 0);
    EXPECT_EQ(regs().writes(), c.writes) << c.arm << " " << c.mask;
  }
}

TEST_F(UserIntTest, MerloRegistersBeforeItActivatesAndArmsChip2) {
  BoardInfo *board = init(BRD_MERLO);
  BRDUSERINT r = user_int(0, 0, 0);
  r.Func = nullptr;
  brdtest::expect_error(command(board, BRDCMD_USERINT, &r), 5,
                        "YOU CANNOT ENABLE A NULL POINTER FOR USER INTERRUPTS");
  EXPECT_EQ(uint32_t{r.IntType}, 8u);
  // Unlike the other families' null-callback cases, nothing is marked active here, because the
  // callback is registered first.
  EXPECT_EQ(board->IntActive, 0);

  regs().clear_log();
  r.Func = UserIntTest::callback; // the record as brdUserIntVB takes it
  ASSERT_EQ(brdUserIntVB(brd::handle_of(board), &r), 0);
  EXPECT_EQ(board->IntOperation[3].UserFunc, UserIntTest::callback);
  EXPECT_EQ(regs().writes(), w8({{5, 0x1F}, {6, 1}}));
}

// Mode 2: the callback runs once per event of the type, nothing is counted, and the
// operation never completes until it is cancelled.
TEST_F(UserIntTest, CallbackPerEventAndNoTransfers) {
  BoardInfo *board = init(BRD_MERLO);
  calls() = 0;
  BRDUSERINT r = user_int(0, 0, 0);
  ASSERT_EQ(command(board, BRDCMD_USERINT, &r), 0);
  auto number = static_cast<uint8_t>(brd::handle_of(board));
  // Index 3 is type 8. Six events are injected, each with an amount of 100, so any counting would
  // show up in the zero totals below.
  for (uint32_t kind : {1u, 2u, 4u, 5u, 6u, 3u})
    ASSERT_TRUE(service().inject_event(number, 3, kind, 100));
  settle();
  EXPECT_EQ(calls(), 5); // kind 3 is ignored
  BRDOPSTATUS status{};
  ASSERT_EQ(command(board, BRDCMD_GETSTATUS, &status), 0);
  EXPECT_EQ(status.OpTypes, 8u);
  EXPECT_EQ(status.Transfers, 0u);
  EXPECT_EQ(status.TotalTransfers, 0u);
  EXPECT_EQ(board->IntOperation[3].TotalTransfers, 0u);

  // The callback can be cleared only once the type has been cancelled, so the same call fails here
  // and succeeds after brdCancelOpType.
  brdtest::expect_error(brdClearUserInterruptFunctionType(number, 8), 5,
                        "YOU CANNOT CLEAR USERINT WHILE STILL RUNNING");
  ASSERT_EQ(brdCancelOpType(number, 8), 0);
  EXPECT_EQ(brdClearUserInterruptFunctionType(number, 8), 0);
  EXPECT_EQ(board->IntOperation[3].UserFunc, nullptr);
}

// The busy test reads the caller's record.
TEST_F(UserIntTest, NedrahexRecordCannotStartTwice) {
  BoardInfo *board = init(BRD_NEDRAHEX);
  BRDUSERINT r = user_int(0, 0, 1000);
  ASSERT_EQ(command(board, BRDCMD_USERINT, &r), 0);
  brdtest::expect_error(command(board, BRDCMD_USERINT, &r), 6,
                        "USER INTERRUPT ALREADY IN PROGRESS!");
  // The first start left its type in the record, which is what made the second one busy. With the
  // field back at 0 the start is accepted without any cancel in between.
  r.IntType = 0;
  EXPECT_EQ(command(board, BRDCMD_USERINT, &r), 0);
}

} // namespace
