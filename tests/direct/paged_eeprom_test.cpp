// paged_eeprom_test.cpp - EEPROM, reference voltages and trim DACs of TAVOR and PELLAR,
// register by register against the model.
#include "direct_fixture.h"

#include <cmath>

namespace brdtest {
namespace {

using sim::DirectBoard;

class PagedEeprom : public DirectTest {
protected:
  // The log is switched on after tavor(), so it starts without the accesses of the initialisation.
  // The board is a TAVOR, and the tests call PELLAR exports on it too.
  void SetUp() override {
    DirectTest::SetUp();
    board_ = tavor(&model_);
    model_->keep_log(true);
  }
  BoardInfo *board_ = nullptr;
  DirectBoard *model_ = nullptr;
};

TEST_F(PagedEeprom, WritesCarryTheUnlockOfTheirBlock) {
  struct Case {
    bool extended;
    uint32_t address;
    uint32_t unlock_reg;
    uint8_t first, second; // the unlock bytes of the board firmware
  };
  // Addresses 128 to 255 are unlocked through register 9 with 0x3C, 0xC3, and those below and
  // above through register 8 with 0xA5, 0x5A. The rows include 128 and 511 as edges.
  static const Case kCases[] = {
      {false, 100, 8, 0xA5, 0x5A}, {false, 300, 8, 0xA5, 0x5A}, {true, 5, 8, 0xA5, 0x5A},
      {true, 200, 9, 0x3C, 0xC3},  {true, 128, 9, 0x3C, 0xC3},  {true, 511, 8, 0xA5, 0x5A},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.address);
    model_->clear_log();
    // The plain write refuses 128 to 255, so the rows in that block have to use the extended
    // write.
    BRDERROR rc = c.extended ? TAVOREEPROMWriteX(board_, c.address, 0x5A)
                             : PELLAREEPROMWrite(board_, static_cast<int32_t>(c.address), 0x5A);
    ASSERT_EQ(rc, 0) << brd::last_error_text();
    // The order matters: wait until idle, both unlock bytes, address, data, then 0x80 in register
    // 6 to start, and a second wait before the page is restored. Address 300 is 0x12C, so register
    // 0 gets 0x2C and register 1 gets 1.
    const std::vector<Reg> expected = {Pg(0, 5),
                                       Rd(5, 7),
                                       Wr(5, c.unlock_reg, c.first),
                                       Wr(5, c.unlock_reg, c.second),
                                       Wr(5, 0, c.address & 0xFF),
                                       Wr(5, 1, c.address >> 8),
                                       Wr(5, 4, 0x5A),
                                       Wr(5, 6, 0x80),
                                       Rd(5, 7),
                                       Pg(5, 0)};
    // How often the busy register is polled is of no interest, so the expected list has one read
    // of register 7 for each wait.
    EXPECT_EQ(polls_once(regs_of(*model_)), expected);
    EXPECT_EQ(model_->eeprom(static_cast<int>(c.address)), 0x5A);
    EXPECT_TRUE(model_->faults().empty());
  }
}

TEST_F(PagedEeprom, ReadSelectsTheAddressAndReadsRegister4) {
  model_->set_eeprom(0x1F3, 0xC7);
  uint32_t data = 0;
  ASSERT_EQ(TAVOREEPROMRead(board_, 0x1F3, &data), 0);
  EXPECT_EQ(data, 0xC7u);
  // A read needs no unlock. Address 0x1F3 is split into 0xF3 and 1, the start command is 0xC0
  // instead of 0x80, and the data is fetched only after the second wait.
  const std::vector<Reg> expected = {Pg(0, 5),       Rd(5, 7), Wr(5, 0, 0xF3), Wr(5, 1, 1),
                                     Wr(5, 6, 0xC0), Rd(5, 7), Rd(5, 4),       Pg(5, 0)};
  EXPECT_EQ(polls_once(regs_of(*model_)), expected);
}

TEST_F(PagedEeprom, RefusedArgumentsTouchNoRegister) {
  struct Case {
    int op; // 0 read, 1 write, 2 extended write
    // A signed 64-bit address lets one table hold both -1 for the signed plain write and
    // 0xFFFFFFFF for the unsigned calls; the casts below restore the type of each export.
    int64_t address;
    uint32_t data;
    const char *text;
  };
  // The row {1, 200, 256} is wrong in both address and data and expects the data text, so the
  // plain write checks the data first.
  static const Case kCases[] = {
      {0, 512, 0, "Invalid Address value specified !.The valid values are (0 - 511)"},
      {0, 0xFFFFFFFF, 0, "Invalid Address value specified !.The valid values are (0 - 511)"},
      {1, 200, 1, "Invalid Address value specified !.The valid values are (0-127 or 256-511)"},
      {1, -1, 1, "Invalid Address value specified !.The valid values are (0-127 or 256-511)"},
      {1, 512, 1, "Invalid Address value specified !.The valid values are (0-127 or 256-511)"},
      {1, 10, 256, "Invalid Data value specified !.The valid values are (0 -255)"},
      {1, 200, 256, "Invalid Data value specified !.The valid values are (0 -255)"},
      {2, 512, 1, "Invalid Address value specified !.The valid values are (0-511)"},
      {2, 0xFFFFFFFF, 1, "Invalid Address value specified !.The valid values are (0-511)"},
      {2, 10, 300, "Invalid Data value specified !.The valid values are (0 -255)"},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.address);
    uint32_t data = 0;
    BRDERROR rc = c.op == 0   ? TAVOREEPROMRead(board_, static_cast<uint32_t>(c.address), &data)
                  : c.op == 1 ? TAVOREEPROMWrite(board_, static_cast<int32_t>(c.address), c.data)
                              : TAVOREEPROMWriteX(board_, static_cast<uint32_t>(c.address), c.data);
    expect_error(rc, 5, c.text);
  }
  uint32_t data = 0;
  expect_error(TAVOREEPROMRead(nullptr, 0, &data), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVOREEPROMRead(board_, 0, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVOREEPROMWrite(nullptr, 0, 0), 5, "BoardInfo POINTER IS NULL");
  expect_error(TAVOREEPROMWriteX(nullptr, 0, 0), 5, "BoardInfo POINTER IS NULL");
  // The log is not cleared inside this test, so one check at the end covers all the refused calls.
  EXPECT_TRUE(model_->log().empty());
}

TEST_F(PagedEeprom, BusyTimeOutsLeavePage5Selected) {
  model_->stick(DirectBoard::Busy::Eeprom);
  uint32_t data = 0;
  expect_error(TAVOREEPROMRead(board_, 1, &data), 20, "EEPROM BUSY BIT TIMED OUT");
  EXPECT_EQ(model_->page(), 5);
  // Page 0 is selected by hand, because otherwise page 5 left over from the failed read would hide
  // what the write does.
  TAVORSetPage(board_, 0);
  expect_error(TAVOREEPROMWriteX(board_, 1, 2), 20, "EEPROM BUSY BIT TIMED OUT");
  EXPECT_EQ(model_->page(), 5);
  // The EEPROM is released so that the next time-out can come only from the trim DAC, which has a
  // busy condition and a text of its own.
  model_->stick(DirectBoard::Busy::Eeprom, false);

  model_->stick(DirectBoard::Busy::TrimDac);
  TAVORSetPage(board_, 0);
  expect_error(TAVORSetTrimDAC(board_, 3, 4), 20, "EEPROM TDBUSY BIT TIMED OUT");
  EXPECT_EQ(model_->page(), 5);
}

TEST_F(PagedEeprom, TrimDacLoadsThroughPage5) {
  ASSERT_EQ(PELLARSetTrimDAC(board_, 11, 0x3C), 0);
  // The trim DAC number takes the place of the address in register 0, and command 8 starts the
  // load. The only wait comes afterwards, and no unlock bytes are sent.
  const std::vector<Reg> expected = {Pg(0, 5),    Wr(5, 0, 11), Wr(5, 4, 0x3C),
                                     Wr(5, 6, 8), Rd(5, 7),     Pg(5, 0)};
  EXPECT_EQ(polls_once(regs_of(*model_)), expected);
  EXPECT_EQ(model_->trim_dac(11), 0x3C);

  expect_error(TAVORSetTrimDAC(board_, 12, 1), 5,
               "Invalid TrimDAC specified. The valid values are 0-11");
  expect_error(TAVORSetTrimDAC(board_, 0, 256), 5,
               "Invalid TrimDAC value specified. The valid values are 0-255");
  expect_error(TAVORSetTrimDAC(nullptr, 0, 0), 5, "BoardInfo POINTER IS NULL");
}

// Entry i at 32 + 3i: sign in bit 7, integer part in bits 6-1, the fraction (units of
// 0.00001) in bit 0 and the next two bytes.
TEST_F(PagedEeprom, ReferenceVoltagesAreStoredAsSignIntegerAndFraction) {
  struct Case {
    int entry;
    float volts;
    uint8_t bytes[3];
  };
  // For -2.5 the first byte is 0x80 + 2 * 2 = 0x84, and 50000 is 0xC350. For 3.75 it is 3 * 2 plus
  // the fraction's bit 16, giving 0x07, and the rest is 0x24F8.
  static const Case kCases[] = {
      {0, -2.5f, {0x84, 0xC3, 0x50}}, // integer 2, fraction 50000
      {1, 3.75f, {0x07, 0x24, 0xF8}}, // fraction 75000 = 0x124F8: its bit 16 in byte 0
      {2, 0.0f, {0x00, 0x00, 0x00}},    {5, 63.5f, {0x7E, 0xC3, 0x50}},
      {13, -10.0f, {0x94, 0x00, 0x00}},
  };
  float volts[16] = {};
  for (const Case &c : kCases)
    volts[c.entry] = c.volts;
  // A stored 1.0 would begin with 0x02, so the 0xFF expected below proves that these entries were
  // not written.
  volts[6] = volts[7] = volts[14] = volts[15] = 1.0f; // not stored
  ASSERT_EQ(TAVORSetReferenceVoltages(board_, volts), 0);
  for (const Case &c : kCases)
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(model_->eeprom(32 + 3 * c.entry + b), c.bytes[b]) << c.entry << " byte " << b;
  for (int entry : {6, 7, 14, 15})
    EXPECT_EQ(model_->eeprom(32 + 3 * entry), 0xFF) << entry; // skipped

  float back[16];
  // The marker 99 differs from every stored voltage, so an entry the read skips can be told from
  // one it fills.
  for (float &v : back)
    v = 99.0f;
  // The PELLAR export reads what the TAVOR export wrote, so both have to agree on the layout.
  ASSERT_EQ(PELLARGetReferenceVoltages(board_, back), 0);
  for (const Case &c : kCases)
    EXPECT_FLOAT_EQ(back[c.entry], c.volts);
  for (int entry : {6, 7, 14, 15})
    EXPECT_EQ(back[entry], 99.0f);
  EXPECT_EQ(model_->page(), 0);
}

// A read that times out is passed over: its byte stays as it was (0 before the first).
TEST_F(PagedEeprom, ReferenceVoltagesPassOverFailedReads) {
  model_->stick(DirectBoard::Busy::Eeprom);
  float volts[16];
  for (float &v : volts)
    v = 99.0f;
  // The call hides its time-outs completely: it returns 0, and an error recorded earlier remains
  // the last one.
  brd::set_error(9, "before");
  EXPECT_EQ(TAVORGetReferenceVoltages(board_, volts), 0);
  EXPECT_STREQ(brd::last_error_text(), "before");
  // With all reads failing the bytes keep their initial 0 and decode to 0.0, except in the four
  // skipped entries, which are not touched.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(volts[i], (i == 6 || i == 7 || i == 14 || i == 15) ? 99.0f : 0.0f) << i;
  // Unlike a single EEPROM read that times out, this call does return to page 0.
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(PagedEeprom, ReferenceVoltagesThatAnEntryCannotHoldAreRefusedWhole) {
  // Six bits hold the integer part, so 63 is the largest and 64.0 is the first value refused. NAN
  // matters because it compares false with either limit, so a check for values outside them alone
  // would let it pass.
  static const float kBad[] = {64.0f, -64.5f, NAN, INFINITY};
  for (float bad : kBad) {
    float volts[16] = {};
    volts[3] = bad;
    expect_error(
        TAVORSetReferenceVoltages(board_, volts), 5,
        "Invalid reference voltage specified !.The valid values are (-63.99999 - 63.99999)");
  }
  float volts[16] = {};
  volts[6] = NAN; // not stored, not looked at
  EXPECT_EQ(TAVORSetReferenceVoltages(board_, volts), 0);
  // The accepted call just before has written to the EEPROM, so the log is emptied to make the
  // final check cover only the null arguments.
  model_->clear_log();
  expect_error(TAVORSetReferenceVoltages(nullptr, volts), 5, "Board Info can't be Null!");
  expect_error(TAVORSetReferenceVoltages(board_, nullptr), 5, "Reference voltages can't be Null!");
  expect_error(TAVORGetReferenceVoltages(nullptr, volts), 5, "ARGUMENT CANNOT BE NULL!");
  EXPECT_TRUE(model_->log().empty());
}

} // namespace
} // namespace brdtest
