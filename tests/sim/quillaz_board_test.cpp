// quillaz_board_test.cpp - the QUILLAZ model's ports at their fixed addresses: the
// direction registers behind their unlock, latches and lines, and its machine-file line.
#include "sim/devices/quillaz_board.h"
#include "sim/machine.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using sim::QuillazBoard;

class QuillazTest : public ::testing::Test {
protected:
  QuillazTest() : board(m.add_device<QuillazBoard>(0, 0, m.clock())) { board.attach(m.io()); }

  /// The configuration steps for port ID 1 (0x98, bit 0) or 2 (0x99, bit 1).
  void configure(int id, bool output) {
    // Without this write the two that follow, to the direction register and to 0x7A, are refused
    // as Locked faults.
    m.io().out8(0x9A, 0xFF);
    // 0x7A holds both ports' bits, 1 for input, so it is read back and one bit changed: from 0x03,
    // making port 1 an output writes 0x02 and leaves port 2 an input.
    uint8_t c = m.io().in8(0x7A);
    uint8_t bit = id == 1 ? 0x01 : 0x02;
    m.io().out8(id == 1 ? 0x98 : 0x99, output ? 0x00 : 0xFF);
    c = output ? c & ~bit : c | bit;
    m.io().out8(0x7A, c);
  }

  // Members are initialised in declaration order, and board is obtained from m, so m has to come
  // first.
  sim::Machine m;
  QuillazBoard &board;
};

TEST_F(QuillazTest, PortsAreInputsUntilConfiguredAsOutputs) {
  board.set_digital_input(0, 0x81);
  board.set_digital_input(2, 0x3C); // ports 1 and 2 are both 0x79
  // Written while both ports are inputs: the latches keep the bytes, which the reads show only
  // after configure() turns each port round.
  m.io().out8(0x78, 0x5A);
  m.io().out8(0x79, 0x66);
  EXPECT_EQ(m.io().in8(0x78), 0x81);
  EXPECT_EQ(m.io().in8(0x79), 0x3C);
  EXPECT_EQ(m.io().in8(0x7A), 0x03);

  configure(1, true);
  EXPECT_EQ(m.io().in8(0x78), 0x5A);
  EXPECT_EQ(board.output_mask(0), 0xFF);
  EXPECT_EQ(m.io().in8(0x79), 0x3C);
  configure(2, true);
  EXPECT_EQ(m.io().in8(0x79), 0x66);
  EXPECT_EQ(board.digital_output(1), 0x66);
  EXPECT_EQ(m.io().in8(0x7A), 0x00);
  configure(1, false);
  EXPECT_EQ(m.io().in8(0x78), 0x81);
  EXPECT_TRUE(board.faults().empty());
}

TEST_F(QuillazTest, DirectionsWantTheUnlockFirst) {
  m.io().out8(0x98, 0x00);
  m.io().out8(0x7A, 0x00);
  EXPECT_EQ(board.output_mask(0), 0);
  // ASSERT, since the next line indexes the list; each of the two writes left one fault.
  ASSERT_EQ(board.faults().size(), 2u);
  EXPECT_EQ(board.faults()[0].fault, sim::AccessFault::Locked);
  m.io().out16(0x78, 0x1234);
  EXPECT_EQ(board.faults().back().fault, sim::AccessFault::Width);
}

TEST(QuillazMachine, LineAtAnyBaseAttachesAtTheFixedPortsWithItsInputs) {
  sim::Machine m;
  std::FILE *errors = std::tmpfile();
  ASSERT_TRUE(sim::load_machine_text("QUILLAZ 0 din0=0x11 din2=0x22\n", "q", m, errors));
  EXPECT_EQ(m.io().in8(0x78), 0x11);
  EXPECT_EQ(m.io().in8(0x79), 0x22);
  EXPECT_EQ(m.io().in8(0x00), 0xFF); // nothing at the base
  // din1 and din2 both mean the port at 0x79, and a line that gives both is refused.
  sim::Machine m2;
  EXPECT_FALSE(sim::load_machine_text("QUILLAZ 0 din1=1 din2=2\n", "q", m2, errors));
  sim::Machine m3;
  EXPECT_FALSE(sim::load_machine_text("QUILLAZ 0 ain0=1\n", "q", m3, errors));
  std::fclose(errors);
}

} // namespace
