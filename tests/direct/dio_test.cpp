// dio_test.cpp - digital ports of TAVOR and PELLAR: directions, the output shadow and
// the bit operations, against the model's lines.
#include "direct_fixture.h"

namespace brdtest {
namespace {

using sim::DirectBoard;

// Exercises the digital port exports on a TAVOR and a PELLAR board that live side by side at
// separate base addresses. Each test calls an export and compares the logged page 2 traffic, the
// model's latches and directions, or the error text. The data register of a port is its number and
// its direction register is 8 plus that number. Bit outputs depend on the DioShadow byte in the
// board record, which the output calls keep equal to the model's latch. Logging starts after both
// boards are initialised, and for TAVOR only.
class PagedDio : public DirectTest {
protected:
  void SetUp() override {
    DirectTest::SetUp();
    board_ = tavor(&model_, 0x200);
    pellar_ = pellar(&pellar_model_, 0x300);
    model_->keep_log(true);
  }
  BoardInfo *board_ = nullptr, *pellar_ = nullptr;
  DirectBoard *model_ = nullptr, *pellar_model_ = nullptr;
};

TEST_F(PagedDio, DirectionChecksDifferByModel) {
  struct Case {
    bool pellar;
    uint32_t port, direction;
    const char *text; // null: accepted
  };
  // TAVOR has ports 0-2 and takes a single 0 or 1 for the whole of port 0, with a mask of one bit
  // per line on the others. PELLAR has ports 0-3 and takes a mask on each, so direction 2 on port
  // 0 is refused by one and accepted by the other.
  static const Case kCases[] = {
      {false, 0, 2, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 or 1 for Port 0"},
      {false, 0, 1, nullptr},
      {false, 1, 2, nullptr},
      {false, 3, 0, "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 2"},
      {false, 2, 256, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 255"},
      {true, 0, 2, nullptr},
      {true, 3, 0xF0, nullptr},
      {true, 4, 0, "INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 3"},
      {true, 1, 300, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 255"},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pellar << " " << c.port << " " << c.direction);
    DirectBoard &m = c.pellar ? *pellar_model_ : *model_;
    m.keep_log(true);
    m.clear_log();
    BRDERROR rc = c.pellar ? PELLARDIOConfig(pellar_, c.port, c.direction)
                           : TAVORDIOConfig(board_, c.port, c.direction);
    if (c.text) {
      expect_error(rc, 5, c.text);
      // A refusal must come before the page is selected, otherwise the board could be left on page
      // 2.
      EXPECT_TRUE(m.log().empty());
      continue;
    }
    EXPECT_EQ(rc, 0);
    const std::vector<Reg> expected = {Pg(0, 2), Wr(2, 8 + c.port, c.direction), Pg(2, 0)};
    EXPECT_EQ(regs_of(m), expected);
  }
  EXPECT_EQ(model_->direction_mask(0), 0xFF); // TAVOR port 0: 1 makes all eight outputs
  EXPECT_EQ(model_->direction_mask(1), 0x02);
  EXPECT_EQ(pellar_model_->direction_mask(0), 0x02);
}

TEST_F(PagedDio, ConfigAllWritesTheLowByteOfEachPort) {
  // The upper bits are dropped instead of refused: 0x101 becomes 0x01 on port 0, although the
  // single-port call rejects values above 1 there. TAVOR uses the first three entries and PELLAR
  // all four.
  uint32_t dirs[4] = {0x101, 0x2F0, 0x0F, 0x77};
  ASSERT_EQ(TAVORDIOConfigAll(board_, dirs), 0);
  const std::vector<Reg> expected = {Pg(0, 2), Wr(2, 8, 0x01), Wr(2, 9, 0xF0), Wr(2, 10, 0x0F),
                                     Pg(2, 0)};
  EXPECT_EQ(regs_of(*model_), expected);
  ASSERT_EQ(PELLARDIOConfigAll(pellar_, dirs), 0);
  EXPECT_EQ(pellar_model_->direction_mask(3), 0x77);
  expect_error(TAVORDIOConfigAll(board_, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORDIOConfigAll(nullptr, dirs), 5, "ARGUMENT CANNOT BE NULL!");
}

// The bit outputs change one bit of the byte last written, not of what the lines read.
TEST_F(PagedDio, BitOutputsStartFromTheShadow) {
  ASSERT_EQ(TAVORDIOOutputByte(board_, 1, 0x0F), 0); // port 1 is an input: lines not driven
  model_->set_digital_input(1, 0xF0);
  uint8_t lines = 0;
  ASSERT_EQ(TAVORDIOInputByte(board_, 1, &lines), 0);
  EXPECT_EQ(lines, 0xF0);
  // Setting bit 7 of the shadow 0x0F gives 0x8F, and clearing bit 0 then gives 0x8E. Had the calls
  // started from the lines, which read 0xF0, the low nibble would have been lost.
  ASSERT_EQ(TAVORDIOOutputBit(board_, 1, 7, 1), 0);
  ASSERT_EQ(TAVORDIOOutputBit(board_, 1, 0, 0), 0);
  EXPECT_EQ(model_->digital_output(1), 0x8E);
  EXPECT_EQ(board_->DioShadow[1], 0x8E);

  model_->clear_log();
  ASSERT_EQ(TAVORDIOConfig(board_, 1, 0x0F), 0); // low nibble driven, high nibble read
  // Starts at a value no single bit can have, so a call that stored nothing would be noticed.
  uint32_t bit = 9;
  ASSERT_EQ(TAVORDIOInputBit(board_, 1, 1, &bit), 0);
  EXPECT_EQ(bit, 1u); // output latch 0x8E
  ASSERT_EQ(TAVORDIOInputBit(board_, 1, 7, &bit), 0);
  EXPECT_EQ(bit, 1u); // input line
  ASSERT_EQ(TAVORDIOInputBit(board_, 1, 0, &bit), 0);
  EXPECT_EQ(bit, 0u);
  ASSERT_EQ(TAVORDIOInputByte(board_, 1, &lines), 0);
  // Driven lines read back the latch and the others the input: 0x0E from 0x8E joined with 0xF0
  // gives 0xFE.
  EXPECT_EQ(lines, 0xFE);
  // The bit read ends with one more selection of page 0 when the page is already 0, hence Pg(0,
  // 0).
  const std::vector<Reg> expected = {Pg(0, 2), Wr(2, 9, 0x0F), Pg(2, 0), Pg(0, 2),
                                     Rd(2, 1), Pg(2, 0),       Pg(0, 0)};
  std::vector<Reg> regs = regs_of(*model_);
  // Keeps the direction write and the first bit read; the later reads are judged by their results
  // alone.
  regs.resize(7);
  EXPECT_EQ(regs, expected);

  ASSERT_EQ(PELLARDIOOutputByte(pellar_, 3, 0xA5), 0);
  EXPECT_EQ(pellar_->DioShadow[3], 0xA5);
  EXPECT_EQ(pellar_model_->digital_output(3), 0xA5);
}

TEST_F(PagedDio, PortBitAndPointerChecks) {
  struct Case {
    int op; // 0 output byte, 1 input byte, 2 output bit, 3 input bit
    bool pellar;
    uint32_t port, bit;
    const char *text;
  };
  // The wording of a port error depends on both model and operation, so the texts are spelled out
  // per row. The two bit rows use the highest valid port of their model, which lets the call get
  // as far as the bit check.
  static const Case kCases[] = {
      {0, false, 3, 0, "INVALID PORT SPECIFIED"},
      {1, true, 4, 0, "INVALID PORT SPECIFIED"},
      {2, false, 3, 0, "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C"},
      {3, false, 3, 0, "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C"},
      {2, true, 4, 0, "INVALID PORT SPECIFIED"},
      {3, true, 3, 8, "BIT ARGUMENT MUST BE 0-7!"},
      {2, false, 2, 8, "BIT ARGUMENT MUST BE 0-7!"},
  };
  for (const Case &c : kCases) {
    BoardInfo *b = c.pellar ? pellar_ : board_;
    uint8_t byte = 0;
    uint32_t word = 0;
    BRDERROR rc = 0;
    switch (c.op) {
    case 0:
      rc = c.pellar ? PELLARDIOOutputByte(b, c.port, 1) : TAVORDIOOutputByte(b, c.port, 1);
      break;
    case 1:
      rc = c.pellar ? PELLARDIOInputByte(b, c.port, &byte) : TAVORDIOInputByte(b, c.port, &byte);
      break;
    case 2:
      rc = c.pellar ? PELLARDIOOutputBit(b, c.port, c.bit, 1)
                    : TAVORDIOOutputBit(b, c.port, c.bit, 1);
      break;
    default:
      rc = c.pellar ? PELLARDIOInputBit(b, c.port, c.bit, &word)
                    : TAVORDIOInputBit(b, c.port, c.bit, &word);
      break;
    }
    expect_error(rc, 5, c.text);
  }
  uint8_t byte = 0;
  uint32_t word = 0;
  expect_error(TAVORDIOOutputByte(nullptr, 0, 0), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORDIOOutputBit(nullptr, 0, 0, 0), 5, "ARGUMENT CANNOT BE NULL!");
  expect_error(TAVORDIOInputByte(board_, 0, nullptr), 5, "ARGUMENTS CANNOT BE NULL!");
  expect_error(PELLARDIOInputByte(nullptr, 0, &byte), 5, "ARGUMENTS CANNOT BE NULL!");
  expect_error(TAVORDIOInputBit(board_, 0, 0, nullptr), 5, "ARGUMENTS CANNOT BE NULL!");
  expect_error(PELLARDIOInputBit(nullptr, 0, 0, &word), 5, "ARGUMENTS CANNOT BE NULL!");
  expect_error(TAVORDIOConfig(nullptr, 0, 0), 5, "ARGUMENT CANNOT BE NULL!");
  // The log has been on since SetUp and is not cleared in this test, so this covers each refused
  // TAVOR call above.
  EXPECT_TRUE(model_->log().empty());
}

} // namespace
} // namespace brdtest
