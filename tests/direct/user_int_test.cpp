// user_int_test.cpp - user interrupts of TAVOR and PELLAR through the interrupt engine:
// the model's sources interrupt, the service acknowledges them on page 7, the callback
// runs, and a cancel takes it away.
#include "direct/direct_user_int.h"
#include "direct_fixture.h"
#include "hw/int_engine.h"

namespace brdtest {
namespace {

using sim::DirectBoard;

// SetUp zeroes this count, so a test reads the callbacks since its own start. A test that loops
// over cases inside one SetUp must zero it again for each case.
int g_calls = 0;
void count_call(void *) {
  ++g_calls;
}

// Each test starts with one TAVOR board in board_ and its model in model_. The PELLAR tests add a
// second board at 0x200 and address that board's model through a local pointer.
class PagedUserInt : public DirectTest {
protected:
  void SetUp() override {
    DirectTest::SetUp();
    g_calls = 0;
    board_ = tavor(&model_);
  }
  void TearDown() override {
    // The active flag belongs to the process, so a test that stopped early would leave it set and
    // the next test's TAVORUserInterruptConfig would fail with error 16. Source 2 serves whichever
    // source was configured, because a cancel clears the flag without matching the source. It runs
    // before the base TearDown, while board_ is still open.
    if (brd::direct::tavor_user_int_active()) TAVORUserInterruptCancel(board_, 2);
    DirectTest::TearDown();
  }

  // Builds an enabled request. BitSelect and Edge matter for source 4, the digital interrupt, so
  // the other sources leave them at 0.
  static TAVORUSERINT tavor_int(uint32_t source, uint32_t mode, uint32_t bit = 0,
                                uint32_t edge = 0) {
    TAVORUSERINT u{};
    u.Enable = 1;
    u.UserFunc = count_call;
    u.Mode = mode;
    u.Source = source;
    u.BitSelect = bit;
    u.Edge = edge;
    return u;
  }

  BoardInfo *board_ = nullptr;
  DirectBoard *model_ = nullptr;
};

// Port 1 bit 0 is line 8 of the digital interrupt; driven as an output, the program's
// own writes move it.
TEST_F(PagedUserInt, TavorDigitalEdgeCallsBackUntilCancelled) {
  ASSERT_EQ(TAVORDIOConfig(board_, 1, 0xFF), 0);
  TAVORUSERINT u = tavor_int(4, 0, 8, 1);
  ASSERT_EQ(TAVORUserInterruptConfig(board_, &u), 0);
  EXPECT_TRUE(brd::direct::tavor_user_int_active());
  // ActiveInts is a bit mask whose bit number is the IntOperation slot: 4 is 1 << 2, hence the
  // checks on slot 2 below.
  EXPECT_EQ(board_->ActiveInts, 4u);
  EXPECT_EQ(board_->IntOperation[2].UserMode, 2);
  EXPECT_EQ(board_->IntOperation[2].InternalClock, 1u);
  EXPECT_EQ(board_->IntOperation[2].ServiceCode, 1);
  EXPECT_EQ(model_->control(DirectBoard::kIntControl), 0); // not armed before the run

  model_->keep_log(true);
  ASSERT_EQ(TAVORUserInterruptRun(board_, 4, 8, 1), 0);
  const std::vector<Reg> expected = {Pg(0, 7), Rd(7, 0), Wr(7, 0, 0x10), Wr(7, 2, 0x88), Pg(7, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
  EXPECT_EQ(board_->IntActive, 1);

  ASSERT_EQ(TAVORDIOOutputBit(board_, 1, 0, 1), 0); // rising: requested
  EXPECT_TRUE(model_->irq_asserted());
  // The request is still pending when the output call returns, and the service gets its turn in
  // settle(). Callback counts are therefore read after it.
  settle();
  EXPECT_EQ(g_calls, 1);
  EXPECT_FALSE(model_->irq_asserted());             // acknowledged
  EXPECT_EQ(model_->page(), 0);                     // the service put the program's page back
  ASSERT_EQ(TAVORDIOOutputBit(board_, 1, 0, 0), 0); // falling: not the chosen edge
  settle();
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(TAVORDIOOutputBit(board_, 1, 0, 1), 0);
  settle();
  EXPECT_EQ(g_calls, 2);

  ASSERT_EQ(TAVORUserInterruptCancel(board_, 4), 0);
  EXPECT_FALSE(brd::direct::tavor_user_int_active());
  EXPECT_EQ(model_->control(DirectBoard::kIntControl), 0);
  EXPECT_EQ(board_->ActiveInts, 0u);
  EXPECT_EQ(board_->IntOperation[2].UserFunc, nullptr);
  // The bit was left at 1, so it must fall first for the second write to be a real rising edge.
  // Without the cancel this pair would raise the count to 3.
  TAVORDIOOutputBit(board_, 1, 0, 0);
  TAVORDIOOutputBit(board_, 1, 0, 1);
  settle();
  EXPECT_EQ(g_calls, 2);
}

TEST_F(PagedUserInt, TavorExternalSourcesHaveTypesOfTheirOwn) {
  // mask is the ActiveInts bit the source takes, and bit is both its enable bit in the control
  // register and the model's source number.
  struct Case {
    uint32_t source;
    uint32_t mask;
    int bit;
  };
  // Source 2 takes ActiveInts bit 10 (0x400) and source 3 bit 11 (0x800), unlike source 4, which
  // uses bit 2.
  static const Case kCases[] = {{2, 0x400, 2}, {3, 0x800, 3}};
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.source);
    g_calls = 0;
    TAVORUSERINT u = tavor_int(c.source, 0);
    ASSERT_EQ(TAVORUserInterruptConfig(board_, &u), 0);
    EXPECT_EQ(board_->ActiveInts, c.mask);
    // 99 is beyond both limits, 21 for BitSelect and 1 for Edge. The call still succeeds because
    // those checks apply to source 4.
    ASSERT_EQ(TAVORUserInterruptRun(board_, c.source, 99, 99), 0); // BitSelect, Edge unused
    EXPECT_EQ(model_->control(DirectBoard::kIntControl), 1u << c.bit);
    model_->pulse_source(c.bit);
    settle();
    EXPECT_EQ(g_calls, 1);
    ASSERT_EQ(TAVORUserInterruptCancel(board_, c.source), 0);
    model_->pulse_source(c.bit); // not enabled any more: no request
    settle();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(board_->ActiveInts, 0u);
  }
}

TEST_F(PagedUserInt, OneTavorUserInterruptAtATime) {
  TAVORUSERINT u = tavor_int(1, 0); // source 1: nothing to start, the flag stays
  ASSERT_EQ(TAVORUserInterruptConfig(board_, &u), 0);
  EXPECT_EQ(board_->ActiveInts, 0u);
  BoardInfo *other = tavor(nullptr, 0x240); // the flag is the process's, not the board's
  TAVORUSERINT v = tavor_int(2, 0);
  expect_error(TAVORUserInterruptConfig(other, &v), 16,
               "Interrupt is already active, concurrent interrupts are not supported!");
  // The cancel names another board and another source than the ones configured, and still releases
  // the flag. Source 1 could not be named here, since a cancel accepts 2 to 4.
  ASSERT_EQ(TAVORUserInterruptCancel(other, 3), 0);
  EXPECT_EQ(TAVORUserInterruptConfig(other, &v), 0);
  ASSERT_EQ(TAVORUserInterruptCancel(other, 2), 0);
}

// Source 0 needs mode 2. The callback is then stored in slot 0 as UserMode 1 and the process-wide
// flag stays clear, so this use does not count as the one allowed user interrupt.
TEST_F(PagedUserInt, TavorSource0CallsBackFromTheAdOperation) {
  TAVORUSERINT u = tavor_int(0, 0);
  expect_error(TAVORUserInterruptConfig(board_, &u), 5,
               "Invalid combination of user interrupt mode and interrupt source");
  u.Mode = 2;
  ASSERT_EQ(TAVORUserInterruptConfig(board_, &u), 0);
  EXPECT_FALSE(brd::direct::tavor_user_int_active());
  EXPECT_EQ(board_->IntOperation[0].UserMode, 1);
  EXPECT_EQ(board_->IntOperation[0].UserFunc, count_call);
  EXPECT_EQ(board_->ActiveInts, 0u); // the A/D acquisition starts it
}

TEST_F(PagedUserInt, TavorChecksInTheirOrder) {
  struct Case {
    TAVORUSERINT u;
    BRDERROR code;
    const char *text;
  };
  // The initialisers are Enable, UserFunc, Mode, Source, BitSelect and Edge. The second row breaks
  // both Mode (3) and Source (9) and expects the Mode message, which fixes the order of those two
  // checks. In the Edge row, 21 is the last legal BitSelect, so the failure can only come from
  // Edge. The last row shows that the combination is checked even with Enable 0.
  const Case kCases[] = {
      {{2, count_call, 0, 2, 0, 0},
       5,
       "Invalid Enable value specified !.The valid values are (0 or 1)"},
      {{1, count_call, 3, 9, 0, 0},
       5,
       "Invalid Mode value specified !.The valid values are (0 -2)"},
      {{1, count_call, 0, 5, 0, 0},
       5,
       "Invalid Source value specified !.The valid values are (0 -4)"},
      {{1, count_call, 0, 4, 22, 0},
       5,
       "Invalid BitSelect value specified !.The valid values are (0 -21)"},
      {{1, count_call, 0, 4, 21, 2},
       5,
       "Invalid Edge value specified !.The valid values are (0 -1)"},
      {{0, count_call, 1, 3, 0, 0},
       5,
       "Invalid combination of user interrupt mode and interrupt source"},
  };
  for (const Case &c : kCases) {
    TAVORUSERINT u = c.u;
    expect_error(TAVORUserInterruptConfig(board_, &u), c.code, c.text);
  }
  expect_error(TAVORUserInterruptConfig(board_, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORUserInterruptRun(board_, 1, 0, 0), 5,
               "Invalid Source value specified !.The valid values are (2 -4)");
  expect_error(TAVORUserInterruptRun(board_, 4, 22, 0), 5,
               "Invalid BitSelect value specified !.The valid values are (0 -21)");
  expect_error(TAVORUserInterruptRun(board_, 4, 0, 2), 5,
               "Invalid Edge value specified !.The valid values are (0 -1)");
  expect_error(TAVORUserInterruptCancel(board_, 5), 5,
               "Invalid Source value specified !.The valid values are (2 -4)");
  expect_error(TAVORUserInterruptCancel(nullptr, 2), 5, "ARGUMENT CANNOT BE NULL!");
}

TEST_F(PagedUserInt, PellarSetArmsAndStopRemoves) {
  DirectBoard *m = nullptr;
  BoardInfo *p = pellar(&m, 0x200);
  // The initialisers are UserFunc, Mode, Source and Enable. Set configures and arms in one call,
  // so PELLAR needs no separate run.
  PELLARUSERINT u{count_call, 0, 0, 1};
  ASSERT_EQ(PELLARUserInterruptSet(p, &u), 0);
  EXPECT_EQ(m->control(DirectBoard::kIntControl), 0x08); // source 0: bit 3
  EXPECT_EQ(p->ActiveInts, 0x400u);
  m->pulse_source(3);
  settle();
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(PELLARUserInterruptStop(p, &u), 0);
  EXPECT_EQ(m->control(DirectBoard::kIntControl), 0);
  EXPECT_EQ(p->ActiveInts, 0u);

  PELLARUSERINT d{count_call, 0, 2, 1}; // sources 1 and 2: type 4 on bit 2
  ASSERT_EQ(PELLARUserInterruptSet(p, &d), 0);
  EXPECT_EQ(m->control(DirectBoard::kIntControl), 0x04);
  EXPECT_EQ(p->ActiveInts, 4u);
  EXPECT_EQ(p->IntOperation[2].InternalClock, 1u);
  d.Enable = 0; // set with Enable 0 removes it
  ASSERT_EQ(PELLARUserInterruptSet(p, &d), 0);
  EXPECT_EQ(p->ActiveInts, 0u);
  EXPECT_EQ(m->control(DirectBoard::kIntControl), 0);
  // The count is still 1 from the source 0 part above, so an unchanged 1 proves that the removed
  // interrupt no longer calls back.
  m->pulse_source(2);
  settle();
  EXPECT_EQ(g_calls, 1);
}

TEST_F(PagedUserInt, PellarModesOtherThan0ChangeOnlyIntActive) {
  DirectBoard *m = nullptr;
  BoardInfo *p = pellar(&m, 0x200);
  m->keep_log(true);
  PELLARUSERINT u{count_call, 1, 0, 1};
  ASSERT_EQ(PELLARUserInterruptSet(p, &u), 0);
  EXPECT_EQ(p->IntActive, 1);
  EXPECT_EQ(p->ActiveInts, 0u);
  // Page 7 is selected and left again with no register access between, so mode 1 arms nothing on
  // the board.
  const std::vector<Reg> expected = {Pg(0, 7), Pg(7, 0)};
  EXPECT_EQ(regs_of(*m), expected);
  u.Mode = 3;
  expect_error(PELLARUserInterruptSet(p, &u), 5,
               "Invalid Mode value specified !.The valid values are (0 -2)");
  // Mode is legal again, so the refusal that follows comes from Source alone.
  u.Mode = 0;
  u.Source = 3;
  expect_error(PELLARUserInterruptStop(p, &u), 5,
               "Invalid Source value specified !.The valid values are (0 -2)");
  expect_error(PELLARUserInterruptSet(p, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
}

TEST_F(PagedUserInt, FreeBoardStopsARunningUserInterrupt) {
  DirectBoard *m = nullptr;
  BoardInfo *p = pellar(&m, 0x200);
  PELLARUSERINT u{count_call, 0, 0, 1};
  ASSERT_EQ(PELLARUserInterruptSet(p, &u), 0);
  // The handle is looked up while the board is still in use. The entry behind p stays readable
  // after the free, which the next checks rely on.
  uint16_t handle = brd::handle_of(p);
  ASSERT_EQ(PELLARFreeBoard(handle), 0);
  EXPECT_EQ(p->InUse, 0);
  EXPECT_EQ(p->DriverContext, nullptr);
  m->pulse_source(3);
  settle();
  EXPECT_EQ(g_calls, 0);
}

} // namespace
} // namespace brdtest
