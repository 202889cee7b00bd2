// paged_init_test.cpp - initialisation and release of TAVOR and PELLAR, register by
// register against the model, and the model-wide presence flags.
#include "direct/direct_board.h"
#include "direct_fixture.h"

#include <cstring>

namespace brdtest {
namespace {

using sim::DirectBoard;
using sim::DirectModel;

class PagedInit : public DirectTest {};

TEST_F(PagedInit, TavorStepsReadIdentityWriteRegister3AndEndOnPage0) {
  DirectBoard &m = add_board(tavor_config());
  // The log is on before the initialisation, since that is the sequence under test.
  m.keep_log(true);
  BRDINITPARAMS params = block();
  TAVORINFO info{};
  info.Reserved0 = 0x11111111; // the three leading fields stay as the caller set them
  info.Reserved2 = 0x33333333;
  ASSERT_EQ(TAVORInitBoard(&params, &info), 0) << brd::last_error_text();
  // The unary plus hands EXPECT_EQ a temporary value instead of a reference to the field of the
  // structure.
  EXPECT_EQ(+params.Handle, 0);

  // Page 7 supplies the identity and takes the 0 in register 3. Page 15 then tells which
  // converters are fitted, and only after that is page 1 selected for the D/A.
  std::vector<Reg> expected = {
      Pg(0, 7),  Rd(7, 12), Rd(7, 11), Rd(7, 13), Rd(7, 9), Rd(7, 8), Rd(7, 10),
      Wr(7, 3, 0), Pg(7, 15), Rd(15, 0), Rd(15, 2), Pg(15, 1)};
  for (const Reg &r : tavor_startup()) // the D/A is fitted: its start-up on page 1
    expected.push_back(r);
  expected.push_back(Pg(1, 0));
  // The reads of register 7 on page 1 are the D/A's busy polls, whose number may vary, so they are
  // removed before comparing.
  EXPECT_EQ(without(regs_of(m), Rd(1, 7)), expected);

  EXPECT_EQ(+info.Reserved0, 0x11111111u);
  EXPECT_EQ(+info.Reserved2, 0x33333333u);
  EXPECT_EQ(+info.BoardId, DirectBoard::kTavorId);
  EXPECT_EQ(+info.FpgaVersion, DirectBoard::kFpga);
  EXPECT_EQ(+info.IdReg13, DirectBoard::kId13Value);
  EXPECT_EQ(+info.IdReg9, DirectBoard::kId9Value);
  EXPECT_EQ(+info.IdReg8, DirectBoard::kId8Value);
  EXPECT_EQ(+info.IdReg10, DirectBoard::kId10Value);
  EXPECT_EQ(+info.ADPresent, DirectBoard::kAdFittedValue); // as read
  EXPECT_EQ(+info.DAPresent, DirectBoard::kDaFittedValue);

  BoardInfo *board = BRDGetBoardInfo(params.Handle);
  EXPECT_EQ(board->InUse, 1);
  EXPECT_EQ(board->Reserved, 1); // both while in use
  // The identification forms the high byte and the FPGA version the low byte.
  EXPECT_EQ(+board->Config.FpgaRevision, DirectBoard::kTavorId * 256 + DirectBoard::kFpga);
  EXPECT_EQ(+board->Config.BoardType, BRDTYPE_TAVOR);
  EXPECT_NE(board->DriverContext, nullptr);
}

TEST_F(PagedInit, PellarChecksTheIdentificationAndWritesTheLevelCode) {
  struct Case {
    uint8_t level;
    uint8_t code;
  };
  // The code written to register 2 does not follow the order of the levels: 7 gives 0, 5 gives 1,
  // 9 gives 2 and 15 gives 3.
  static const Case kCases[] = {{7, 0}, {5, 1}, {9, 2}, {15, 3}};
  // The boards of all four rounds exist at the same time, so each needs a base address of its own.
  static const uint16_t kBases[] = {0x200, 0x240, 0x280, 0x300};
  for (int i = 0; i < 4; ++i) {
    const Case &c = kCases[i];
    uint16_t base = kBases[i];
    SCOPED_TRACE(int(c.level));
    DirectBoard &m = add_board(config(DirectModel::Pellar), base, c.level);
    m.keep_log(true);
    BRDINITPARAMS params = block(base, c.level);
    params.BoardType = BRD_PELLAR;
    PELLARINFO info{};
    // Filled with a pattern first, so that the zeros checked below must come from the call itself.
    info.Zero5 = info.Zero9 = 0xAAAAAAAA;
    ASSERT_EQ(PELLARInitBoard(&params, &info), 0) << brd::last_error_text();
    // Register 12 is read twice, first to check the identification and then again with the other
    // identity registers. No D/A start-up follows, and the last page change goes from 15 straight
    // to 0.
    const std::vector<Reg> expected = {Pg(0, 7),  Rd(7, 12), Rd(7, 12), Rd(7, 11),        Rd(7, 13),
                                       Rd(7, 9),  Rd(7, 8),  Rd(7, 10), Wr(7, 2, c.code), Pg(7, 15),
                                       Rd(15, 0), Rd(15, 2), Pg(15, 0)};
    EXPECT_EQ(regs_of(m), expected);
    EXPECT_EQ(+info.BoardId, 0xD0u);
    EXPECT_EQ(+info.Zero5, 0u);
    EXPECT_EQ(+info.Zero9, 0u);
    EXPECT_EQ(+info.IdReg10, DirectBoard::kId10Value);
    EXPECT_EQ(+info.ADPresent, 1u); // 0x10 >> 4
    EXPECT_EQ(+info.DAPresent, 1u); // 0x08 >> 3
  }
}

TEST_F(PagedInit, PellarWithAnotherIdentificationKeepsItsSlotUntilFreed) {
  // The board answers with 0xC0 where PELLAR expects 0xD0.
  DirectBoard &m = add_board(config(DirectModel::Pellar, true, true, 0xC0));
  m.keep_log(true);
  BRDINITPARAMS params = block();
  params.BoardType = BRD_PELLAR;
  PELLARINFO info{};
  expect_error(PELLARInitBoard(&params, &info), 1, "Could not perform Read operation to the Board");
  // The initialisation stops right after the first identification read, without going back to page
  // 0.
  const std::vector<Reg> expected = {Pg(0, 7), Rd(7, 12)};
  EXPECT_EQ(regs_of(m), expected);
  // The handle was already handed out, so the caller can and must release the slot with
  // PELLARFreeBoard despite the failure.
  BoardInfo *board = BRDGetBoardInfo(params.Handle);
  EXPECT_EQ(board->InUse, 0);
  EXPECT_EQ(board->Reserved, 1);
  EXPECT_NE(board->DriverContext, nullptr); // registered

  EXPECT_EQ(PELLARFreeBoard(params.Handle), 0);
  EXPECT_EQ(board->Reserved, 0);
  EXPECT_EQ(board->DriverContext, nullptr);
  // Getting the same handle from the allocator proves that the slot was really given back.
  EXPECT_EQ(brd::allocate_slot(), +params.Handle); // free again
}

TEST_F(PagedInit, TavorWithoutConvertersFailsOnPage0AndStaysInUse) {
  DirectBoard &m = add_board(tavor_config(false, false));
  BRDINITPARAMS params = block();
  TAVORINFO info{};
  expect_error(TAVORInitBoard(&params, &info), 3,
               "The DAQ circuit is not present in this Tavor board");
  EXPECT_EQ(m.page(), 0);
  // The missing converters are noticed late, when the board already counts as in use, so error 3
  // still obliges the caller to free it.
  EXPECT_EQ(BRDGetBoardInfo(params.Handle)->InUse, 1);
  EXPECT_EQ(TAVORFreeBoard(params.Handle), 0);
  EXPECT_EQ(BRDGetBoardInfo(params.Handle)->InUse, 0);
}

TEST_F(PagedInit, RefusedBlocksTakeNoSlot) {
  struct Case {
    uint16_t base;
    uint8_t level;
    bool pellar;
    const char *text;
  };
  static const Case kCases[] = {
      {0x220, 5, false, "INVALID BASE ADDRESS : Valid address are 0x200,0x240,0x280 and 0x300"},
      {0x220, 5, true, "INVALID BASE ADDRESS"},
      {0x300, 10, false, "Invalid Interrupt number specified. The valid values are 5,7,9 and 15 "},
      {0x240, 0, true, "Invalid Interrupt number specified. The valid values are 5,7,9 and 15 "},
  };
  for (const Case &c : kCases) {
    BRDINITPARAMS params = block(c.base, c.level);
    // The marker shows that a refused block leaves the caller's handle unwritten, and slot 0 is
    // checked to be still unreserved.
    params.Handle = 0x1234;
    TAVORINFO tinfo{};
    PELLARINFO pinfo{};
    BRDERROR rc = c.pellar ? PELLARInitBoard(&params, &pinfo) : TAVORInitBoard(&params, &tinfo);
    expect_error(rc, 5, c.text);
    EXPECT_EQ(+params.Handle, 0x1234);
    EXPECT_EQ(BRDGetBoardInfo(0)->Reserved, 0);
  }
  BRDINITPARAMS params = block();
  expect_error(TAVORInitBoard(nullptr, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORInitBoard(&params, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
}

TEST_F(PagedInit, AllSlotsTakenIsRefusedWithItsText) {
  // The slots are taken directly from the allocator, so the limit is reached without adding any
  // boards.
  for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
    brd::allocate_slot();
  BRDINITPARAMS params = block();
  TAVORINFO info{};
  expect_error(TAVORInitBoard(&params, &info), 15, "MAXIMUM NUMBER OF BOARDS REACHED");
  // The slots are released by hand because no board was initialised that could be freed through
  // its export.
  for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
    brd::release_slot(brd::board_info(h));
}

TEST_F(PagedInit, RefusedRegistrationKeepsTheSlotReservedUntilFreed) {
  add_board(tavor_config());
  // The platform refuses the card, so the failure comes after the slot is reserved but before the
  // board is in use.
  platform().faults().card_refused = true;
  BRDINITPARAMS params = block();
  TAVORINFO info{};
  expect_error(TAVORInitBoard(&params, &info), 19, "WINDRIVER BOARD INITIALIZATION FAILURE");
  BoardInfo *board = BRDGetBoardInfo(params.Handle);
  EXPECT_EQ(board->Reserved, 1);
  EXPECT_EQ(board->InUse, 0);
  // The fault is withdrawn before the slot is freed, so that the next initialisation gets as far
  // as the check of the board type.
  platform().faults().card_refused = false;
  EXPECT_EQ(TAVORFreeBoard(params.Handle), 0);
  EXPECT_EQ(board->Reserved, 0);

  // The board registers under the caller's type: one that registers nothing is refused.
  params = block();
  params.BoardType = 5;
  expect_error(TAVORInitBoard(&params, &info), 14, "INVALID BOARD TYPE SPECIFIED");
  EXPECT_EQ(BRDGetBoardInfo(params.Handle)->Reserved, 1);
  EXPECT_EQ(TAVORFreeBoard(params.Handle), 0);
}

TEST_F(PagedInit, FreeBoardAboveTheSlotsIsRefused) {
  // 16 is just past the last handle, and 0xFFFF is the largest value that a 16-bit handle can
  // have.
  expect_error(TAVORFreeBoard(16), 14, "INVALID BOARD TYPE SPECIFIED");
  expect_error(PELLARFreeBoard(0xFFFF), 14, "INVALID BOARD TYPE SPECIFIED");
}

// The flags follow the model's latest initialisation, whichever board it was.
TEST_F(PagedInit, PresenceFlagsAreSharedByTheBoardsOfOneModel) {
  tavor(nullptr, 0x200, tavor_config(true, true));
  EXPECT_EQ(brd::direct::require_ad(brd::direct::kTavor, "no A/D"), 0);
  tavor(nullptr, 0x240, tavor_config(false, true));
  // The board at 0x200 does have an A/D, but the one at 0x240 was initialised later without it,
  // and the flag is kept per model, not per board.
  expect_error(brd::direct::require_ad(brd::direct::kTavor, "no A/D"), 3, "no A/D");
  EXPECT_EQ(brd::direct::require_da(brd::direct::kTavor, "no D/A"), 0);

  pellar(nullptr, 0x280, tavor_config(true, false)); // PELLAR has flags of its own
  EXPECT_EQ(brd::direct::require_ad(brd::direct::kPellar, "no A/D"), 0);
  expect_error(brd::direct::require_da(brd::direct::kPellar, "no D/A"), 3, "no D/A");
  // The PELLAR board with its A/D did not bring the TAVOR flag back.
  expect_error(brd::direct::require_ad(brd::direct::kTavor, "no A/D"), 3, "no A/D");
}

TEST_F(PagedInit, SetPageAndLed) {
  DirectBoard *m = nullptr;
  BoardInfo *board = tavor(&m);
  // 16 is the highest page accepted. It stays selected on purpose, as the LED sequence below
  // starts from it.
  EXPECT_EQ(TAVORSetPage(board, 16), 0);
  EXPECT_EQ(m->page(), 16);
  brd::set_error(9, "before");
  // A page above 16 returns 5 without recording an error, so a caller cannot rely on the last
  // error text here.
  EXPECT_EQ(PELLARSetPage(board, 17), 5);
  EXPECT_STREQ(brd::last_error_text(), "before"); // nothing recorded
  EXPECT_EQ(m->page(), 16);

  // A null board is refused (a page above 16 first, and without a text).
  EXPECT_EQ(TAVORSetPage(nullptr, 17), 5);
  EXPECT_STREQ(brd::last_error_text(), "before");
  expect_error(TAVORSetPage(nullptr, 3), 5, "ARGUMENT CANNOT BE NULL!");

  m->keep_log(true);
  EXPECT_EQ(TAVORLED(board, 1), 0);
  EXPECT_TRUE(m->led_lit());
  EXPECT_EQ(TAVORLED(board, 0), 0);
  EXPECT_FALSE(m->led_lit());
  // The LED bit is inverted: 0 in register 4 lights it and 1 turns it off. The call ends on page 0
  // and does not return to page 16, where it began.
  const std::vector<Reg> expected = {Pg(16, 7), Wr(7, 4, 0), Pg(7, 0),
                                     Pg(0, 7),  Wr(7, 4, 1), Pg(7, 0)};
  EXPECT_EQ(regs_of(*m), expected);
  expect_error(PELLARLED(board, 2), 5, "Valid values are Enable=0 or Enable=1");
  expect_error(TAVORLED(nullptr, 1), 5, "ARGUMENT CANNOT BE NULL!");
}

} // namespace
} // namespace brdtest
