// fifo_model_test.cpp - the FIFO family's operations against the behavioural board model:
// D/A outputs in volts, the digital shadow against what the lines show, the counters the
// rate setting programs, and settings, sample and scan through a real initialisation.
#include "boards_fixture.h"
#include "core/api_records.h"
#include "sim/devices/fifo_board.h"

namespace {

using brdtest::BoardTest;
using sim::FifoBoard;

// Runs driver commands on a modelled board and then reads the result back from the model. A test
// calls start() first, which puts the board at 0x300, initialises it and returns the handle that
// command() and dio() need. Driver and test share the model through model_, so a test can set
// inputs and EEPROM bytes before a command and read outputs, counters and logged writes after it.
// Most tests end by checking that the model recorded no faults.
class FifoModel : public BoardTest {
protected:
  // A board of `member` at 0x300, initialised through its router.
  uint16_t start(uint8_t type, sim::FifoMember member, std::optional<uint8_t> revision = {},
                 bool da16 = false) {
    // The model has to be in the machine before init() runs, because initialisation already talks
    // to the board at 0x300.
    model_ = &machine().add_device<FifoBoard>(0x300, FifoBoard::kLength, machine().clock(),
                                              sim::FifoBoardConfig{member, revision});
    model_->keep_log(true); // counter_writes() reads it
    BRDINITPARAMS params = block(0x300, 5);
    params.Setting51 = da16;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void; after a failed init the test goes on with whatever handle is in the block.
    EXPECT_EQ(init(type, params), 0) << brd::last_error_text();
    return params.Handle;
  }
  // The record is cleared on each call and kept in dio_, so after an input command the test reads
  // the answer from dio_.Value. An input call passes value 0, so a nonzero answer there was stored
  // by the driver.
  BRDERROR dio(uint16_t h, uint16_t code, uint8_t port, uint8_t value = 0, uint8_t bit = 0) {
    dio_ = {};
    dio_.Port = port;
    dio_.Value = value;
    dio_.Bit = bit;
    return command(h, code, &dio_);
  }
  // The bytes written to a counter's data register on page 0, in order.
  std::vector<uint8_t> counter_writes(int counter) const {
    std::vector<uint8_t> out;
    // Page and offset are both compared, because the board shows different registers at one offset
    // depending on the page. Counter 1, for example, is offset 13 on the counter page.
    for (const FifoBoard::Access &a : model_->log())
      if (a.write && a.page == FifoBoard::kPageCounters && a.offset == 12u + counter)
        out.push_back(static_cast<uint8_t>(a.value));
    return out;
  }
  FifoBoard *model_ = nullptr;
  BRDDIOPARAMS dio_{};
};

TEST_F(FifoModel, ConvertedCodeComesOutAsTheExpectedVoltage) {
  uint16_t h = start(BRD_KORMAN, sim::FifoMember::Korman);
  model_->set_da_span(10.0, false); // +-10 V
  brd::DaConvertRecord r{1, 3072};  // 3072 / 4096 x 20 - 10 = 5 V
  ASSERT_EQ(command(h, BRDCMD_DACONVERT, &r), 0);
  EXPECT_DOUBLE_EQ(model_->da_volts(1), 5.0);
  EXPECT_TRUE(model_->faults().empty());
  EXPECT_NE(brd::board_info(h)->ChannelHook, nullptr); // the set-channel operation
}

// OutputCodes is indexed by channel, not packed over the enabled ones: channel 1 is left out, yet
// channel 2 takes codes[2], 2048 / 4096 x 5 = 2.5 V. Packed codes would have put 2048 elsewhere.
TEST_F(FifoModel, ScanTogetherChangesEveryOutputAtTheLastChannel) {
  uint16_t h = start(BRD_KORMANE, sim::FifoMember::Kormane);
  model_->set_da_span(5.0, true); // 0 to 5 V
  uint32_t codes[4] = {1024, 0, 2048, 4095};
  BRDDASCAN scan{};
  scan.ChannelEnable[0] = scan.ChannelEnable[2] = scan.ChannelEnable[3] = 1;
  scan.OutputCodes = codes;
  ASSERT_EQ(command(h, BRDCMD_DACONVERTSCAN, &scan), 0);
  EXPECT_DOUBLE_EQ(model_->da_volts(0), 1.25);
  EXPECT_DOUBLE_EQ(model_->da_volts(2), 2.5);
  EXPECT_DOUBLE_EQ(model_->da_volts(3), 4095.0 / 4096 * 5);
  EXPECT_TRUE(model_->faults().empty());
}

// The last argument of start() sets Setting51, which brings up 16-bit outputs. 49152 does not fit
// in 12 bits, so the full code must reach the DAC to give 5 V.
TEST_F(FifoModel, KormaniSixteenBitCodeReachesTheOutput) {
  uint16_t h = start(BRD_KORMANI, sim::FifoMember::Kormani, 96, true);
  model_->set_da_span(10.0, false);
  brd::DaConvertRecord r{2, 49152}; // 49152 / 65536 x 20 - 10 = 5 V
  ASSERT_EQ(command(h, BRDCMD_DACONVERT, &r), 0);
  EXPECT_EQ(model_->da_bits(2), 16);
  EXPECT_DOUBLE_EQ(model_->da_volts(2), 5.0);
}

TEST_F(FifoModel, BitOutputStartsFromTheShadowNotFromTheLines) {
  uint16_t h = start(BRD_KORMAN, sim::FifoMember::Korman);
  uint8_t config[1] = {0x89}; // ports 0 and 1 outputs, port 2 inputs
  ASSERT_EQ(command(h, BRDCMD_DIOSETCONFIG, config), 0);
  ASSERT_EQ(dio(h, BRDCMD_DIOOUTPUTBYTE, 1, 0x0F), 0);
  ASSERT_EQ(dio(h, BRDCMD_DIOINPUTBYTE, 1), 0);
  EXPECT_EQ(dio_.Value, 0x0F);
  // Bit 7 is added to the byte written before: 0x0F | 0x80 = 0x8F. The low four bits would be lost
  // if the driver wrote the new bit alone.
  ASSERT_EQ(dio(h, BRDCMD_DIOOUTPUTBIT, 1, 1, 7), 0);
  EXPECT_EQ(model_->digital_output(1), 0x8F);
  model_->set_digital_input(2, 0xF0);
  // A single-bit read is shifted down to 0 or 1: bit 4 of 0xF0 comes back as 1, not 0x10.
  ASSERT_EQ(dio(h, BRDCMD_DIOINPUTBIT, 2, 0, 4), 0);
  EXPECT_EQ(dio_.Value, 1);
  EXPECT_TRUE(model_->faults().empty());
}

// Bit 6 joins the 0x01 already on the port, 0x01 | 0x40 = 0x41. No DIOSETCONFIG command comes
// first here, unlike in the KORMAN test.
TEST_F(FifoModel, ArgolaBitOutputStartsFromWhatThePortReads) {
  uint16_t h = start(BRD_ARGOLA, sim::FifoMember::Argola);
  ASSERT_EQ(dio(h, BRDCMD_DIOOUTPUTBYTE, 3, 0x01), 0); // the fourth port
  ASSERT_EQ(dio(h, BRDCMD_DIOOUTPUTBIT, 3, 1, 6), 0);
  EXPECT_EQ(model_->digital_output(3), 0x41);
}

TEST_F(FifoModel, SetRateProgramsDivisorsWhoseProductIsTheClockOverTheRate) {
  uint16_t h = start(BRD_KORMAN, sim::FifoMember::Korman);
  // Initialisation has been logged too, so the log is emptied to leave just the counter writes of
  // the rate command.
  model_->clear_log();
  float rate = 1000.0f;
  ASSERT_EQ(command(h, BRDCMD_COUNTERSETRATE, &rate), 0);
  EXPECT_FLOAT_EQ(brd::board_info(h)->PacerRate, 1000.0f);
  // The low byte goes first: 0x2710 = 10000, which is 10 MHz / 1000 Hz.
  EXPECT_EQ(counter_writes(0), (std::vector<uint8_t>{0x10, 0x27})); // 10000
  std::vector<uint8_t> c1 = counter_writes(1), c2 = counter_writes(2);
  ASSERT_EQ(c1.size(), 2u);
  ASSERT_EQ(c2.size(), 2u);
  // Only the product is fixed, so any pair of divisors that multiplies to 10000 passes. The size
  // checks above keep the indexing within the vectors.
  EXPECT_EQ((c1[0] + c1[1] * 256) * (c2[0] + c2[1] * 256), 10000);
  EXPECT_EQ(model_->timer().mode(1), 2);
  EXPECT_EQ(model_->timer().mode(2), 2);
  EXPECT_TRUE(model_->faults().empty());
}

TEST_F(FifoModel, SettingsSampleAndScanThroughTheMultiplexer) {
  uint16_t h = start(BRD_KORMANI, sim::FifoMember::Kormani);
  model_->set_input(3, sim::Signal::constant(1.25));
  model_->set_input(4, sim::Signal::constant(-2.5));
  BRDADSETTINGS s{};
  s.CurrentChannel = 3; // +-5 V, gain 1
  ASSERT_EQ(command(h, BRDCMD_ADSETSETTINGS, &s), 0);
  int16_t sample = 0;
  ASSERT_EQ(command(h, BRDCMD_ADSAMPLE, &sample), 0);
  EXPECT_EQ(sample, 8192); // 1.25 / 5 x 32768
  int16_t samples[2] = {};
  BRDADSCAN scan{3, 4, samples};
  ASSERT_EQ(command(h, BRDCMD_ADSCAN, &scan), 0);
  EXPECT_EQ(samples[0], 8192);
  // Channel 4 reads -2.5 / 5 x 32768 = -16384. The scan takes its channels from its own record, 3
  // to 4, whereas the single sample used the current channel from the settings.
  EXPECT_EQ(samples[1], -16384);
  s.LoadCal = 1; // the stored trim values of code 0 go to the trim DACs
  // The EEPROM bytes are placed before the settings command, which is what reads them. Trims 0 and
  // 3 get different values, so a copy that mixed up the indices would show.
  model_->set_eeprom(64 + 0, 0x11);
  model_->set_eeprom(64 + 3, 0x44);
  ASSERT_EQ(command(h, BRDCMD_ADSETSETTINGS, &s), 0);
  EXPECT_EQ(model_->trim_dac(0), 0x11);
  EXPECT_EQ(model_->trim_dac(3), 0x44);
  EXPECT_EQ(model_->eeprom(3), 0x44); // the KORMANI copies them to the power-up values
  EXPECT_TRUE(model_->faults().empty());
}

// Both waits end with code 20, so the text is what tells which busy bit never cleared. A read
// stops at the A/D status bit and an output at the DAC's.
TEST_F(FifoModel, StuckBusyBitsTimeOut) {
  uint16_t h = start(BRD_KORMAN, sim::FifoMember::Korman);
  model_->stick(FifoBoard::Busy::Sts);
  int16_t sample = 0;
  EXPECT_EQ(command(h, BRDCMD_ADSAMPLE, &sample), 20);
  EXPECT_STREQ(brd::last_error_text(), "STS BIT TIMED OUT");
  model_->stick(FifoBoard::Busy::DacBusy);
  brd::DaConvertRecord r{0, 1};
  EXPECT_EQ(command(h, BRDCMD_DACONVERT, &r), 20);
  EXPECT_STREQ(brd::last_error_text(), "DACBUSY BIT TIMED OUT");
}

} // namespace
