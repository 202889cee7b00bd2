// pci_commands_test.cpp - the commands of the PCI boards (TESSIN, OSTRAL) on a scripted
// register file: TESSIN's watchdog sequences and checks, the user interrupt from the
// card's line, and the commands that answer without touching the board.
#include "pci_fixture.h"

#include <cstring>

namespace {

using brdtest::expect_error;
using brdtest::user_callback_calls;
using brdtest::user_callback_count;
using brdtest::Written;

constexpr const char *kNotSupported = "OPERATION NOT SUPPORTED BY SOFTWARE";

class PciCommands : public brdtest::PciBoardTest {
protected:
  /// A last error that a successful command must leave in place.
  static void mark_last_error() { brd::set_error(9, "BEFORE"); }
  static void expect_last_error_kept() {
    EXPECT_EQ(brd::last_error_code(), 9);
    EXPECT_STREQ(brd::last_error_text(), "BEFORE");
  }
};

BRDWDPARAMS wd(uint16_t timer16, uint8_t timer8, uint8_t options) {
  BRDWDPARAMS p;
  p.Timer16 = timer16;
  p.Timer8 = timer8;
  p.Options = options;
  return p;
}

TEST_F(PciCommands, TessinWatchdogSequences) {
  constexpr const char *k8Bit = "WATCHDOG TIMER VALUE IS 8-BIT, CANNOT EXCEED 255!";
  constexpr const char *kSecond = "SECOND WATCHDOG TIMER NOT SUPPORTED!";
  static const struct {
    uint16_t code;
    BRDWDPARAMS params;
    BRDERROR rc;
    const char *text;
    Written writes; // (offset, value)
  } cases[] = {
      // Timer to 60, options to 61, then the enable command 4 to 62.
      {BRDCMD_WATCHDOGENABLE, wd(200, 0, 3), 0, nullptr, {{60, 200}, {61, 3}, {62, 4}}},
      {BRDCMD_WATCHDOGENABLE, wd(255, 0, 0xA5), 0, nullptr, {{60, 255}, {61, 0xA5}, {62, 4}}},
      {BRDCMD_WATCHDOGENABLE, wd(0, 0, 0), 0, nullptr, {{60, 0}, {61, 0}, {62, 4}}},
      {BRDCMD_WATCHDOGENABLE, wd(256, 0, 3), 5, k8Bit, {}},
      {BRDCMD_WATCHDOGENABLE, wd(0x1FF, 1, 3), 5, k8Bit, {}}, // the first timer is checked first
      {BRDCMD_WATCHDOGENABLE, wd(200, 1, 3), 5, kSecond, {}},
      {BRDCMD_WATCHDOGDISABLE, {}, 0, nullptr, {{61, 0}, {62, 2}}},
      {BRDCMD_WATCHDOGTRIGGER, {}, 0, nullptr, {{62, 1}}},
  };
  BoardInfo *board = this->board(BRD_TESSIN);
  ASSERT_NE(board, nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << c.code << std::dec << " timer16 "
                                    << +c.params.Timer16 << " timer8 " << +c.params.Timer8);
    regs().clear_log();
    mark_last_error();
    BRDWDPARAMS params = c.params;
    BRDERROR rc = command(0, c.code, c.code == BRDCMD_WATCHDOGENABLE ? &params : nullptr);
    if (c.rc)
      expect_error(rc, c.rc, c.text);
    else {
      EXPECT_EQ(rc, 0);
      expect_last_error_kept();
    }
    EXPECT_EQ(written(), c.writes);
    EXPECT_TRUE(regs().log().size() == c.writes.size()) << "no register is read";
  }
}

// Commands the types accept but whose register interface is not known, and commands
// they do not accept, answer 4 alike; neither touches the board.
TEST_F(PciCommands, CommandsWithoutRegisterBehaviourAnswerNotSupported) {
  static const struct {
    uint8_t type;
    std::vector<uint16_t> codes;
  } cases[] = {
      {BRD_TESSIN,
       {0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1006, 0x1008, 0x2001, 0x2002, 0x2004, 0x2005,
        0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x3000, 0x3001, 0x3002, 0x3005, 0x300A, 0x300E,
        0x300F, 0x5000, 0x5001, 0x5002, 0x5004, 0x5005, 0x6000, 0x6001, 0x6004, 0x6005, 0x600E,
        0x600F, 0x6010, 0x6019, 0x700C, 0x700D, 0x7017, 0x7018, 0x7019, 0x701B, 0x7020, 0x7021,
        0x7022, 0x7023, 0x7024,
        // not accepted
        0x0002, 0x1007, 0x2003, 0x3003, 0x7016, 0x701D, 0x7028}},
      {BRD_OSTRAL,
       {0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3008, 0x3009, 0x300A, 0x5000, 0x5001,
        0x5002, 0x5004,
        // not accepted
        0x0002, 0x1001, 0x300E, 0x5005, 0x7010, 0x7013, 0x701A}},
  };
  for (const auto &c : cases) {
    BoardInfo *board = this->board(c.type);
    ASSERT_NE(board, nullptr);
    const uint16_t handle = brd::handle_of(board);
    for (uint16_t code : c.codes) {
      SCOPED_TRACE(testing::Message()
                   << "type " << int(c.type) << std::hex << " command 0x" << code);
      alignas(8) uint8_t record[128];
      std::memset(record, 0x11, sizeof record);
      expect_error(command(handle, code, record), 4, kNotSupported);
      EXPECT_TRUE(regs().log().empty());
      EXPECT_EQ(board->InUse, 1);
      EXPECT_EQ(board->IntActive, 0);
      EXPECT_EQ(board->ActiveInts, 0u);
      EXPECT_EQ(board->DioShadow[0], 0);
    }
  }
}

// Pause and resume, and TESSIN's PWM command (the export programs the circuit itself).
TEST_F(PciCommands, CommandsAnsweredWithoutTheBoard) {
  static const struct {
    uint8_t type;
    std::vector<uint16_t> codes;
  } cases[] = {
      {BRD_TESSIN, {BRDCMD_PAUSEOP, BRDCMD_RESUMEOP, BRDCMD_PWMFUNCTION}},
      {BRD_OSTRAL, {BRDCMD_PAUSEOP, BRDCMD_RESUMEOP}},
  };
  for (const auto &c : cases) {
    BoardInfo *board = this->board(c.type);
    ASSERT_NE(board, nullptr);
    for (uint16_t code : c.codes) {
      SCOPED_TRACE(testing::Message()
                   << "type " << int(c.type) << std::hex << " command 0x" << code);
      alignas(8) uint8_t record[32] = {};
      mark_last_error();
      EXPECT_EQ(command(brd::handle_of(board), code, record), 0);
      expect_last_error_kept();
      EXPECT_TRUE(regs().log().empty());
    }
  }
}

// The service cannot clear these boards' interrupt source: each rising edge of the
// card's line is one callback, until the type is cancelled.
TEST_F(PciCommands, UserInterruptCallsBackOncePerInterruptUntilCancelled) {
  constexpr int kLine = 11; // the default card's interrupt
  for (uint8_t type : {BRD_TESSIN, BRD_OSTRAL}) {
    SCOPED_TRACE(int(type));
    user_callback_calls() = 0;
    BoardInfo *board = this->board(type);
    ASSERT_NE(board, nullptr);
    const uint16_t handle = brd::handle_of(board);
    BRDUSERINT r{};
    r.Func = user_callback_count;
    ASSERT_EQ(command(handle, BRDCMD_USERINT, &r), 0) << brd::last_error_text();
    EXPECT_EQ(uint32_t{r.IntType}, 8u);

    for (int pulse = 0; pulse < 3; ++pulse) {
      machine().irq_line(kLine).raise();
      settle();
      machine().irq_line(kLine).lower();
      settle();
    }
    EXPECT_EQ(user_callback_calls(), 3);

    uint32_t mask = 8;
    ASSERT_EQ(command(handle, BRDCMD_CANCELOPTYPE, &mask), 0) << brd::last_error_text();
    EXPECT_EQ(board->ActiveInts, 0u);
    machine().irq_line(kLine).raise();
    settle();
    machine().irq_line(kLine).lower();
    EXPECT_EQ(user_callback_calls(), 3);
    EXPECT_TRUE(regs().log().empty()); // no register work on either board
    EXPECT_EQ(command(handle, BRDCMD_FREEBOARD), 0);
  }
}

} // namespace
