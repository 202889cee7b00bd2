// flat_init_test.cpp - NAVIMAX and ZANDER initialisation register by register, the PCI
// block before and after, identification failures, LED and ZANDER's configuration.
#include "flat_fixture.h"

#include <string>

namespace brdtest {
namespace {

using sim::FlatDirectBoard;
using sim::FlatModel;

// Checks the initialisation exports of both cards from the caller's block to the finished board
// record. A successful run reads the identification registers in a fixed order and fills in the
// block, the record and, for ZANDER, the info struct. The failure tests follow what remains after
// an error: a handle whose slot is reserved and must still be freed. The last test uses
// initialised cards to check the LED and the timed configuration writes.
class FlatInit : public FlatTest {};

TEST_F(FlatInit, NavimaxReadsTheIdentificationAndWrites239) {
  FlatDirectBoard &model = add_card(FlatModel::Navimax);
  model.keep_log(true);
  BRDINITPARAMS params = block();
  ASSERT_EQ(NAVIMAXInitBoard(&params), 0) << brd::last_error_text();
  // Each pair is read odd register first, and the pair 121 and 120 is read twice. NAVIMAX goes on
  // to read 117 and write 239, which ZANDER does not do.
  const std::vector<Reg> expected = {R(121), R(120), R(121), R(120), R(123), R(122),
                                     R(125), R(124), R(127), R(126), R(117), W(239, 0x80)};
  EXPECT_EQ(regs_of(model), expected);
  EXPECT_EQ(model.control239(), 0x80);

  brd::PciConfig pci = pci_of(params);
  EXPECT_EQ(+pci.VendorId, 0x6D2F); // the defaults went into the caller's block
  EXPECT_EQ(+pci.DeviceId, 0x0900);
  EXPECT_EQ(+pci.IoBase[0], kBase);
  EXPECT_EQ(+pci.Interrupt[0], uint32_t{kIrq});
  BoardInfo *board = BRDGetBoardInfo(pci.Handle);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->InUse, 1);
  EXPECT_EQ(+board->Config.BaseAddress, kBase);
  EXPECT_EQ(+board->Config.IntLevel, kIrq);
  EXPECT_EQ(+board->Config.BoardType, BRDTYPE_NAVIMAX);
  // The value from register 121 becomes the high byte and that from 120 the low byte: 10 * 256 +
  // 0x21 is 0x0A21.
  EXPECT_EQ(+board->Config.FpgaRevision, 10 * 256 + 0x21);
  EXPECT_TRUE(model.faults().empty());
}

TEST_F(FlatInit, ZanderFillsItsInfoInTheOrderRead) {
  FlatDirectBoard &model = add_card(FlatModel::Zander, 7, 0xD100);
  model.keep_log(true);
  BRDINITPARAMS params = block(7);
  ZANDERINFO info{};
  ASSERT_EQ(ZANDERInitBoard(&params, &info), 0) << brd::last_error_text();
  const std::vector<Reg> expected = {R(121), R(120), R(121), R(120), R(123),
                                     R(122), R(125), R(124), R(127), R(126)};
  EXPECT_EQ(regs_of(model), expected);
  const uint32_t want[10] = {0xD100, kIrq, 11, 0x21, 0x32, 0x31, 0x34, 0x33, 0x36, 0x35};
  uint32_t got[10];
  // Copying the struct into an array checks field order as well as content: base address,
  // interrupt level, then the eight register values as read. It relies on the first ten fields
  // being 32 bits wide without gaps.
  std::memcpy(got, &info, sizeof got);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(got[i], want[i]) << "field " << i;
  brd::PciConfig pci = pci_of(params);
  EXPECT_EQ(+pci.VendorId, 0x2E91);
  EXPECT_EQ(+pci.DeviceId, 0x0B00);
}

TEST_F(FlatInit, GivenIdsAreKept) {
  add_card(FlatModel::Navimax);
  BRDINITPARAMS params = block();
  brd::PciConfig pci = pci_of(params);
  pci.VendorId = 0x2E91; // ZANDER's IDs: no such card here
  pci.DeviceId = 0x0B00;
  std::memcpy(&params, &pci, sizeof pci);
  // Nonzero IDs are not replaced by the defaults, so the search looks for the other card and fails
  // with code 2 although a NAVIMAX is present.
  EXPECT_EQ(NAVIMAXInitBoard(&params), 2);
  EXPECT_STREQ(brd::last_error_text(), "BRDLIB driver unable to find PCI card");
  EXPECT_EQ(+pci_of(params).VendorId, 0x2E91);
}

TEST_F(FlatInit, FailuresKeepTheSlotForTheFree) {
  struct Case {
    FlatModel model;
    uint8_t id;
    uint8_t slot; // the block's selector; the card sits in slot 3
    BRDERROR code;
    const char *text;
  };
  // The first two rows give a card the other model's identification value, so the card is found
  // but rejected after reading, with code 1. The last two have the right value but a selector that
  // does not match slot 3, which yields code 14.
  static const Case kCases[] = {
      {FlatModel::Navimax, 11, 3, 1, "Could not perform Read operation to the Board"},
      {FlatModel::Zander, 10, 3, 1,
       "board not present or Could not perform Read operation to the Board"},
      {FlatModel::Navimax, 10, 4, 14, "INVALID BOARD TYPE SPECIFIED"},
      {FlatModel::Zander, 11, 9, 14, "INVALID BOARD TYPE SPECIFIED"},
  };
  uint32_t base = 0xC000;
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.text);
    add_card(c.model, 3, base, c.id);
    // Gives the next case's card a port range of its own.
    base += 0x100;
    BRDINITPARAMS params = block(c.slot);
    ZANDERINFO info{};
    BRDERROR rc =
        c.model == FlatModel::Navimax ? NAVIMAXInitBoard(&params) : ZANDERInitBoard(&params, &info);
    EXPECT_EQ(rc, c.code);
    EXPECT_STREQ(brd::last_error_text(), c.text);
    // Even a failed call stores a handle in the block, and the caller needs it to release the
    // slot.
    uint16_t handle = pci_of(params).Handle;
    BoardInfo *board = brd::board_info(handle);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->InUse, 0);
    EXPECT_EQ(board->Reserved, 1);
    EXPECT_EQ(ZANDERFreeBoard(handle), 0);
    EXPECT_EQ(board->Reserved, 0);
    machine().pci() = sim::PciBus{}; // the next case's card alone
  }
}

TEST_F(FlatInit, NullBlocks) {
  ZANDERINFO info{};
  BRDINITPARAMS params = block();
  EXPECT_EQ(NAVIMAXInitBoard(nullptr), 5);
  EXPECT_EQ(ZANDERInitBoard(nullptr, &info), 5);
  EXPECT_EQ(ZANDERInitBoard(&params, nullptr), 5);
  // The text checked is that of the latest failure, the missing info struct.
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
  EXPECT_EQ(NAVIMAXEMain(), 0);
  EXPECT_EQ(ZANDERMain(), 0);
}

TEST_F(FlatInit, LedAndConfiguration) {
  FlatDirectBoard *nm = nullptr, *zm = nullptr;
  BoardInfo *n = navimax(&nm);
  BoardInfo *z = zander(&zm);
  EXPECT_EQ(NAVIMAXLED(n, 1), 0);
  EXPECT_TRUE(nm->led_lit());
  EXPECT_EQ(ZANDERLED(z, 0), 0);
  EXPECT_FALSE(zm->led_lit());
  EXPECT_EQ(ZANDERLED(z, 2), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID VALUE SPECIFIED : 1 = ON, 0 = OFF ");
  EXPECT_EQ(NAVIMAXLED(nullptr, 1), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");

  EXPECT_EQ(ZANDERConfig(z, 4), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID VALUE SPECIFIED : The valid values are 0-3");
  ASSERT_EQ(ZANDERConfig(z, 2), 0);
  std::vector<FlatDirectBoard::Timed> w = zm->config_writes();
  ASSERT_EQ(w.size(), 4u);
  // Bit 0 acts as a strobe around a steady value: 0xFA sets up the other bits, 0xFB raises bit 0
  // and 0xFA lowers it again. The order matters as much as the values.
  const uint8_t want[] = {0x00, 0xFA, 0xFB, 0xFA};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w[i].value, want[i]);
  EXPECT_GE(w[3].ns - w[2].ns, 2000000u); // bit 0 high for 2 ms
}

} // namespace
} // namespace brdtest
