// sbc_board_test.cpp - the single-board computer model against its register interface:
// conversion codes of each span, inputs, STS and WAIT, the FIFO with its threshold,
// extended mode, overflow and interrupt line, the D/A outputs, ports, pages and faults.
#include "sbc_fixture.h"

namespace {

using namespace sbctest;

struct CodeCase {
  SbcMember member;
  uint8_t gain;
  bool unipolar;
  double volts;
  uint16_t code;
};

// Bipolar gain g spans +-10/2^g V: code = V / span x 32768. Unipolar code = V / span x
// 65536 - 32768, where MIRADAIII's gains 0-3 span 0-10, 0-5, 0-2.5, 0-1.25 V and the
// others' gains 1-3 span 0-10, 0-5, 0-2.5 V. Rounded to the nearest, saturating.
const CodeCase kCodes[] = {
    {SbcMember::MiradaIII, 0, false, 2.5, 0x2000},   // 2.5/10 x 32768 = 8192
    {SbcMember::MiradaIII, 0, false, 5.0, 0x4000},   // 16384
    {SbcMember::MiradaIII, 1, false, -2.5, 0xC000},  // -2.5/5 x 32768 = -16384
    {SbcMember::MiradaIII, 2, false, 2.0, 0x6666},   // 2/2.5 x 32768 = 26214.4
    {SbcMember::MiradaIII, 3, false, 1.0, 0x6666},   // 1/1.25 x 32768
    {SbcMember::MiradaIII, 0, false, 12.0, 0x7FFF},  // beyond full scale
    {SbcMember::MiradaIII, 0, false, -10.0, 0x8000}, // -32768
    {SbcMember::MiradaIII, 0, true, 2.5, 0xC000},    // 2.5/10 x 65536 - 32768 = -16384
    {SbcMember::MiradaIII, 1, true, 2.5, 0x0000},    // 2.5/5: mid-scale
    {SbcMember::MiradaIII, 2, true, 2.0, 0x4CCD},    // 0.8 x 65536 - 32768 = 19660.8
    {SbcMember::MiradaIII, 3, true, 1.0, 0x4CCD},    // 1/1.25 = 0.8
    {SbcMember::MiradaII, 1, true, 2.5, 0xC000},     // 0-10 V
    {SbcMember::MiradaII, 2, true, 2.5, 0x0000},     // 0-5 V
    {SbcMember::MiradaII, 3, true, 2.0, 0x4CCD},     // 0-2.5 V
    {SbcMember::Vantis, 1, true, 7.5, 0x4000},       // 0.75 x 65536 - 32768 = 16384
    {SbcMember::Mirada, 2, false, -1.0, 0xCCCD},     // -1/2.5 x 32768 = -13107.2
    {SbcMember::Zeld, 3, true, 0.625, 0xC000},       // 0.625/2.5 = 0.25
};

TEST_F(SbcTest, InputVoltageBecomesTheCodeOfItsSpan) {
  for (const CodeCase &c : kCodes) {
    SCOPED_TRACE(testing::Message() << sim::sbc_member_name(c.member) << " gain " << int(c.gain)
                                    << (c.unipolar ? " unipolar " : " bipolar ") << c.volts);
    use(c.member);
    board->set_input(6, sim::Signal::constant(c.volts));
    settings(c.gain, c.unipolar);
    EXPECT_EQ(sample(6), c.code);
  }
}

TEST_F(SbcTest, DifferentialChannelIsTheInputLessItsPartnerEightAbove) {
  board->set_input(2, sim::Signal::constant(3.0));
  board->set_input(10, sim::Signal::constant(1.0));
  settings(0, false, true);
  EXPECT_EQ(sample(2), 9830);  // 3/10 x 32768 = 9830.4
  EXPECT_EQ(sample(10), 3277); // 1/10 x 32768
  settings(0, false, false);
  EXPECT_EQ(sample(2), 6554);  // 2/10 x 32768 = 6553.6
  EXPECT_EQ(sample(10), 6554); // channel 10 is the pair of 2 again
}

TEST_F(SbcTest, WaitFollowsRangeAndGainWritesAndStsTheConversion) {
  w(2, 0x33);
  EXPECT_EQ(r(3) & 0x20, 0x20);
  later(SbcBoard::kSettleNs - 1);
  EXPECT_EQ(r(3) & 0x20, 0x20);
  later(1);
  EXPECT_EQ(r(3) & 0x20, 0);
  w(3, 2); // a new gain settles too; the same gain again does not
  EXPECT_EQ(r(3) & 0x20, 0x20);
  later(SbcBoard::kSettleNs);
  w(3, 2);
  EXPECT_EQ(r(3) & 0x20, 0);

  w(0, 0x80);
  EXPECT_EQ(r(3) & 0x80, 0x80);
  later(SbcBoard::kConversionNs - 1);
  EXPECT_EQ(r(3) & 0x80, 0x80);
  later(1);
  EXPECT_EQ(r(3), 0x02); // idle, gain bits as written
  EXPECT_EQ(board->fifo_level(), 1u);
}

TEST_F(SbcTest, ScanConvertsTheRangeInChannelOrderAndWraps) {
  for (int c = 0; c < 16; ++c)
    board->set_input(c, sim::Signal::constant(c * 0.25));
  settings(0, false);
  w(2, 0x1E); // high 1, low 14: 14, 15, 0, 1
  w(3, 0x04);
  later(SbcBoard::kSettleNs);
  w(0, 0x80);
  later(3 * SbcBoard::kConversionNs + SbcBoard::kConversionNs - 1);
  EXPECT_EQ(r(3) & 0x80, 0x80); // busy for the whole scan
  later(1);
  EXPECT_EQ(r(3) & 0x80, 0);
  uint16_t words[4];
  board->read_run(0, words, 4);
  EXPECT_EQ(words[0], 11469); // 3.5/10 x 32768 = 11468.8
  EXPECT_EQ(words[1], 12288); // 3.75
  EXPECT_EQ(words[2], 0);
  EXPECT_EQ(words[3], 819); // 0.25/10 x 32768 = 819.2
}

TEST_F(SbcTest, FifoThresholdRaisesTheLineAndReadingBelowLowersIt) {
  w(5, 8);
  w(4, 0x11); // A/D interrupt on, not paced by counter 0
  w(2, 0x30); // channels 0-3
  w(3, 0x04);
  later(SbcBoard::kSettleNs);
  for (int scan = 0; scan < 2; ++scan) {
    EXPECT_FALSE(line().asserted());
    w(0, 0x80);
    later(4 * SbcBoard::kConversionNs);
    m.sync();
  }
  EXPECT_TRUE(line().asserted());
  EXPECT_EQ(board->requests(), 0x01); // the A/D request
  r16();
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(board->requests(), 0);
  w(4, 0x10); // masked: the FIFO may reach its threshold without a request
  w(0, 0x80);
  later(4 * SbcBoard::kConversionNs);
  m.sync();
  EXPECT_FALSE(line().asserted());
  EXPECT_EQ(line().edges(), 1u);
}

struct ThresholdCase {
  SbcMember member;
  uint8_t extended; // page 2, offset 12
  uint8_t value;    // offset 5
  size_t samples;
};

// Extended mode counts offset 5 in eights (0 = 256 eights); VANTIS's requests at half
// its 1024 samples whatever offset 5 holds (its set-up writes none there); MIRADA and
// ZELD have none.
const ThresholdCase kThresholds[] = {
    {SbcMember::MiradaIII, 1, 7, 56},   {SbcMember::MiradaIII, 1, 128, 1024},
    {SbcMember::MiradaIII, 1, 0, 2048}, {SbcMember::MiradaIII, 0, 40, 40},
    {SbcMember::MiradaII, 1, 64, 512},  {SbcMember::Vantis, 1, 7, 512},
    {SbcMember::Vantis, 1, 0, 512},     {SbcMember::Vantis, 0, 40, 40},
    {SbcMember::Mirada, 1, 40, 40},     {SbcMember::Zeld, 1, 48, 48},
    {SbcMember::MiradaIII, 0, 0, 1},
};

TEST_F(SbcTest, ThresholdRegisterAndExtendedModeGiveTheSamplesOfARequest) {
  for (const ThresholdCase &c : kThresholds) {
    SCOPED_TRACE(testing::Message() << sim::sbc_member_name(c.member) << " " << int(c.extended)
                                    << " " << int(c.value));
    use(c.member);
    if (c.member == SbcMember::MiradaII) w(1, 0xA5);
    page(2);
    w(12, c.extended);
    page(0);
    w(5, c.value);
    EXPECT_EQ(board->threshold_samples(), c.samples);
  }
}

TEST_F(SbcTest, ExtendedFifoRequestsAtItsThresholdOf1024) {
  page(2);
  w(12, 1);
  page(0);
  w(5, 128);
  w(4, 0x11);
  w(2, 0x70); // channels 0-7
  w(3, 0x04);
  later(SbcBoard::kSettleNs);
  for (int scan = 0; scan < 128; ++scan) {
    EXPECT_EQ(board->requests(), 0) << scan;
    w(0, 0x80);
    later(8 * SbcBoard::kConversionNs);
  }
  EXPECT_EQ(board->fifo_level(), 1024u);
  EXPECT_EQ(board->requests(), 0x01);
  EXPECT_TRUE(line().asserted());
}

TEST_F(SbcTest, OverflowLosesTheSampleAndSetsStatusBit6UntilFifoReset) {
  use(SbcMember::Mirada); // 64 samples
  w(2, 0xF0);             // channels 0-15
  w(3, 0x04);
  later(SbcBoard::kSettleNs);
  for (int scan = 0; scan < 4; ++scan) {
    w(0, 0x80);
    later(16 * SbcBoard::kConversionNs);
  }
  EXPECT_EQ(board->fifo_level(), 64u);
  EXPECT_EQ(r(3) & 0x40, 0);
  w(0, 0x80);
  later(SbcBoard::kConversionNs);
  EXPECT_EQ(board->fifo_level(), 64u);
  EXPECT_EQ(r(3) & 0x40, 0x40);
  r16(); // reading makes room but leaves the flag
  EXPECT_EQ(r(3) & 0x40, 0x40);
  w(0, 0x10);
  EXPECT_EQ(r(3) & 0x40, 0);
  EXPECT_EQ(board->fifo_level(), 0u);
}

TEST_F(SbcTest, DaCodeBecomesVoltsAndBusyFollowsTheWrite) {
  w(6, 0xBC);
  w(7, 0xCA); // channel 3, code 0xABC = 2748
  EXPECT_EQ(board->da_code(3), 0xABCu);
  EXPECT_EQ(board->da_code(0), 0u);
  EXPECT_DOUBLE_EQ(board->da_volts(3), 2748 / 4096.0 * 10); // unipolar after power-on
  EXPECT_EQ(r(3) & 0x10, 0x10);
  later(SbcBoard::kDacBusyNs);
  EXPECT_EQ(r(3) & 0x10, 0);
  page(2);
  w(13, r(13) | 0x10); // D/A polarity 0: bipolar
  EXPECT_DOUBLE_EQ(board->da_volts(3), 2748 / 4096.0 * 20 - 10);
  board->set_da_full_scale(5);
  EXPECT_DOUBLE_EQ(board->da_volts(3), 2748 / 4096.0 * 10 - 5);
}

TEST_F(SbcTest, PortsDriveTheirLatchWhereConfiguredAsOutputs) {
  for (int p = 0; p < 3; ++p)
    board->set_digital_input(p, 0xA5);
  w(11, 0x05); // ports 0 and 2 outputs
  w(8, 0x3C);
  w(9, 0x11);
  w(10, 0x0F);
  EXPECT_EQ(r(8), 0x3C);
  EXPECT_EQ(r(9), 0xA5); // an input shows the lines outside
  EXPECT_EQ(r(10), 0x0F);
  EXPECT_EQ(board->digital_output(1), 0x11);
  EXPECT_EQ(board->output_mask(2), 0xFF);
  w(11, 0); // as before an external clock input: every port an input
  EXPECT_EQ(r(8), 0xA5);
}

TEST_F(SbcTest, PageZeroOffset15ReadsTheRevisionAndPagesAbove2AreUnmapped) {
  sim::SbcBoardConfig config;
  config.revision = 0x2A;
  use(SbcMember::MiradaIII, config);
  w(3, 0x03);
  EXPECT_EQ(r(15), 0x2A);
  w(3, 0x33); // page 3, gain 3
  EXPECT_EQ(r(15), 0xFF);
  w(12, 1);
  EXPECT_EQ(board->page(), 3);
  auto faults = board->faults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].fault, SbcBoard::Fault::Unmapped);
  EXPECT_EQ(faults[0].page, 3);
}

TEST_F(SbcTest, AccessesOfAWidthARegisterDoesNotTakeAreFaults) {
  w(2, 0x21);
  board->write(2, Width::W16, 0x5555);
  EXPECT_EQ(r(2), 0x21);
  EXPECT_EQ(board->read(0, Width::W8), 0xFFu);
  EXPECT_EQ(board->read(3, Width::W16), 0xFFFFu);
  EXPECT_EQ(board->read(7, Width::W8), 0xFFu); // the D/A bytes are written only
  // Offset 1 is written only too: no register tells the interrupt's sources apart.
  w(4, 0x12);
  board->external_interrupt();
  ASSERT_EQ(board->requests(), 0x02);
  EXPECT_EQ(board->read(1, Width::W8), 0xFFu);
  std::vector<SbcBoard::Fault> kinds;
  for (const auto &a : board->faults())
    kinds.push_back(a.fault);
  EXPECT_EQ(kinds, (std::vector<SbcBoard::Fault>{SbcBoard::Fault::Width, SbcBoard::Fault::Width,
                                                 SbcBoard::Fault::Width, SbcBoard::Fault::WriteOnly,
                                                 SbcBoard::Fault::WriteOnly}));
}

TEST_F(SbcTest, BoardAnswersAtItsBaseOnTheBusAndTheScratchReadsBack) {
  m.io().out8(kBase + 2, 0x55);
  EXPECT_EQ(m.io().in8(kBase + 2), 0x55);
  m.io().out8(kBase + 2, 0xAA);
  EXPECT_EQ(m.io().in8(kBase + 2), 0xAA);
  m.io().out8(kBase + 5, 0); // MIRADA's second presence test
  EXPECT_EQ(m.io().in8(kBase + 5), 0);
  EXPECT_EQ(m.io().in8(kBase + 16), 0xFF); // 16 bytes only
}

} // namespace
