// api_pwm_test.cpp - the PWM circuits of the TESSIN and NAVIMAXE boards, programmed
// by brdPWMFunction itself, as a scripted register file sees them; and the FPGA
// revision answered from the board record.
#include "core/errors.h"
#include "core/registry.h"
#include "support/sim_fixture.h"

#include <string>
#include <vector>

namespace {

using brdtest::W;
using brdtest::wr;
using Log = std::vector<sim::RegisterFile::Access>;

// Programs one simulated PWM board through brdPWMFunction and compares the exact byte writes its
// register file logs, then checks which board types report an FPGA revision. The fixture places a
// 64-byte register file at kBase and points the registry record for kHandle at the same address,
// so an API call finds the board by handle and its output lands in the log. Refused requests are
// judged by return code, recorded error text and a log that stays empty. The revision test needs
// no registers, because the answer comes from the board record.
constexpr uint16_t kHandle = 1;
constexpr uint16_t kBase = 0x300;

class PwmFunction : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    // The tests read the log through this pointer. The 64 bytes span 0x300 to 0x33F, which takes
    // in the four PWM registers at 0x338 to 0x33B.
    regs_ = &add_register_file(kBase, 64);
    brd::clear_registry();
    board(37);
  }
  // Edits the registry record in place, so a test can call it again after SetUp to switch the
  // board type while keeping the same handle and register file.
  void board(uint8_t type) {
    BoardInfo *b = brd::board_info(kHandle);
    b->InUse = 1;
    b->Config.BoardType = type;
    b->Config.BaseAddress = kBase;
  }
  sim::RegisterFile *regs_ = nullptr;
};

BRDPWM pwm(double freq, float duty, uint8_t num, uint8_t command) {
  // Value-initialised so that Polarity, which has no parameter here, is 0 and passes the range
  // check.
  BRDPWM p{};
  p.OutputFreq = freq;
  p.DutyCycle = duty;
  p.PwmNum = num;
  p.Command = command;
  return p;
}

// The last byte written is the command with its low three bits cleared, joined with the PWM
// number: 24 (0x18) with PWM 2 gives 0x1A, and 34 (0x22) with PWM 1 gives 0x20 + 1 = 0x21.
// Commands 16 and 24 first send a 24-bit count, low byte first: 16 sends the whole period, 24 the
// duty part of it.
TEST_F(PwmFunction, WritesCountsAndCommandBytes) {
  static const struct {
    uint8_t command, num;
    Log writes;
  } cases[] = {
      // 50 MHz / 1000 Hz = 50000 = 0x00C350; 25 % of it 12500 = 0x0030D4.
      {24,
       2,
       {wr(W::W8, 0x338, 0xD4), wr(W::W8, 0x339, 0x30), wr(W::W8, 0x33A, 0x00),
        wr(W::W8, 0x33B, 0x1A)}},
      {16,
       2,
       {wr(W::W8, 0x338, 0x50), wr(W::W8, 0x339, 0xC3), wr(W::W8, 0x33A, 0x00),
        wr(W::W8, 0x33B, 0x12)}},
      {31,
       0,
       {wr(W::W8, 0x338, 0xD4), wr(W::W8, 0x339, 0x30), wr(W::W8, 0x33A, 0x00),
        wr(W::W8, 0x33B, 0x18)}},        // low three bits ignored
      {75, 3, {wr(W::W8, 0x33B, 0x48)}}, // 72 is written without the PWM number
      {34, 1, {wr(W::W8, 0x33B, 0x21)}},
      {112, 3, {wr(W::W8, 0x33B, 0x73)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    // The register file is shared by the cases, so writes left from the previous one would break
    // the exact comparison.
    regs_->clear_log();
    BRDPWM p = pwm(1000, 25, c.num, c.command);
    ASSERT_EQ(brdPWMFunction(kHandle, &p), 0);
    EXPECT_EQ(regs_->log(), c.writes);
  }
}

TEST_F(PwmFunction, LargePeriodUsesAllThreeCountBytes) {
  board(38);                    // NAVIMAXE is programmed the same way
  // The duty cycle of 50 leaves no trace in the log, since command 16 sends only the period.
  BRDPWM p = pwm(5, 50, 0, 16); // 10000000 = 0x989680
  ASSERT_EQ(brdPWMFunction(kHandle, &p), 0);
  EXPECT_EQ(regs_->log(), (Log{wr(W::W8, 0x338, 0x80), wr(W::W8, 0x339, 0x96),
                               wr(W::W8, 0x33A, 0x98), wr(W::W8, 0x33B, 0x10)}));
}

// Each case has a single bad member, so the error text shows which check refused it. The width
// check is separate from the frequency range: 2 Hz is inside 1 - 50000000 but needs 25000000
// counts, above the 24-bit limit of 16777215.
TEST_F(PwmFunction, RefusalsWriteNothing) {
  static const struct {
    BRDPWM pwm;
    const char *text;
  } cases[] = {
      {pwm(1000, 25, 4, 24), "PWM NUMBER MEMBER OUT OF RANGE"},
      {[] {
         BRDPWM p = pwm(1000, 25, 0, 24);
         p.Polarity = 2;
         return p;
       }(),
       "PWM POLARITY MEMBER OUT OF RANGE"},
      {pwm(1000, -0.5f, 0, 24), "PWM DUTY CYCLE MEMBER OUT OF RANGE"},
      {pwm(1000, 100.5f, 0, 24), "PWM DUTY CYCLE MEMBER OUT OF RANGE"},
      {pwm(50000001, 25, 0, 24), "INVALID OUTPUT FREQUENCY, MUST BE 1 - 50000000 Hz"},
      {pwm(0.5, 25, 0, 24), "INVALID OUTPUT FREQUENCY, MUST BE 1 - 50000000 Hz"},
      {pwm(0, 25, 0, 24), "INVALID OUTPUT FREQUENCY, MUST BE 1 - 50000000 Hz"},
      // 50 MHz / 2 Hz = 25000000 does not fit the 24-bit count registers.
      {pwm(2, 25, 0, 24), "INVALID OUTPUT FREQUENCY, THE PERIOD COUNT MUST FIT IN 24 BITS"},
      {pwm(1000, 25, 0, 120), "PWM COMMAND BYTE INCORRECT"},
      {pwm(1000, 25, 0, 15), "PWM COMMAND BYTE INCORRECT"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    BRDPWM p = c.pwm;
    EXPECT_EQ(brdPWMFunction(kHandle, &p), 5);
    EXPECT_EQ(brd::last_error_code(), 5);
    EXPECT_STREQ(brd::last_error_text(), c.text);
  }
  // The log is not cleared between cases, so this one check covers the whole table.
  EXPECT_TRUE(regs_->log().empty());
}

TEST_F(PwmFunction, NullRecordAndMissingBoard) {
  EXPECT_EQ(brdPWMFunction(kHandle, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "PWM STRUCT POINTER IS NULL");
  BRDPWM p = pwm(1000, 25, 0, 24);
  EXPECT_EQ(brdPWMFunction(16, &p), 5);
  EXPECT_STREQ(brd::last_error_text(), "UNABLE TO RETRIEVE BOARD INFORMATION!");
  EXPECT_TRUE(regs_->log().empty());
}

// brdPWMFnc answers 0 even when the programming was refused, so a caller learns of the failure
// only from the recorded error. A null record is the exception: it returns 5 with a text of its
// own.
TEST_F(PwmFunction, FncAnswers0AndLeavesTheFailureRecorded) {
  BRDPWM p = pwm(1000, 25, 0, 120);
  EXPECT_EQ(brdPWMFnc(kHandle, &p), 0);
  EXPECT_EQ(brd::last_error_code(), 5);
  EXPECT_STREQ(brd::last_error_text(), "PWM COMMAND BYTE INCORRECT");
  EXPECT_EQ(brdPWMFnc(kHandle, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "POINTER TO BRDPWM IS NULL!");
  p.Command = 75;
  EXPECT_EQ(brdPWMFnc(kHandle, &p), 0);
  // A single entry also proves that the two refused calls before it wrote nothing.
  EXPECT_EQ(regs_->log(), (Log{wr(W::W8, 0x33B, 0x48)}));
}

TEST(FpgaRevision, StoredForTheTypesThatHaveOne) {
  brd::clear_registry();
  BoardInfo *board = brd::board_info(4);
  board->Config.FpgaRevision = 0x0051;
  // Types 38, 44 and 45 are listed although they have no command router, because the revision is
  // read from the record without sending a command.
  static const int with_revision[] = {12, 15, 16, 18, 22, 27, 32, 33, 34,
                                      35, 36, 37, 38, 42, 43, 44, 45};
  for (int type = 0; type < 256; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    board->Config.BoardType = static_cast<uint8_t>(type);
    bool has = false;
    for (int t : with_revision)
      has |= t == type;
    // Reset for each type, so that 0xFFFF after a refusal must have been stored by that very call.
    uint16_t revision = 0x1234;
    if (has) {
      EXPECT_EQ(brdGetFPGARev(4, &revision), 0);
      EXPECT_EQ(revision, 0x0051);
    } else {
      EXPECT_EQ(brdGetFPGARev(4, &revision), 4);
      EXPECT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
      EXPECT_EQ(revision, 0xFFFF);
    }
  }
  uint16_t revision = 0x1234;
  // An invalid handle also overwrites the output with 0xFFFF, but returns 14 where an unsupported
  // type returns 4.
  EXPECT_EQ(brdGetFPGARev(16, &revision), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
  EXPECT_EQ(revision, 0xFFFF);
  EXPECT_EQ(brdGetFPGARev(4, nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
}

} // namespace
