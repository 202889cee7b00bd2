// quilla_board_test.cpp - the QUILLA model's analog circuit at the register level: the
// page in offset 1 (offset 3 keeps only gain and scan), the input configuration of page-2
// offset 13, the D/A spans of page-2 offset 14, 12- and 16-bit codes, the outputs updated
// together by a read of page-2 offset 15; and the single-board computers' front end with
// a seed: errors of their own that trim DACs 0-3 move and D/A ends that trims 4-7 move.
#include "sbc_fixture.h"

#include "sim/machine_file.h"

#include <cmath>

namespace {

using namespace sbctest;

class QuillaBoard : public SbcTest {
protected:
  void SetUp() override { use(SbcMember::Quilla); }
  void qpage(uint8_t p) { w(1, p); }
  void code(uint8_t channel, uint16_t value, bool wide) {
    w(6, static_cast<uint8_t>(value));
    if (wide) {
      qpage(2);
      w(15, static_cast<uint8_t>(value >> 8));
      w(7, static_cast<uint8_t>(channel << 6));
      qpage(0);
      return;
    }
    w(7, static_cast<uint8_t>((value >> 8 & 15) | channel << 6));
  }
};

TEST_F(QuillaBoard, PageRegisterIsOffset1AndOffset3KeepsGainAndScan) {
  w(3, 0x21); // page bits of the other members: no page here
  EXPECT_EQ(board->page(), 0);
  qpage(2);
  EXPECT_EQ(board->page(), 2);
  w(13, 0x08);
  EXPECT_EQ(board->analog_config(), 0x08);
  qpage(0xA6); // the release's value: no window
  EXPECT_TRUE(board->faults().empty());
  r(13);
  EXPECT_FALSE(board->faults().empty());
}

// Bit 1 set is a differential input here: channel 1 then reads input 1 less input 9.
TEST_F(QuillaBoard, InputConfigurationSelectsPolarityAndDifferentialInputs) {
  board->set_input(1, sim::Signal::constant(2.5));
  board->set_input(9, sim::Signal::constant(1.25));
  qpage(2);
  w(13, 0x00);
  qpage(0);
  EXPECT_EQ(sample(1), 0x2000); // 2.5 V of +-10 V
  qpage(2);
  w(13, 0x02);
  qpage(0);
  EXPECT_EQ(sample(1), 0x1000); // 1.25 V
  qpage(2);
  w(13, 0x08);
  qpage(0);
  EXPECT_EQ(sample(1), 0xC000); // 2.5 V of 0-10 V: 16384 - 32768
}

struct Span {
  uint8_t config; // page-2 offset 14
  double low, high;
};
const Span kSpans[] = {
    {0x00, 0, 5}, {0x01, 0, 10}, {0x08, -2.5, 2.5}, {0x09, -5, 5}, {0x0A, -10, 10},
};

TEST_F(QuillaBoard, DaSpansFollowTheConfigurationInBothCodeWidths) {
  for (const Span &s : kSpans) {
    qpage(2);
    w(14, s.config);
    qpage(0);
    code(1, 1024, false);
    EXPECT_DOUBLE_EQ(board->da_volts(1), s.low + (s.high - s.low) * 0.25) << +s.config;
    w(11, 0x40); // 16-bit codes
    code(1, 0xC000, true);
    EXPECT_DOUBLE_EQ(board->da_volts(1), s.low + (s.high - s.low) * 0.75) << +s.config;
    w(11, 0);
  }
  // Bit 4 of the configuration also makes the codes wide.
  qpage(2);
  w(14, 0x11);
  qpage(0);
  code(0, 0x8000, true);
  EXPECT_DOUBLE_EQ(board->da_volts(0), 5.0);
}

TEST_F(QuillaBoard, OutputsUpdatedTogetherChangeOnTheUpdateRead) {
  qpage(2);
  w(14, 0x01); // 0 to 10 V
  qpage(0);
  w(11, 0x20);
  code(0, 2048, false);
  code(3, 1024, false);
  EXPECT_EQ(board->da_code(0), 0u);
  EXPECT_EQ(board->da_code(3), 0u);
  qpage(2);
  r(15);
  EXPECT_EQ(board->da_code(0), 2048u);
  EXPECT_EQ(board->da_code(3), 1024u);
  EXPECT_DOUBLE_EQ(board->da_volts(3), 2.5);
}

// The front end with a seed: the reading of a reference is off; trims 0 (coarse) and 1
// (fine) move it up as they rise, 2 and 3 lower the gain. Trims 4-7 move the D/A ends:
// on QUILLA 6 and 7 the low end, 4 and 5 the high end, each falling as it rises.
TEST(SbcFrontEnd, SeededBoardsHaveErrorsThatTheTrimsMove) {
  sim::Machine m;
  sim::SbcBoardConfig config;
  config.member = SbcMember::Quilla;
  config.seed = 4;
  SbcBoard &board = sim::add_sbc_board(m, 0x300, config);
  const auto &fe = board.front_end();
  EXPECT_GE(std::fabs(fe.offset_error(0)), 2.0);
  EXPECT_GE(std::fabs(fe.gain_error(0)), 0.001);
  EXPECT_NE(fe.reference(3), 4.5); // the true voltage, near its nominal one
  EXPECT_NEAR(fe.reference(3), 4.5, 0.005);

  // The true voltages are in the EEPROM, as a factory stores them.
  const uint32_t bits = board.eeprom(41) << 16 | board.eeprom(42) << 8 | board.eeprom(43);
  EXPECT_NEAR((bits >> 17 & 63) + (bits & 0x1FFFF) / 1e5, fe.reference(3), 1e-5);

  const auto design = SbcBoard::front_end_design(SbcMember::Quilla, 0);
  EXPECT_EQ(design.trims[0].target, sim::analog::TrimTarget::AdOffset);
  EXPECT_GT(design.trims[0].swing, 50 * design.trims[1].swing / 3); // coarse and fine
  EXPECT_EQ(design.trims[6].target, sim::analog::TrimTarget::DaLow);
  EXPECT_EQ(design.trims[4].target, sim::analog::TrimTarget::DaHigh);
  EXPECT_EQ(design.trims[6].sense, -1);
  const auto miradaiii = SbcBoard::front_end_design(SbcMember::MiradaIII, 0);
  EXPECT_EQ(miradaiii.trims[4].target, sim::analog::TrimTarget::DaLow);
  EXPECT_EQ(miradaiii.trims[6].target, sim::analog::TrimTarget::DaHigh);
  EXPECT_EQ(miradaiii.trims[6].sense, 1);
  // A fine step moves the reading well under a code; the fine range covers a coarse step.
  const double fine_step = design.trims[1].swing / 255, coarse_step = design.trims[0].swing / 255;
  EXPECT_LT(fine_step * 1.3, 0.1);
  EXPECT_GT(design.trims[1].swing, 2 * coarse_step * 1.3);
}

// The chipset's ports 3 and 4 answer at 0x78 and 0x79, its watchdog at 0x22.
TEST(SbcFrontEnd, QuillaLineTakesSeedNoiseAndItsChipsetPorts) {
  sim::Machine m;
  ASSERT_TRUE(sim::load_machine_text("QUILLA 0x300 irq=5 seed=3 noise=0.0001 din3=0x5A din4=0xA5\n",
                                     "quilla.machine", m, stderr));
  EXPECT_EQ(m.io().in8(0x78), 0x5A);
  EXPECT_EQ(m.io().in8(0x79), 0xA5);
  m.io().out8(0x300 + 1, 0);            // page 0
  EXPECT_EQ(m.io().in8(0x300 + 15), 1); // the FPGA revision
}

} // namespace
