// variants_test.cpp - what individual modules' initialisations leave in the board
// record: the KORVA that turns out to be a KORVAB, the KORVELB's range table, shared
// interrupt levels, the single-board computers' pauses.
#include "hw/board_state.h"
#include "boards/korva.h"
#include "boards/korvelb.h"
#include "boards_fixture.h"

namespace {

using brdtest::BoardTest;

class Variants : public BoardTest {};

TEST_F(Variants, KorvaAnswering0x33AtOffset10BecomesAKorvab) {
  add_register_file(0x300, 16); // every register reads back what was written
  BRDINITPARAMS params = block(0x300, 5);
  // A value other than the expected 10000000, so the later check proves that initialisation
  // overwrites the caller's frequency instead of keeping it.
  params.ClockFrequency = 1000;
  ASSERT_EQ(init(BRD_KORVA, params), 0) << brd::last_error_text();
  BoardInfo *board = brd::board_info(params.Handle);
  EXPECT_EQ(board->Config.BoardType, BRD_KORVAB);
  EXPECT_EQ(+board->Config.ClockFrequency, 10000000u);
  // From now on the KORVAB's router serves it, its release too.
  ASSERT_EQ(command(params.Handle, BRDCMD_FREEBOARD), 0);
  // The record is a registry slot, not an object freed with the board, so the pointer can still be
  // read after the release.
  EXPECT_EQ(board->InUse, 0);
}

TEST_F(Variants, PlainKorvaKeepsItsTypeAndRemembersTheSettleBit) {
  // 0xEF is the complement of 0x10: the first value sets bit 4 alone, the second every other bit,
  // so only that bit can account for settle_wait being 1 and then 0.
  for (uint8_t status : {0x10, 0xEF}) {
    sim::RegisterFile &file = add_register_file(0x300, 16);
    // Offset 10 has to answer 0 here; a plain read-back register would let the board pass for a
    // KORVAB, as in the test above.
    file.script(10, {0});
    file.set(11, status);
    BRDINITPARAMS params = block(0x300, 7);
    ASSERT_EQ(init(BRD_KORVA, params), 0) << brd::last_error_text();
    BoardInfo *board = brd::board_info(params.Handle);
    EXPECT_EQ(board->Config.BoardType, BRD_KORVA);
    EXPECT_EQ(+board->Config.ClockFrequency, 0u);
    ASSERT_NE(brd::board_state<brd::korva::State>(board), nullptr);
    EXPECT_EQ(brd::board_state<brd::korva::State>(board)->settle_wait, status == 0x10 ? 1 : 0);
    free_all();
  }
}

TEST_F(Variants, KorvelbRangeTableFollowsTheFpgaRevision) {
  struct {
    uint8_t revision;
    uint16_t codes; // configuration codes accepted: 0-3 and 8-15, or 0-2 and 8-14
    uint8_t flag;
  } const cases[] = {{38, 0x7F07, 0}, {39, 0xFF0F, 1}, {0xFF, 0xFF0F, 1}};
  // Revisions 38 and 39 sit on either side of the switch. Bit n of the mask stands for code n:
  // 0x7F07 gives 0-2 and 8-14, 0xFF0F gives 0-3 and 8-15.
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.revision));
    sim::RegisterFile &file = add_register_file(0x300, 16);
    file.set(15, c.revision);
    BRDINITPARAMS params = block(0x300, 5);
    ASSERT_EQ(init(BRD_KORVELB, params), 0) << brd::last_error_text();
    BoardInfo *board = brd::board_info(params.Handle);
    ASSERT_NE(board->RangeTable, nullptr);
    EXPECT_EQ(static_cast<const brd::korvelb::AdRangeTable *>(board->RangeTable)->codes, c.codes);
    ASSERT_NE(brd::board_state<brd::korvelb::State>(board), nullptr);
    EXPECT_EQ(brd::board_state<brd::korvelb::State>(board)->newer_ranges, c.flag);
    // This reads the caller's block, not the board's Config: initialisation also writes the
    // frequency back to its argument.
    EXPECT_EQ(+params.ClockFrequency, 10000000u);
    free_all();
  }
}

TEST_F(Variants, TwoUnsetLevelsBothTakeTheBoardsLevel) {
  BRDINITPARAMS params = block(0x300, 7);
  ASSERT_EQ(init(BRD_ROTHA, params), 0) << brd::last_error_text();
  BoardInfo *board = brd::board_info(params.Handle);
  EXPECT_EQ(board->Config.Settings56[1], 7); // block byte 57
  EXPECT_EQ(board->Config.Settings56[2], 7); // block byte 58
}

TEST_F(Variants, SingleBoardComputersPauseAfterEachStrobe) {
  for (uint8_t type : {BRD_ZELD, BRD_VANTIS, BRD_QUILLA}) {
    add_register_file(0x300, 16);
    uint32_t before = machine().clock().read_ms();
    ASSERT_EQ(init(type, 0x300, 5), 0) << brd::last_error_text();
    EXPECT_GE(machine().clock().read_ms() - before, 20u) << int(type);
    free_all();
  }
  // MIRADAII pauses too; MIRADA and MIRADAIII do not.
  add_register_file(0x280, 16);
  const struct {
    uint8_t type;
    // The 2 ms ceiling leaves room for small clock steps but rules out a 20 ms pause.
    uint32_t min_ms, max_ms;
  } members[] = {{BRD_MIRADAII, 20, 100}, {BRD_MIRADAIII, 0, 2}, {BRD_MIRADA, 0, 2}};
  for (const auto &m : members) {
    uint32_t before = machine().clock().read_ms();
    ASSERT_EQ(init(m.type, 0x280, 5), 0) << brd::last_error_text();
    // Unsigned subtraction stays right if the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    uint32_t took = machine().clock().read_ms() - before;
    EXPECT_GE(took, m.min_ms) << int(m.type);
    EXPECT_LE(took, m.max_ms) << int(m.type);
    free_all();
  }
}

TEST_F(Variants, InitialisationStartsFromAClearRecord) {
  BoardInfo *slot = brd::board_info(0);
  // Leftovers are planted in three separate parts of the record, all non-zero so that a surviving
  // one shows.
  slot->DioShadow[2] = 0x55;
  slot->PacerRate = 12.5f;
  slot->IntOperation[4].UserMode = 2;
  BRDINITPARAMS params = block(0x300, 5);
  ASSERT_EQ(init(BRD_VORIN, params), 0) << brd::last_error_text();
  // The checks below mean something only if the board landed in the slot dirtied above, hence the
  // ASSERT.
  ASSERT_EQ(+params.Handle, 0);
  EXPECT_EQ(slot->DioShadow[2], 0);
  EXPECT_EQ(slot->PacerRate, 0.0f);
  EXPECT_EQ(slot->IntOperation[4].UserMode, 0);
  // The new settings must survive, so the clearing has to come before the record is filled in.
  EXPECT_EQ(+slot->Config.BaseAddress, 0x300);
  EXPECT_EQ(slot->Config.BoardType, BRD_VORIN);
  EXPECT_EQ(+slot->Config.Handle, 0);
}

} // namespace
