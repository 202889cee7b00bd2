// sbc_analog_test.cpp - the single-board computers' polled A/D and D/A operations at
// register level: each member's A/D settings with the EEPROM block it loads, a scan in
// both variants, the busy-bit time-outs and their texts; D/A convert, convert scan and
// MIRADAIII's D/A settings and set page.
#include "sbc_fixture.h"

#include "core/api_records.h"

#include <string>

namespace {

using brdtest::expect_error;
using brdtest::PortWrites;

BRDADSETTINGS settings(uint8_t channel, uint8_t gain, uint8_t polarity, uint8_t ad_diff,
                       uint8_t interval, uint8_t load_cal = 0) {
  BRDADSETTINGS s{};
  s.CurrentChannel = channel;
  s.Gain = gain;
  s.Polarity = polarity;
  s.AdDiff = ad_diff;
  s.ScanInterval = interval;
  s.LoadCal = load_cal;
  return s;
}

class SbcAnalog : public brdtest::SbcTest {};

// Channel 5, gain 2, unipolar, single-ended, scan interval 3; page-2 offset 13 holds 0xC0.
TEST_F(SbcAnalog, AdSettingsOfEachMember) {
  const struct {
    uint8_t type;
    PortWrites writes;
    uint32_t min_ms;
  } cases[] = {
      // Bits 4, 6 and 7 of offset 13 kept; 0x25 always; 8 unipolar; 2 single-ended.
      {BRD_MIRADAIII,
       {{3, 2}, {2, 0x55}, {3, 0x22}, {13, 0xEF}, {14, 1}, {3, 0x02}, {0, 0x10}},
       0},
      // The enhanced features before the loading and each page; offset 13 written whole;
      // unipolar gain 2 settles for 500 ms.
      {BRD_MIRADAII,
       {{3, 2},
        {2, 0x55},
        {1, 0xA5},
        {1, 0xA5},
        {3, 0x22},
        {13, 0x0F},
        {14, 1},
        {1, 0xA5},
        {3, 0x02},
        {0, 0x10}},
       520},
      {BRD_MIRADA, {{3, 2}, {2, 0x55}, {0, 0x10}}, 0},
      {BRD_ZELD, {{3, 2}, {2, 0x55}, {0, 0x10}}, 0},
      {BRD_VANTIS, {{3, 2}, {3, 0x22}, {13, 0x0F}, {3, 0x02}, {2, 0x55}, {0, 0x10}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int{c.type});
    init(c.type);
    set_reg(13, 0xC0);
    io().clear_log();
    const uint32_t before = machine().clock().read_ms();
    ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, settings(5, 2, 1, 0, 3)), 0) << brd::last_error_text();
    EXPECT_EQ(reg_writes(), c.writes);
    EXPECT_GE(machine().clock().read_ms() - before, c.min_ms);
    EXPECT_EQ(board_->LowChannel, 5);
    EXPECT_EQ(board_->HighChannel, 5);

    io().clear_log();
    expect_error(command(BRDCMD_ADSETSETTINGS, settings(5, 4, 0, 0, 0)), 5,
                 "INVALID GAIN SPECIFIED");
    expect_error(command(BRDCMD_ADSETSETTINGS, settings(16, 0, 0, 0, 0)), 5,
                 "INVALID NUM OF CHANNELS SPECIFIED");
    EXPECT_TRUE(reg_writes().empty());
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// Bipolar, differential, another interval: offset 13 without bits 1 and 3, offset 14 0.
TEST_F(SbcAnalog, MiradaiiiBipolarDifferential) {
  init(BRD_MIRADAIII);
  set_reg(13, 0xFF);
  ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, settings(0, 0, 0, 1, 2)), 0);
  EXPECT_EQ(writes_to(13), (std::vector<uint32_t>{0xF5}));
  EXPECT_EQ(writes_to(14), (std::vector<uint32_t>{0}));
}

// The block of unipolar gain 2 starts at (1 x 4 + 2 + 16) x 4 = 88: EEPROM bytes 88-91
// go to trim DACs 0-3, each read with the access key.
TEST_F(SbcAnalog, LoadCalCopiesTheSettingsEepromBlockIntoTrimDacs0To3) {
  init(BRD_MIRADAIII);
  io().script(base() + 12, {0x11, 0x22, 0x33, 0x44});
  // Idle, with the calibration multiplexer on: every command keeps bit 4.
  io().on_read(base() + 14, [](uint32_t) { return 0x10u; });
  ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, settings(0, 2, 1, 0, 0, 1)), 0)
      << brd::last_error_text();
  const std::vector<uint32_t> addresses = {88, 0, 89, 1, 90, 2, 91, 3, 0x2F};
  EXPECT_EQ(writes_to(13), addresses);
  EXPECT_EQ(writes_to(12), (std::vector<uint32_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(writes_to(15), (std::vector<uint32_t>(4, 0x5A)));
  const std::vector<uint32_t> commands = {0xD0, 0x18, 0xD0, 0x18, 0xD0, 0x18, 0xD0, 0x18, 0};
  EXPECT_EQ(writes_to(14), commands); // read, trim write; at the end the scan interval

  // A trim DAC that stays busy ends the settings as a software failure, on page 0.
  io().on_read(base() + 14, [](uint32_t) { return 0x40u; });
  io().clear_log();
  expect_error(command(BRDCMD_ADSETSETTINGS, settings(0, 2, 1, 0, 0, 1)), 2,
               "OPERATION TIMED OUT");
  EXPECT_EQ(reg_writes().back(), (std::pair<uint32_t, uint32_t>{3, 0x02}));
}

// Channels 7 to 3 are read as 3 to 7, and the record is left with 3 and 7; MIRADA,
// ZELD and VANTIS write the scan bit once more before they exchange the channels.
TEST_F(SbcAnalog, ScanReadsTheRangeInOrderAndFixesTheRecord) {
  for (uint8_t type : {BRD_MIRADAIII, BRD_MIRADAII, BRD_MIRADA, BRD_VANTIS}) {
    SCOPED_TRACE(int{type});
    init(type);
    set_reg(3, 0x01);
    io().script(base(), {100, 101, 102, 103, 104});
    io().clear_log();
    int16_t samples[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    BRDADSCAN scan{7, 3, samples};
    ASSERT_EQ(command(BRDCMD_ADSCAN, &scan), 0) << brd::last_error_text();
    EXPECT_EQ(scan.LowChannel, 3);
    EXPECT_EQ(scan.HighChannel, 7);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(samples[i], 100 + i);
    EXPECT_EQ(samples[5], -1);
    PortWrites expected = {{2, 0x73}, {3, 0x05}, {0, 0x80}};
    if (type == BRD_MIRADA || type == BRD_VANTIS) expected.insert(expected.begin(), {3, 0x05});
    EXPECT_EQ(reg_writes(), expected);
    int words = 0;
    for (const auto &a : io().log())
      words += !a.write && a.port == base() && a.width == sim::Width::W16;
    EXPECT_EQ(words, 5);

    // The same range again is not rewritten.
    io().clear_log();
    ASSERT_EQ(command(BRDCMD_ADSCAN, &scan), 0);
    EXPECT_TRUE(writes_to(2).empty());
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

TEST_F(SbcAnalog, ScanAndChannelRefusals) {
  init(BRD_MIRADAIII);
  int16_t samples[16];
  BRDADSCAN scan{0, 15, nullptr};
  expect_error(command(BRDCMD_ADSCAN, &scan), 5, "INVALID SAMPLE VALUES ARRAY");
  scan = {16, 0, samples};
  expect_error(command(BRDCMD_ADSCAN, &scan), 5, "INVALID LOW CHANNEL SPECIFIED");
  scan = {0, 16, samples};
  expect_error(command(BRDCMD_ADSCAN, &scan), 5, " INVALID HIGH CHANNEL SPECIFIED");
  scan = {16, 0, nullptr};
  expect_error(command(BRDCMD_ADSETCHANNEL, &scan), 5, "INVALID LOW CHANNEL SPECIFIED");
  scan = {0, 16, nullptr};
  expect_error(command(BRDCMD_ADSETSCAN, &scan), 5, "INVALID HIGH CHANNEL SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());
  scan = {2, 9, nullptr};
  ASSERT_EQ(command(BRDCMD_ADSETSCAN, &scan), 0);
  EXPECT_EQ(reg_writes(), (PortWrites{{2, 0x92}}));
  EXPECT_EQ(board_->LowChannel, 2);
  EXPECT_EQ(board_->HighChannel, 9);
}

TEST_F(SbcAnalog, SampleAndItsTimeOuts) {
  init(BRD_MIRADAIII);
  set_reg(3, 0x25); // gain 1, scan, page 2: written back as gain 1 alone
  io().script(base(), {0xFFFE});
  int16_t sample = 0;
  ASSERT_EQ(command(BRDCMD_ADSAMPLE, &sample), 0);
  EXPECT_EQ(sample, -2);
  EXPECT_EQ(reg_writes(), (PortWrites{{3, 0x01}, {0, 0x80}}));

  io().on_read(base() + 3, [](uint32_t) { return 0x20u; }); // WAIT never clears
  io().clear_log();
  expect_error(command(BRDCMD_ADSAMPLE, &sample), 20, "WAIT BIT TIMED OUT");
  EXPECT_TRUE(writes_to(0).empty());
  io().on_read(base() + 3, [](uint32_t) { return 0x80u; }); // STS never clears
  expect_error(command(BRDCMD_ADSAMPLE, &sample), 20, "STS BIT TIMED OUT");
  int16_t samples[2];
  BRDADSCAN scan{0, 1, samples};
  expect_error(command(BRDCMD_ADSCAN, &scan), 20, "STS BIT TIMED OUT");
}

TEST_F(SbcAnalog, DaConvertWritesLowByteThenHighBitsWithTheChannel) {
  init(BRD_MIRADAII);
  ASSERT_EQ(command(BRDCMD_DACONVERT, brd::DaConvertRecord{3, 0x0ABC}), 0);
  EXPECT_EQ(reg_writes(), (PortWrites{{6, 0xBC}, {7, 0xCA}}));
  io().clear_log();
  expect_error(command(BRDCMD_DACONVERT, brd::DaConvertRecord{4, 0}), 5,
               "INVALID NUM CHANNELS SPECIFIED");
  expect_error(command(BRDCMD_DACONVERT, brd::DaConvertRecord{0, 4096}), 5,
               "INVALID OUTPUT CODE SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());
  io().on_read(base() + 3, [](uint32_t) { return 0x10u; }); // D/A busy never clears
  expect_error(command(BRDCMD_DACONVERT, brd::DaConvertRecord{1, 5}), 20, "OPERATION TIMED OUT");
}

// The valid codes of the enabled channels are written; one out of range is reported
// after them.
TEST_F(SbcAnalog, DaConvertScan) {
  init(BRD_MIRADA);
  uint32_t codes[4] = {0x123, 0x456, 0x1000, 0xFFF};
  BRDDASCAN scan{};
  scan.ChannelEnable[0] = scan.ChannelEnable[2] = scan.ChannelEnable[3] = 1;
  scan.OutputCodes = codes;
  expect_error(command(BRDCMD_DACONVERTSCAN, &scan), 5, "INVALID DA CODE");
  EXPECT_EQ(reg_writes(), (PortWrites{{6, 0x23}, {7, 0x01}, {6, 0xFF}, {7, 0xCF}}));
  codes[2] = 0x800;
  io().clear_log();
  ASSERT_EQ(command(BRDCMD_DACONVERTSCAN, &scan), 0);
  EXPECT_EQ(writes_to(7), (std::vector<uint32_t>{0x01, 0x88, 0xCF}));
  scan.OutputCodes = nullptr;
  expect_error(command(BRDCMD_DACONVERTSCAN, &scan), 5, "INVALID OUTPUT CODE SPECIFIED");
  scan.OutputCodes = codes;
  io().on_read(base() + 3, [](uint32_t) { return 0x10u; });
  io().clear_log();
  expect_error(command(BRDCMD_DACONVERTSCAN, &scan), 20, "DACBUSY STUCK HIGH");
  EXPECT_EQ(writes_to(7), (std::vector<uint32_t>{0x01})); // the first channel only
}

// D/A settings keep bits 0-3 of page-2 offset 13, set bit 5, and bit 4 for Polarity 0;
// the page stays 2.
TEST_F(SbcAnalog, MiradaiiiDaSettingsAndSetPage) {
  init(BRD_MIRADAIII);
  set_reg(3, 0xF5);
  set_reg(13, 0xCB);
  BRDDASETTINGS da{};
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &da), 0);
  EXPECT_EQ(reg_writes(), (PortWrites{{3, 0x25}, {13, 0x3B}}));
  da.Polarity = 1;
  io().clear_log();
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &da), 0);
  EXPECT_EQ(writes_to(13), (std::vector<uint32_t>{0x2B}));
  da.Polarity = 2;
  io().clear_log();
  expect_error(command(BRDCMD_DASETSETTINGS, &da), 5, "INVALID POLARITY SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());

  // Set page, and the enhanced-features command, which on this board is set page too.
  set_reg(3, 0xF5);
  uint32_t page = 1;
  ASSERT_EQ(command(BRDCMD_SETPAGE, &page), 0);
  page = 2;
  ASSERT_EQ(command(BRDCMD_ENHANCEDFEATURESENABLE, &page), 0);
  EXPECT_EQ(reg_writes(), (PortWrites{{3, 0x15}, {3, 0x25}}));
  io().clear_log();
  page = 3;
  expect_error(command(BRDCMD_SETPAGE, &page), 5, "INVALID PAGE SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());
}

} // namespace
