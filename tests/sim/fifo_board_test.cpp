// fifo_board_test.cpp - the FIFO board family model against its register interface:
// conversion codes, timing bits, scan and FIFO, pages, D/A and waveform buffer, digital
// ports, EEPROM and trim DACs, faults.
#include "sim/devices/fifo_board.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace {

using sim::FifoBoard;
using sim::FifoMember;
using sim::Width;

constexpr uint64_t kUs = 1000;

class FifoBoardTest : public ::testing::Test {
protected:
  void SetUp() override { use({}); }

  /// A fresh board of the given member at 0x300 (a later attachment wins), its access
  /// log on.
  void use(sim::FifoBoardConfig config) {
    board = &m.add_device<FifoBoard>(0x300, FifoBoard::kLength, m.clock(), config);
    board->keep_log(true);
  }

  // Direct register access: no bus time passes, so tests set time with later().
  void w(uint32_t offset, uint8_t value) { board->write(offset, Width::W8, value); }
  uint8_t r(uint32_t offset) { return static_cast<uint8_t>(board->read(offset, Width::W8)); }
  uint16_t r16() { return static_cast<uint16_t>(board->read(0, Width::W16)); }
  void later(uint64_t ns) { m.clock().advance_ns(ns); }

  /// One conversion of `channel` with analog configuration `config`, read from the FIFO.
  uint16_t convert(int channel, uint8_t config) {
    w(11, config);
    w(2, channel);
    w(3, channel);
    w(7, 0);
    w(0, 0xFF);
    later(100 * kUs);
    return r16();
  }

  sim::Machine m;
  FifoBoard *board = nullptr;
};

TEST_F(FifoBoardTest, DetectionNibbleReadsBackAndTheWriteStartsSettling) {
  w(11, 0x0A);
  EXPECT_EQ(r(11), 0x80 | 0x0A); // WAIT while the analog circuit settles
  later(FifoBoard::kSettleNs - 1);
  EXPECT_EQ(r(11) & 0x80, 0x80);
  later(1);
  EXPECT_EQ(r(11), 0x0A);
  w(2, 5); // a channel write settles too
  EXPECT_EQ(r(11) & 0x80, 0x80);
}

// Bipolar: code = V x gain / F x 32768; unipolar: V x gain / F x 65536 - 32768, where F is
// 5 V (range 0) or 10 V (range 1); rounded to the nearest code, saturating at full scale.
TEST_F(FifoBoardTest, InputVoltageBecomesTheCodeOfTheSetting) {
  struct Case {
    uint8_t config; // range x 8 + polarity x 4 + gain
    double volts;
    uint16_t word;
  };
  static const Case cases[] = {
      {0x00, 1.25, 0x2000},               // +-5 V gain 1: 1.25 / 5 x 32768 = 8192
      {0x01, 1.25, 0x4000},               // +-5 V gain 2 (+-2.5 V): 16384
      {0x03, -0.3125, 0xC000},            // +-0.625 V: -16384
      {0x08, -2.5, 0xE000},               // +-10 V: -8192
      {0x08, 0.6 * 10.0 / 32768, 0x0001}, // 0.6 of a code rounds up
      {0x08, 0.4 * 10.0 / 32768, 0x0000},
      {0x0C, 0.0, 0x8000}, // 0-10 V: 0 V is -32768
      {0x0C, 5.0, 0x0000},
      {0x0F, 0.625, 0x0000}, // 0-1.25 V: mid-scale
      {0x00, 6.0, 0x7FFF},   // saturation, both ends and both polarities
      {0x00, -6.0, 0x8000},
      {0x0C, -1.0, 0x8000},
      {0x0C, 11.0, 0x7FFF},
  };
  for (const auto &c : cases) {
    board->set_input(3, sim::Signal::constant(c.volts));
    EXPECT_EQ(convert(3, c.config), c.word) << "config " << int(c.config) << " " << c.volts << " V";
  }
}

TEST_F(FifoBoardTest, StsIsBusyForTheConversionTime) {
  w(7, 0);
  w(0, 0xFF);
  EXPECT_EQ(r(8) & 0x80, 0x80);
  later(FifoBoard::kConversionNs - 1);
  EXPECT_EQ(r(8) & 0x80, 0x80);
  EXPECT_EQ(board->fifo_level(), 0u);
  later(1);
  EXPECT_EQ(r(8) & 0x80, 0);
  EXPECT_EQ(board->fifo_level(), 1u);
}

TEST_F(FifoBoardTest, ScanWrapsFrom31To0AndSpacesItsConversions) {
  board->set_input(30, sim::Signal::constant(2.5));
  board->set_input(31, sim::Signal::constant(-5.0));
  board->set_input(0, sim::Signal::constant(0.625));
  board->set_input(1, sim::Signal::constant(1.25));
  board->record_conversions(true);
  w(11, 0x18); // +-10 V, scan interval code 1
  w(2, 30);
  w(3, 1);
  w(7, 6); // FIFO reset, scan enable
  uint64_t start = board->now_ns();
  w(0, 0xFF);
  uint64_t gap = FifoBoard::kScanIntervalNs[1];
  later(3 * gap + FifoBoard::kConversionNs - 1);
  EXPECT_EQ(r(8) & 0x80, 0x80);
  later(1);
  EXPECT_EQ(r(8) & 0x80, 0);
  uint16_t words[4];
  m.io().ins16(0x300, words, 4);
  EXPECT_EQ(words[0], 8192);   // channel 30: 2.5 / 10 x 32768
  EXPECT_EQ(words[1], 0xC000); // channel 31: -16384
  EXPECT_EQ(words[2], 2048);   // channel 0
  EXPECT_EQ(words[3], 4096);   // channel 1
  auto made = board->conversions();
  ASSERT_EQ(made.size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(made[k].sample_ns, start + k * gap);
  EXPECT_EQ(made[2].channel, 0);
}

TEST_F(FifoBoardTest, OutsideScanModeEachConversionStepsThroughTheRange) {
  for (int c = 2; c <= 4; ++c)
    board->set_input(c, sim::Signal::constant(c * 1.25));
  w(11, 0x08);
  w(2, 2);
  w(3, 4);
  w(7, 0);
  for (int k = 0; k < 4; ++k) {
    w(0, 0xFF);
    later(10 * kUs);
  }
  EXPECT_EQ(r16(), 2 * 4096); // channels 2, 3, 4, then 2 again
  EXPECT_EQ(r16(), 3 * 4096);
  EXPECT_EQ(r16(), 4 * 4096);
  EXPECT_EQ(r16(), 2 * 4096);
  EXPECT_EQ(r16(), 2 * 4096); // an empty FIFO repeats its last word
}

TEST_F(FifoBoardTest, FullFifoSetsOverflowUntilReset) {
  w(11, 0x08);
  w(2, 0);
  w(3, 31);
  w(7, 6);
  w(0, 0xFF);
  w(0, 0xFF); // ignored: the converter is busy
  later(1000 * kUs);
  EXPECT_EQ(board->fifo_level(), 32u);
  for (int k = 0; k < 32; ++k) { // 1056 conversions in all
    w(0, 0xFF);
    later(1000 * kUs);
  }
  EXPECT_EQ(board->fifo_level(), 1024u);
  EXPECT_EQ(r(7), 0x10 | 0x04);
  w(7, r(7) | 0x02);
  EXPECT_EQ(r(7), 0x04);
  EXPECT_EQ(board->fifo_level(), 0u);
}

// A FIFO reset starts the sequence again: the rest of a scan under way is never made,
// the next start scans from the low channel; outside scan mode the multiplexer goes back
// to the low channel.
TEST_F(FifoBoardTest, FifoResetAbandonsTheScanUnderWayAndRestartsAtTheLowChannel) {
  for (int c = 0; c < 4; ++c)
    board->set_input(c, sim::Signal::constant(1.25 * (c + 1)));
  board->record_conversions(true);
  w(11, 0x08); // +-10 V, 4 us between the conversions of a scan
  w(2, 0);
  w(3, 3);
  w(7, 0x06);
  w(0, 0xFF);
  later(FifoBoard::kScanIntervalNs[0] + FifoBoard::kConversionNs); // channels 0 and 1 made
  EXPECT_EQ(board->fifo_level(), 2u);
  w(7, 0x06); // reset with scan mode kept
  EXPECT_EQ(r(8) & 0x80, 0);  // the converter is idle again
  later(100 * kUs);
  EXPECT_EQ(board->fifo_level(), 0u); // channels 2 and 3 never come
  EXPECT_EQ(board->conversions().size(), 2u);
  w(0, 0xFF);
  later(100 * kUs);
  uint16_t words[4];
  m.io().ins16(0x300, words, 4);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(words[c], (c + 1) * 4096) << c;

  w(7, 0); // one conversion per start, stepping through 0-3
  w(0, 0xFF);
  later(10 * kUs);
  w(0, 0xFF);
  later(10 * kUs);
  w(7, 0x02);
  w(7, 0);
  w(0, 0xFF);
  later(10 * kUs);
  EXPECT_EQ(r16(), 4096); // channel 0 again, not 2
}

TEST_F(FifoBoardTest, InputConfigurationPairsInputsThatAreNotChannels) {
  // Input c carries c x 10/64 V: 512 codes each on the +-10 V span.
  for (int c = 0; c < 32; ++c)
    board->set_input(c, sim::Signal::constant(c * 10.0 / 64));
  struct Case {
    uint8_t bits;
    int channel;
    int16_t code;
  };
  static const Case cases[] = {
      {3, 3, 3 * 512},          // 32 single-ended
      {0, 3, (3 - 19) * 512},   // 16 differential: input 3 - input 19
      {2, 3, (3 - 19) * 512},   // 0-15 and 24-31: 19 is no channel, so 3 is a pair
      {2, 10, 10 * 512},        // 26 is a channel: 10 is single-ended
      {1, 10, (10 - 26) * 512}, // 0-23: 26 is no channel
  };
  for (const auto &c : cases) {
    board->set_input_config(c.bits);
    EXPECT_EQ((r(8) >> 5) & 3, c.bits);
    EXPECT_EQ(static_cast<int16_t>(convert(c.channel, 0x08)), c.code)
        << int(c.bits) << "/" << c.channel;
  }
}

TEST_F(FifoBoardTest, PageRegisterSelectsCountersPortsAndRevision) {
  use({FifoMember::Kormane, 82});
  w(8, 3);
  EXPECT_EQ(r(15), 82);
  board->set_digital_input(1, 0x3C);
  w(8, 1);
  EXPECT_EQ(r(13), 0x3C);
  w(8, 0x08); // bit 3 is no page bit: page 0
  EXPECT_EQ(board->page(), 0);
  w(15, 0x34);
  w(12, 0x10);
  w(12, 0x27);
  later(250 * kUs); // 2500 pulses of 10 MHz: the count is 10000 - 2499 = 0x1D4D
  w(15, 0xCE);
  EXPECT_EQ(r(12), 0xB4);
  EXPECT_EQ(r(12), 0x4D);
  EXPECT_EQ(r(12), 0x1D);
  w(10, 0x40); // counter 0 now counts 10 kHz
  later(1000 * kUs);
  EXPECT_EQ(board->timer().count(0, board->now_ns()), 10000 - 2509);
  EXPECT_TRUE(board->faults().empty());
}

TEST_F(FifoBoardTest, DacOutputsHoldUntilAnUnheldWrite) {
  w(4, 0xBC);
  w(5, 0x8A); // channel 2, code 0xABC
  EXPECT_EQ(board->da_code(2), 0xABCu);
  EXPECT_DOUBLE_EQ(board->da_volts(2), 2748.0 / 4096 * 20 - 10); // +-10 V span
  EXPECT_EQ(r(4) & 0x80, 0x80);
  later(FifoBoard::kDacBusyNs);
  EXPECT_EQ(r(4) & 0x80, 0);

  w(4, 0xFF);
  w(5, 0x40 | 0x20 | 0x0F); // channel 1, held
  EXPECT_EQ(board->da_code(1), 2048u);
  w(4, 0x00);
  w(5, 0xC0); // channel 3 unheld: 1 and 3 change together
  EXPECT_EQ(board->da_code(1), 4095u);
  EXPECT_EQ(board->da_code(3), 0u);
  EXPECT_DOUBLE_EQ(board->da_volts(3), -10.0);
  board->set_da_span(5.0, true);
  EXPECT_DOUBLE_EQ(board->da_volts(1), 4095.0 / 4096 * 5);
}

TEST_F(FifoBoardTest, KormaniSixteenBitPathNeedsTheEnhancedFeatures) {
  use({FifoMember::Kormani, 96});
  w(8, 7);
  w(12, 0x34);
  ASSERT_EQ(board->faults().size(), 1u);
  EXPECT_EQ(board->faults()[0].fault, FifoBoard::Fault::Disabled);
  w(8, 3);
  w(15, 0xA6);
  w(8, 7);
  EXPECT_EQ(r(14) & 0x40, 0); // 16-bit converters fitted
  w(12, 0x34);
  w(13, 0x12);
  w(5, 0x40); // channel 1
  EXPECT_EQ(board->da_code(1), 0x1234u);
  EXPECT_EQ(board->da_bits(1), 16);
  EXPECT_DOUBLE_EQ(board->da_volts(1), 0x1234 / 65536.0 * 20 - 10);
  w(4, 0x01);
  w(5, 0x41); // a 12-bit write still takes the 12-bit path
  EXPECT_EQ(board->da_code(1), 0x101u);
  EXPECT_EQ(board->da_bits(1), 12);

  use({FifoMember::Kormani, 95});
  w(8, 3);
  w(15, 0xA6);
  w(8, 7);
  EXPECT_EQ(r(14) & 0x40, 0x40);
}

TEST_F(FifoBoardTest, WaveformEntriesTakeDataAndAddressInEitherOrder) {
  use({FifoMember::Kormani, 96});
  w(8, 5);
  w(4, 0x21);
  w(5, 0x40 | 0x20 | 0x10 | 0x03); // channel 1, hold, load, code 0x321
  w(12, 0x05);
  w(13, 0x00);
  EXPECT_EQ(board->wave_entry(5), (FifoBoard::WaveEntry{true, 0x321, 12, 1, true}));

  w(8, 3);
  w(15, 0xA6);
  w(8, 7);
  w(12, 0xEF);
  w(13, 0xBE);
  w(8, 5);
  w(12, 0x10);
  w(13, 0x01);
  w(5, 0xC0 | 0x10); // channel 3, load
  EXPECT_EQ(board->wave_entry(0x110), (FifoBoard::WaveEntry{true, 0xBEEF, 16, 3, false}));
  EXPECT_EQ(board->da_code(1), 32768u); // loads leave the outputs alone
  EXPECT_EQ(board->da_code(3), 32768u);

  w(14, 0x16);
  EXPECT_EQ(r(14), 0x16);
  w(15, 0x01);
  w(15, 0x02);
  EXPECT_EQ(board->wave_commands(), (std::vector<uint8_t>{1, 2}));
}

TEST_F(FifoBoardTest, OutputBitsReadTheirLatchInputBitsTheirLines) {
  board->set_digital_input(1, 0x0F);
  board->set_digital_input(2, 0x30);
  w(8, 1);
  w(13, 0x5A);
  EXPECT_EQ(board->digital_output(1), 0x5A);
  EXPECT_EQ(r(13), 0x0F); // power-on: every port an input
  w(15, 0x80);            // mode set, all outputs: latches cleared
  EXPECT_EQ(board->digital_output(1), 0);
  w(13, 0x5A);
  EXPECT_EQ(r(13), 0x5A);
  w(15, 0x88); // port 2 upper half an input
  EXPECT_EQ(board->output_mask(2), 0x0F);
  w(14, 0xFF);
  EXPECT_EQ(r(14), 0x3F);
  w(15, 0x0E); // bit set/reset: port 2 bit 7 cleared
  EXPECT_EQ(board->digital_output(2), 0x7F);
  EXPECT_EQ(board->dio_config(), 0x88);
  r(15);
  EXPECT_EQ(board->faults().back().fault, FifoBoard::Fault::WriteOnly);

  w(1, 0x3C);
  EXPECT_EQ(board->aux_output(), 0x3C);
  board->set_aux_input(0x0A);
  EXPECT_EQ(r(4), 0x0A);

  use({FifoMember::Argola, std::nullopt}); // offset 15 is a fourth port, read back
  board->set_digital_input(0, 0x11);
  w(8, 1);
  w(15, 0xA5);
  EXPECT_EQ(board->digital_output(3), 0xA5);
  EXPECT_EQ(r(15), 0xA5);
  EXPECT_EQ(r(12), 0x11); // never written: its inputs
}

TEST_F(FifoBoardTest, EepromAndTrimDacsThroughPageThree) {
  use({FifoMember::Kormane, std::nullopt});
  w(8, 3);
  EXPECT_EQ(r(14) & 0x10, 0);
  // Factory references from address 32, 4.5 V first: integer 4 in bits 22-17, 50000.
  EXPECT_EQ(board->eeprom(32), 0x08);
  EXPECT_EQ(board->eeprom(33), 0xC3);
  EXPECT_EQ(board->eeprom(34), 0x50);

  w(15, 0x5C); // access key
  w(12, 0x5A);
  w(13, 0x70);
  w(14, (r(14) & 0x10) | 0x80); // write
  EXPECT_EQ(r(14) & 0x20, 0x20);
  EXPECT_EQ(r(4) & 0x40, 0x40);
  later(FifoBoard::kEepromWriteNs);
  EXPECT_EQ(r(14) & 0x20, 0);
  EXPECT_EQ(board->eeprom(0x70), 0x5A);
  EXPECT_EQ(board->access_key(), 0x5C);
  w(12, 0);
  w(13, 0x70);
  w(14, 0xC0); // read
  later(FifoBoard::kEepromReadNs);
  EXPECT_EQ(r(12), 0x5A);

  w(12, 200);
  w(13, 3);
  w(14, 0x10 | 0x08); // trim DAC 3, with the calibration multiplexer on
  EXPECT_EQ(r(14), 0x40 | 0x10);
  EXPECT_EQ(board->trim_dac(3), 200);
  EXPECT_EQ(convert(0, 0x00), 29491); // reference 0, 4.5 V: 4.5 / 5 x 32768 = 29491.2
  w(8, 3);
  EXPECT_EQ(r(0), 0x10); // the cal mux bit of the older sequences
  board->set_eeprom(3, 77);
  board->reset();
  EXPECT_EQ(board->trim_dac(3), 77); // power-up trims come from EEPROM 0-7
}

TEST_F(FifoBoardTest, EnhancedFeaturesCommandsOnlyOnMembersThatHaveThem) {
  use({FifoMember::Rufel, std::nullopt});
  w(8, 3);
  w(15, 0xA6);
  EXPECT_TRUE(board->enhanced());
  w(15, 0xA7);
  EXPECT_FALSE(board->enhanced());
  use({FifoMember::Korman, std::nullopt});
  w(8, 3);
  w(15, 0xA6);
  EXPECT_FALSE(board->enhanced());
  EXPECT_EQ(board->access_key(), 0xA6);
}

TEST_F(FifoBoardTest, AccessesTheRegistersDoNotTakeAreLoggedAsFaults) {
  board->write(2, Width::W16, 0x0102);
  EXPECT_EQ(board->read(8, Width::W16), 0xFFFFu);
  EXPECT_EQ(board->read(0, Width::W32), 0xFFFFFFFFu);
  EXPECT_EQ(r(9), 0xFF);
  w(8, 5); // no waveform page on a KORMAN
  EXPECT_EQ(r(14), 0xFF);
  w(15, 1);
  using F = FifoBoard::Fault;
  auto faults = board->faults();
  ASSERT_EQ(faults.size(), 6u);
  EXPECT_EQ(faults[0], (FifoBoard::Access{true, Width::W16, 2, 0, 0x0102, F::Width}));
  EXPECT_EQ(faults[1].fault, F::Width);
  EXPECT_EQ(faults[2].fault, F::Width);
  EXPECT_EQ(faults[3].fault, F::WriteOnly);
  EXPECT_EQ(faults[4], (FifoBoard::Access{false, Width::W8, 14, 5, 0xFF, F::Unmapped}));
  EXPECT_EQ(faults[5].fault, F::Unmapped);
  EXPECT_EQ(board->log().size(), 7u);
  EXPECT_EQ(board->log()[4], (FifoBoard::Access{true, Width::W8, 8, 0, 5, F::None}));
}

TEST_F(FifoBoardTest, StuckBusyBitsStayUpUntilReleased) {
  struct Case {
    FifoBoard::Busy bit;
    uint8_t page;
    uint32_t offset;
    uint8_t mask;
  };
  static const Case cases[] = {
      {FifoBoard::Busy::Sts, 0, 8, 0x80},      {FifoBoard::Busy::Wait, 0, 11, 0x80},
      {FifoBoard::Busy::DacBusy, 0, 4, 0x80},  {FifoBoard::Busy::Eeprom, 3, 14, 0x20},
      {FifoBoard::Busy::TrimDac, 3, 14, 0x40},
  };
  for (const auto &c : cases) {
    w(8, c.page);
    EXPECT_EQ(r(c.offset) & c.mask, 0);
    board->stick(c.bit);
    later(3000000 * kUs);
    EXPECT_EQ(r(c.offset) & c.mask, c.mask);
    board->stick(c.bit, false);
    EXPECT_EQ(r(c.offset) & c.mask, 0);
  }
}

TEST(FifoMembers, NamesRevisionsAndFifoSizes) {
  struct Case {
    FifoMember member;
    std::optional<uint8_t> revision;
    uint8_t reads;
    size_t fifo;
  };
  static const Case cases[] = {
      {FifoMember::Korman, std::nullopt, 48, 1024}, {FifoMember::Kormani, std::nullopt, 96, 2048},
      {FifoMember::Kormani, 80, 80, 1024},          {FifoMember::Kormane, 81, 81, 2048},
      {FifoMember::Kormane, 82, 82, 1024},          {FifoMember::Argola, std::nullopt, 80, 1024},
  };
  sim::Clock clock;
  for (const auto &c : cases) {
    FifoBoard board(clock, {c.member, c.revision});
    board.write(8, Width::W8, 3);
    EXPECT_EQ(board.read(15, Width::W8), c.reads);
    EXPECT_EQ(board.fifo_capacity(), c.fifo);
    EXPECT_EQ(sim::fifo_member_by_name(sim::fifo_member_name(c.member)), c.member);
  }
  EXPECT_FALSE(sim::fifo_member_by_name("korman"));
}

// What the board keeps of its traffic is bounded: the log is off until switched on
// and stops at its cap, refused accesses are kept up to theirs whether or not the log
// is, and so are waveform commands.
TEST(FifoBoardRecords, LogIsOffUntilSwitchedOnAndEveryRecordStopsAtItsCap) {
  sim::Clock clock;
  FifoBoard board(clock, {FifoMember::Kormani, 96});
  board.write(FifoBoard::kAuxOut, Width::W8, 0x11);
  board.write(FifoBoard::kLowChan, Width::W16, 0x0102); // a width fault
  EXPECT_TRUE(board.log().empty());
  ASSERT_EQ(board.faults().size(), 1u);
  EXPECT_EQ(board.faults()[0],
            (FifoBoard::Access{true, Width::W16, 2, 0, 0x0102, FifoBoard::Fault::Width}));

  board.clear_log();
  board.keep_log(true);
  const size_t extra = 3;
  for (size_t i = 0; i < FifoBoard::kLogLimit + extra; ++i)
    board.write(FifoBoard::kAuxOut, Width::W8, static_cast<uint8_t>(i));
  std::vector<FifoBoard::Access> log = board.log();
  ASSERT_EQ(log.size(), FifoBoard::kLogLimit);
  EXPECT_EQ(log.front(), (FifoBoard::Access{true, Width::W8, 1, 0, 0, FifoBoard::Fault::None}));
  EXPECT_EQ(log.back().value, (FifoBoard::kLogLimit - 1) & 0xFF); // the first ones are kept
  EXPECT_EQ(board.log_dropped(), extra);
  EXPECT_EQ(board.aux_output(), (FifoBoard::kLogLimit + extra - 1) & 0xFF); // all were done

  for (size_t i = 0; i < FifoBoard::kFaultLimit + extra; ++i)
    board.read(FifoBoard::kLowChan, Width::W8); // write-only
  EXPECT_EQ(board.faults().size(), FifoBoard::kFaultLimit);
  EXPECT_EQ(board.log_dropped(), extra + FifoBoard::kFaultLimit + extra);

  board.clear_log();
  EXPECT_TRUE(board.log().empty());
  EXPECT_TRUE(board.faults().empty());
  EXPECT_EQ(board.log_dropped(), 0u);
  board.write(FifoBoard::kAuxOut, Width::W8, 0x22); // recording goes on after a clear
  ASSERT_EQ(board.log().size(), 1u);
  board.keep_log(false);
  board.write(FifoBoard::kAuxOut, Width::W8, 0x33);
  EXPECT_EQ(board.log().size(), 1u);

  board.write(FifoBoard::kStatus, Width::W8, FifoBoard::kPageWaveform);
  for (size_t i = 0; i < FifoBoard::kWaveCommandLimit + extra; ++i)
    board.write(15, Width::W8, static_cast<uint8_t>(i));
  std::vector<uint8_t> commands = board.wave_commands();
  ASSERT_EQ(commands.size(), FifoBoard::kWaveCommandLimit);
  EXPECT_EQ(commands[1], 1);
}

} // namespace
