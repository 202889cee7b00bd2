// init_limits_test.cpp - every module's base-address and interrupt-level limits at both
// ends, with each module's own texts.
#include "boards_fixture.h"

#include <vector>

namespace {

using brdtest::BoardTest;
using brdtest::expect_error;

// The wording differs from module to module, and expect_error() compares the text as well as the
// code, so each table row names the exact string its module reports.
constexpr const char *kBase = "INVALID BASE ADDRESS SPECIFIED";
constexpr const char *kBaseBrief = "INVALID BASE ADDRESS";
constexpr const char *kIrq = "INVALID IRQ LEVEL SPECIFIED";
constexpr const char *kIntLevel = "INVALID INTERRUPT LEVEL SPECIFIED";
constexpr const char *kIntLevelBrief = "INVALID INTERRUPT LEVEL";

// One row gives a board type's accepted ranges and its refusal texts. levels_ok must hold at least
// one level, because the base test calls front() on it; levels_bad may be empty, and then no level
// is expected to be refused.
struct Limits {
  uint8_t type;
  uint16_t base_low, base_high;
  const char *base_text;
  std::vector<uint8_t> levels_ok;  // the first is used for the base checks
  std::vector<uint8_t> levels_bad; // just outside the ends, and the holes
  const char *irq_text;
};

// These lists have to stay above kLimits, which copies them while it is initialised: objects at
// namespace scope in one source file are set up in the order they are defined. kAny holds both
// ends of a byte, for modules that refuse no level here.
const std::vector<uint8_t> kAny = {0, 255};
const std::vector<uint8_t> k2to7 = {2, 7};
const std::vector<uint8_t> kOut2to7 = {1, 8};
const std::vector<uint8_t> k3to15No8No13 = {3, 7, 9, 12, 14, 15};
const std::vector<uint8_t> kOut3to15No8No13 = {2, 8, 13, 16};
// The accepted levels fall into two runs, 3 to 7 and 10 to 15, and the bad list holds the
// neighbours of each run: 2, 8, 9 and 16.
const std::vector<uint8_t> kEnhancedOk = {3, 7, 10, 15};
const std::vector<uint8_t> kEnhancedBad = {2, 8, 9, 16};

// Both base values are inclusive. For the KORMAN, 0x100 and 0x380 pass while 0x0FF and 0x381 are
// refused; where the two are equal, as with 0x280, that single address is the whole range. A range
// of 0x0000 to 0xFFFF leaves no address to refuse.
const Limits kLimits[] = {
    {BRD_VORIN, 0x200, 0x3C0, kBaseBrief, k2to7, kOut2to7, kIrq},
    {BRD_NEDRA, 0x240, 0x3C0, kBaseBrief, kAny, {}, kIrq},
    {BRD_KORVA, 0x220, 0x3E0, kBase, k2to7, kOut2to7, kIrq},
    {BRD_MERLO, 0x240, 0x3C0, kBase, k2to7, kOut2to7, kIntLevel},
    {BRD_HASKO, 0x240, 0x3C0, kBase, k2to7, kOut2to7, kIrq},
    {BRD_LUVEN, 0x240, 0x3C0, kBaseBrief, kAny, {}, kIrq},
    {BRD_VORINTA, 0x100, 0x3C0, kBase, kAny, {}, kIrq},
    {BRD_KORMAN, 0x100, 0x380, kBase, {3, 7, 10, 12}, {2, 8, 9, 13}, kIrq},
    {BRD_WISPDIO, 0x100, 0x3C0, kBase, {2, 7, 10, 15}, {1, 8, 9, 16}, kIntLevel},
    {BRD_VORINSE, 0x220, 0x3E0, kBase, kAny, {}, kIrq},
    {BRD_KORVAB, 0x220, 0x3E0, kBase, k2to7, kOut2to7, kIrq},
    {BRD_KORVELB, 0x220, 0x400, kBase, k3to15No8No13, kOut3to15No8No13, kIrq},
    {BRD_TORNEL, 0x240, 0x3C0, kBaseBrief, kAny, {}, kIrq},
    {BRD_WISPA, 0x100, 0x3D0, kBase, kAny, {}, kIrq},
    {BRD_ZELD, 0x10, 0x400, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {BRD_MIRADA, 0x10, 0x400, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {BRD_MIRADAII, 0x280, 0x280, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {BRD_MIRADAIII, 0x280, 0x280, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {40, 0x0000, 0xFFFF, kBase, kAny, {}, kIrq}, // registers at fixed ports only
    {BRD_JANTOR, 0x10, 0x900, kBase, {4, 7}, {3, 8}, kIrq},
    {BRD_HALBEN, 0x100, 0x3C0, kBase, kAny, {}, kIrq},
    {BRD_KORSIL, 0x001, 0x7E0, "INVALID BASE ADDRESS SPECIFIED (VALID 0x1C0-0x7FC)", k3to15No8No13,
     kOut3to15No8No13, kIrq},
    {BRD_FENDADIO, 0x220, 0x3E0, kBase, kAny, {}, kIrq},
    {BRD_SELWIN, 0x200, 0x3C0, kBase, kAny, {}, kIrq},
    {BRD_KORMANE, 0x100, 0x380, kBase, kEnhancedOk, kEnhancedBad, kIrq},
    {BRD_VANTIS, 0x10, 0x400, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {BRD_RUFEL, 0x140, 0x380, kBase, {5, 6}, {4, 7}, kIrq},
    {BRD_KORMANI, 0x100, 0x380, kBase, kEnhancedOk, kEnhancedBad, kIrq},
    {BRD_QUILLA, 0x80, 0x400, kBaseBrief, {3, 11}, {2, 12}, kIntLevelBrief},
    {BRD_ARGOLA, 0x100, 0x380, kBase, kEnhancedOk, kEnhancedBad, kIrq},
    {BRD_NEDRAHEX, 0x240, 0x3C0, kBaseBrief, kAny, {}, kIrq},
    {BRD_TEST, 0x0000, 0xFFFF, kBase, k3to15No8No13, kOut3to15No8No13, kIrq},
    // The boards with two or three levels in bytes 57.. check those; unset levels here.
    {BRD_ROTHA, 0x220, 0x3E0, kBase, {5}, {}, kIrq},
    {BRD_NAVILAB, 0x40, 0x3C0, kBase, {5}, {}, kIrq},
    {BRD_NAVILA, 0x40, 0x3C0, kBase, {5}, {}, kIrq},
    {BRD_NAVIRO, 0x40, 0x3C0, kBase, {5}, {}, kIrq},
    {BRD_FENDA, 0x220, 0x3E0, kBase, {5}, {}, kIrq},
};

// Feeds table rows to init() and sorts the results by error 5, the code of a failed limit check.
// No board model is added, so an accepted row may still fail later with another code, and that
// counts as accepted.
class InitLimits : public BoardTest {
protected:
  // Passing the checks leads on to registration and detection, never to error 5.
  void expect_accepted(uint8_t type, uint16_t base, uint8_t irq) {
    // The casts to int make the messages show numbers, since a uint8_t would be streamed as a
    // character.
    EXPECT_NE(init(type, base, irq), 5) << "type " << int(type) << " base " << base << " irq "
                                        << int(irq) << ": " << brd::last_error_text();
    // Whatever the init took is given back, so one row cannot affect the next.
    free_all();
  }
};

TEST_F(InitLimits, BaseAddressAtBothEnds) {
  for (const Limits &m : kLimits) {
    SCOPED_TRACE(testing::Message() << "type " << int(m.type));
    // A level known to be good, so that an error 5 can only come from the base address.
    uint8_t irq = m.levels_ok.front();
    expect_accepted(m.type, m.base_low, irq);
    expect_accepted(m.type, m.base_high, irq);
    // The guards skip the ends of the 16-bit address space: 0 - 1 and 0xFFFF + 1 would wrap round
    // to the other end, which such a row accepts.
    if (m.base_low > 0) expect_error(init(m.type, m.base_low - 1, irq), 5, m.base_text);
    if (m.base_high < 0xFFFF) expect_error(init(m.type, m.base_high + 1, irq), 5, m.base_text);
  }
}

// The base stays at the row's accepted low end, so an error 5 here comes from the level alone.
TEST_F(InitLimits, InterruptLevelAtBothEnds) {
  for (const Limits &m : kLimits) {
    SCOPED_TRACE(testing::Message() << "type " << int(m.type));
    for (uint8_t irq : m.levels_ok)
      expect_accepted(m.type, m.base_low, irq);
    for (uint8_t irq : m.levels_bad)
      expect_error(init(m.type, m.base_low, irq), 5, m.irq_text);
  }
}

// Each call breaks one limit and keeps the other: 0x384 is above 0x380 with a good level, and
// level 13 comes with a good base. The two MIRADAIII calls do the same, with 0x300 instead of
// 0x280 and level 12 above 11.
TEST_F(InitLimits, RefusedInitTakesNoSlot) {
  expect_error(init(BRD_KORMAN, 0x384, 5), 5, kBase);
  expect_error(init(BRD_KORMAN, 0x300, 13), 5, kIrq);
  expect_error(init(BRD_MIRADAIII, 0x300, 5), 5, kBaseBrief);
  expect_error(init(BRD_MIRADAIII, 0x280, 12), 5, kIntLevelBrief);
  for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
    EXPECT_EQ(brd::board_info(h)->Reserved, 0);
  // Slot 0 is still the first to be handed out, so none of the four refused calls kept it.
  EXPECT_EQ(brd::allocate_slot(), 0);
}

// int_level is the general level in the parameter block, and levels are the separate bytes that
// follow. At least two are needed, because the trace message prints levels[0] and levels[1].
struct Levels {
  uint8_t type;
  uint8_t int_level;
  std::vector<uint8_t> levels; // bytes 57, 58 (, 59)
  bool accepted;
};

// A zero beside a real level passes: the ROTHA takes {0, 5} although int_level is 9. Only when
// both are zero does int_level count, so 7 passes and 8 does not. The FENDA row of three zeros
// passes even with int_level 9, and {0, 0, 8} shows that its third byte is checked. The NAVIRO
// accepts 200, so that level has no such limit.
const Levels kLevels[] = {
    {BRD_ROTHA, 9, {0, 5}, true},     {BRD_ROTHA, 9, {2, 7}, true},
    {BRD_ROTHA, 9, {1, 5}, false},    {BRD_ROTHA, 9, {5, 8}, false},
    {BRD_ROTHA, 7, {0, 0}, true},     {BRD_ROTHA, 8, {0, 0}, false}, // both take IntLevel
    {BRD_NAVILAB, 1, {3, 15}, true},  {BRD_NAVILAB, 1, {0, 3}, true},
    {BRD_NAVILAB, 1, {2, 3}, false},  {BRD_NAVILAB, 1, {3, 16}, false},
    {BRD_NAVILAB, 2, {0, 0}, false},  {BRD_NAVILA, 1, {15, 0}, true},
    {BRD_NAVILA, 1, {16, 3}, false},  {BRD_NAVIRO, 0, {200, 1}, true},
    {BRD_FENDA, 9, {2, 7, 0}, true},  {BRD_FENDA, 9, {0, 0, 0}, true},
    {BRD_FENDA, 9, {0, 0, 8}, false}, {BRD_FENDA, 9, {1, 2, 3}, false},
};

// Base 0x300 lies within the limits of all four board types in kLevels, which leaves the levels as
// the only cause of an error 5.
TEST_F(InitLimits, BoardsWithSeveralLevelsCheckEachOfThem) {
  for (const Levels &c : kLevels) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " level " << int(c.levels[0])
                                    << "," << int(c.levels[1]));
    BRDINITPARAMS params = block(0x300, c.int_level);
    // Copied after block() has filled the record, starting at index 1, which is byte 57; a row
    // with two levels leaves byte 59 as block() set it.
    std::copy(c.levels.begin(), c.levels.end(), &params.Settings56[1]);
    BRDERROR rc = init(c.type, params);
    if (c.accepted)
      EXPECT_NE(rc, 5) << brd::last_error_text();
    else
      expect_error(rc, 5, kIrq);
    free_all();
  }
}

TEST_F(InitLimits, FifoFamilyForcesTheCounterClockOnceTheChecksPass) {
  for (uint8_t type : {BRD_KORMAN, BRD_KORMANE, BRD_RUFEL, BRD_KORMANI, BRD_ARGOLA}) {
    // 0x140 with level 5 suits all five types: the RUFEL's range starts at 0x140, and it takes
    // only levels 5 and 6.
    BRDINITPARAMS params = block(0x140, 5);
    params.ClockFrequency = 1234;
    init(type, params);
    // The driver writes the clock into the caller's own block. The unary plus makes a copy,
    // because EXPECT_EQ binds its arguments by reference and a packed field cannot be bound that
    // way.
    EXPECT_EQ(+params.ClockFrequency, 10000000u) << int(type);
    free_all();
    // Level 9 is refused by every type in the list, so the caller's 1234 must survive: the clock
    // may not be written before the checks have passed.
    BRDINITPARAMS refused = block(0x300, 9);
    refused.ClockFrequency = 1234;
    init(type, refused);
    EXPECT_EQ(+refused.ClockFrequency, 1234u) << int(type);
  }
}

} // namespace
