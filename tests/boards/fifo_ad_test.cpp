// fifo_ad_test.cpp - the FIFO family's polled A/D operations at register level: the
// settings' checks and configuration code, the input configuration's channel table, the
// settle and busy time-outs, the scan with its wrap, and the calibration loading paths.
#include "boards/fifo_ad.h"
#include "hw/ports.h"
#include "regs_fixture.h"

#include <array>

namespace {

using brdtest::expect_error;
using brdtest::Writes;

// Offset 8 is read here as the status, though a write to it selects the register page; offset 11
// takes the settings code and reads back the wait bit in bit 7.
constexpr uint32_t kStatus = 8, kAnalog = 11;
constexpr uint32_t kKey = 0x5A; // the EEPROM access key of the board's firmware

class FifoAd : public brdtest::RegsTest {
protected:
  // The hook looks at status_ on each read, so a test can change the input configuration or hold
  // STS after board() and the next command sees it.
  void SetUp() override {
    RegsTest::SetUp();
    regs().on_read(kStatus, [this](uint32_t) { return status_; });
  }
  // The buffer can stay null because setting the channels stores no samples; only the two ends are
  // used.
  BRDERROR set_channel(uint8_t low, uint8_t high) {
    BRDADSCAN scan{low, high, nullptr};
    return command(BRDCMD_ADSETCHANNEL, &scan);
  }
  // With load_cal left at 0 the settings command writes no calibration registers, which keeps the
  // exact write lists below short.
  static BRDADSETTINGS settings(uint8_t channel, uint8_t gain, uint8_t range, uint8_t polarity,
                                uint8_t interval = 0, uint8_t load_cal = 0) {
    BRDADSETTINGS s{};
    s.CurrentChannel = channel;
    s.Gain = gain;
    s.Range = range;
    s.Polarity = polarity;
    s.ScanInterval = interval;
    s.LoadCal = load_cal;
    return s;
  }
  // Bits 6-5 carry the input configuration and bit 7 is STS, so 0xE0 is this same configuration
  // with the converter held busy.
  uint32_t status_ = 0x60; // all 32 inputs single-ended, converter idle
};

// The first three rows also carry the faults that are checked later: {2, 2, 4} is wrong in all
// three fields, yet the range text must come back. That is what pins the order.
TEST_F(FifoAd, SettingsCheckRangePolarityGainInThatOrderBeforeAnyRegister) {
  struct Case {
    uint8_t range, polarity, gain;
    const char *text;
  };
  const Case cases[] = {
      {2, 2, 4, "INVALID RANGE SPECIFIED"},
      {1, 2, 4, "INVALID POLARITY SPECIFIED"},
      {1, 1, 4, "INVALID GAIN SPECIFIED"},
      {0, 1, 0, "INVALID INPUT RANGE AND RESOLUTION"}, // unipolar only on the 10 V range
      {0, 1, 3, "INVALID INPUT RANGE AND RESOLUTION"},
  };
  board(BRD_KORMAN);
  for (const Case &c : cases) {
    BRDADSETTINGS s = settings(0, c.gain, c.range, c.polarity);
    expect_error(command(BRDCMD_ADSETSETTINGS, &s), 5, c.text);
    // The log holds reads as well as writes, so a refused setting may not even have polled the
    // board.
    EXPECT_TRUE(regs().log().empty()) << c.text;
  }
}

// Range 1 gives 8, polarity 1 gives 4 and gain 3 is added as it is: 0x0F, with interval 2 shifted
// to 0x20 on top. The single channel goes to both ends, and the writes to offsets 9 and 7 come
// last.
TEST_F(FifoAd, SettingsWriteTheCodeSetTheChannelAndDisarmTheBoard) {
  board(BRD_KORMAN);
  BRDADSETTINGS s = settings(5, 3, 1, 1, 2); // 8 + 4 + 3, scan interval 2 in bits 5-4
  ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, &s), 0);
  EXPECT_EQ(written(), (Writes{{11, 0x2F}, {2, 5}, {3, 5}, {9, 0}, {7, 2}}));
  // The cached ends must follow the registers, because a scan compares against them to decide
  // whether to write the channels again.
  EXPECT_EQ(brd::board_info(0)->LowChannel, 5);
  EXPECT_EQ(brd::board_info(0)->HighChannel, 5);
}

// Masking 5 to two bits would give interval 1 and code 0x1F; the members other than the KORMAN get
// 3 instead, 0x30 + 0x0F = 0x3F. On the KORMAN bits 5-4 end up 0.
TEST_F(FifoAd, ScanIntervalFiveMeansThreeExceptOnTheKorman) {
  const std::pair<uint8_t, uint8_t> cases[] = {
      {BRD_KORMAN, 0x0F}, {BRD_KORMANE, 0x3F}, {BRD_KORMANI, 0x3F},
      {BRD_RUFEL, 0x3F},  {BRD_ARGOLA, 0x3F},
  };
  for (auto [type, code] : cases) {
    board(type);
    // Clearing the log makes front() the first write of this command, which is the settings code,
    // ahead of the channels.
    regs().clear_log();
    BRDADSETTINGS s = settings(0, 3, 1, 1, 5);
    ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, &s), 0);
    EXPECT_EQ(written().front(), std::make_pair(kAnalog, uint32_t{code})) << int(type);
  }
}

// The two ends have limits of their own: with status 0x00 a high channel of 16 passes while a low
// one does not. With 0x40 the valid channels have a gap, as 20 is refused but 24 accepted. A low
// end above the high one is allowed (31-0 with 0x60).
TEST_F(FifoAd, InputConfigurationDecidesTheChannelsAccepted) {
  struct Case {
    uint32_t status; // bits 6-5
    uint8_t low, high;
    bool accepted;
  };
  const Case cases[] = {
      {0x00, 0, 16, true},  {0x00, 16, 16, false}, {0x00, 15, 15, true},  {0x00, 0, 17, false},
      {0x20, 0, 23, true},  {0x20, 24, 0, false},  {0x20, 0, 24, false},  {0x40, 15, 24, true},
      {0x40, 20, 0, false}, {0x40, 0, 20, false},  {0x40, 31, 16, false}, {0x60, 31, 0, true},
      {0x60, 32, 0, false}, {0x60, 0, 32, false},  {0xE0, 31, 31, true}, // STS set does not matter
                                                                         // here
  };
  board(BRD_KORMAN);
  for (const Case &c : cases) {
    status_ = c.status;
    regs().clear_log();
    // Without this reset a refused row would find the channel cached by an accepted row before it,
    // and the last check could not tell whether the refusal touched the cache.
    brd::board_info(0)->LowChannel = brd::kNoChannel;
    BRDERROR rc = set_channel(c.low, c.high);
    if (c.accepted) {
      EXPECT_EQ(rc, 0) << c.status << " " << int(c.low) << "-" << int(c.high);
      EXPECT_EQ(written(), (Writes{{2, c.low}, {3, c.high}}));
      continue;
    }
    expect_error(rc, 5, "INVALID CHANNEL SPECIFIED");
    // Only writes are ruled out here, since the status has to be read before the channels can be
    // judged.
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(brd::board_info(0)->LowChannel, brd::kNoChannel);
  }
}

TEST_F(FifoAd, StuckWaitBitTimesOutOnTheVirtualClockAndCachesNothing) {
  board(BRD_KORMAN);
  // Bit 7 of offset 11 never clears, so each wait runs to its limit; the clock is virtual and the
  // test itself does not sleep.
  regs().on_read(kAnalog, [](uint32_t) { return 0x80u; });
  uint32_t start = brd::TimeMs(nullptr);
  expect_error(set_channel(1, 2), 20, "WAIT BIT TIMED OUT");
  // Both ends were written, each followed by its full wait.
  EXPECT_EQ(written(), (Writes{{2, 1}, {3, 2}}));
  EXPECT_GE(brd::TimeMs(nullptr) - start, 6000u);
  EXPECT_EQ(brd::board_info(0)->LowChannel, brd::kNoChannel);

  // These settings are valid, so the error must be the time-out's 20 and not the 5 of a parameter
  // check.
  BRDADSETTINGS s = settings(1, 0, 1, 0);
  expect_error(command(BRDCMD_ADSETSETTINGS, &s), 20, "WAIT BIT TIMED OUT");
}

// 0xE0 keeps the 32 single-ended inputs of the default status and adds STS, so the channels stay
// valid and the busy converter alone can fail the commands.
TEST_F(FifoAd, StuckStsBitFailsSampleAndScan) {
  board(BRD_KORMAN);
  status_ = 0xE0;
  int16_t sample = 0;
  expect_error(command(BRDCMD_ADSAMPLE, &sample), 20, "STS BIT TIMED OUT");
  int16_t buffer[2] = {};
  BRDADSCAN scan{0, 1, buffer};
  expect_error(command(BRDCMD_ADSCAN, &scan), 20, "STS BIT TIMED OUT");
}

// 0x8001 has the top bit set and must arrive as -32767, bit for bit. No write to offsets 2 or 3
// may appear: the sample is taken on whatever channel was set before.
TEST_F(FifoAd, SampleConvertsWithoutTouchingTheChannel) {
  board(BRD_KORMANE);
  regs().script(0, {0x8001});
  int16_t sample = 0;
  ASSERT_EQ(command(BRDCMD_ADSAMPLE, &sample), 0);
  EXPECT_EQ(sample, static_cast<int16_t>(0x8001));
  EXPECT_EQ(written(), (Writes{{7, 0}, {0, 0xFF}}));
}

// From 30 to 1 the scan passes 31 and 0, four samples in all. The script holds eight values,
// enough for two scans, and the buffer has two spare entries that must remain 0 to show nothing is
// stored past the fourth.
TEST_F(FifoAd, ScanWrapsFrom31To0AndRewritesTheChannelsOnlyWhenTheyChange) {
  board(BRD_KORMAN);
  regs().script(0, {30, 31, 0, 1, 130, 131, 100, 101});
  std::array<int16_t, 6> buffer{};
  BRDADSCAN scan{30, 1, buffer.data()};
  ASSERT_EQ(command(BRDCMD_ADSCAN, &scan), 0);
  EXPECT_EQ((std::array<int16_t, 6>{30, 31, 0, 1, 0, 0}), buffer);
  EXPECT_EQ(written(), (Writes{{7, 6}, {2, 30}, {3, 1}, {0, 0xFF}}));

  // The same range again: the cached ends match, so offsets 2 and 3 are left out, while 130 shows
  // that fresh samples were taken.
  regs().clear_log();
  ASSERT_EQ(command(BRDCMD_ADSCAN, &scan), 0);
  EXPECT_EQ(written(), (Writes{{7, 6}, {0, 0xFF}}));
  EXPECT_EQ(buffer[0], 130);
}

TEST_F(FifoAd, ScanRefusesChannelsAbove31AndANullBuffer) {
  board(BRD_KORMAN);
  int16_t buffer[1];
  BRDADSCAN scan{0, 32, buffer};
  expect_error(command(BRDCMD_ADSCAN, &scan), 5, "CHANNEL OUT OF RANGE (MUST BE 0-31)");
  scan = {0, 0, nullptr};
  expect_error(command(BRDCMD_ADSCAN, &scan), 5, "INVALID SAMPLE BUFFER POINTER");
  EXPECT_TRUE(regs().log().empty());
}

// An A/D operation in progress has its own channel range, and offsets 2 and 3 must hold it before
// the write to offset 7. That offset is preset to all ones, yet the closing write carries just
// bits 3-1, 0x0E.
TEST_F(FifoAd, FifoResetRewritesTheRangeOfARunningAdOperationFirst) {
  BoardInfo *b = board(BRD_KORMAN);
  b->ActiveInts = 1;
  b->IntOperation[0].LowChannel = 4;
  b->IntOperation[0].HighChannel = 9;
  regs().set(7, 0xFF);
  brd::fifo::reset_fifo(b);
  EXPECT_EQ(written(), (Writes{{2, 4}, {3, 9}, {7, 0x0E}}));
}

// Loading calibration: the EEPROM addresses of the setting's block (64 + 4 x code) and the
// trim DACs they go to, through offset 13 of page 3, per member and revision.
class FifoLoadCal : public FifoAd {
protected:
  // Offset-13 writes in order.
  std::vector<uint32_t> addresses() const {
    // Offset 13 takes EEPROM addresses and trim DAC numbers alike, so the list interleaves both: a
    // 0 may be trim DAC 0 or EEPROM address 0.
    std::vector<uint32_t> out;
    for (auto [offset, value] : written())
      if (offset == 13) out.push_back(value);
    return out;
  }
  // Interval 3 makes the register value 0x39, but the block must be found from code 9 alone: 64 +
  // 4 x 0x39 would be 292, beyond the last EEPROM address, 255.
  BRDERROR load(uint8_t type, uint16_t revision) {
    board(type, revision);
    regs().clear_log();
    BRDADSETTINGS s = settings(0, 1, 1, 0, 3, 1); // code 9, scan bits set
    return command(BRDCMD_ADSETSETTINGS, &s);
  }
};

TEST_F(FifoLoadCal, EachMemberReadsItsBlockAndWritesTheTrimDacs) {
  // Code 9: block 64 + 36 = 100.
  const std::vector<uint32_t> reads_then_trims = {100, 0, 101, 1, 102, 2, 103, 3};
  const std::vector<uint32_t> with_copy = {100, 0, 0, 101, 1, 1, 102, 2, 2, 103, 3, 3};
  ASSERT_EQ(load(BRD_KORMAN, 0x30), 0);
  EXPECT_EQ(addresses(), reads_then_trims);
  ASSERT_EQ(load(BRD_KORMANE, 0x10), 0); // only the KORMAN has an older sequence
  EXPECT_EQ(addresses(), reads_then_trims);
  ASSERT_EQ(load(BRD_KORMANI, 0x30), 0); // copies each value to EEPROM 0-3 too
  EXPECT_EQ(addresses(), with_copy);
}

// The first five writes are the plain settings sequence (offsets 11, 2, 3, 9, 7) and are skipped.
// The twelve after them cover one read, one trim write and the start of the next read, which shows
// that the trim write does not return to page 1.
TEST_F(FifoLoadCal, CurrentSequenceWritesTheKeyAndTheTrimCommand) {
  regs().script(12, {0x77}); // the first EEPROM byte read
  ASSERT_EQ(load(BRD_KORMAN, 0x30), 0);
  const Writes w = written();
  const Writes first_read_and_trim(w.begin() + 5, w.begin() + 17);
  EXPECT_EQ(first_read_and_trim, (Writes{{8, 3},
                                         {15, kKey},
                                         {13, 100},
                                         {14, 0xC0},
                                         {8, 1}, // read, back to page 1
                                         {8, 3},
                                         {15, kKey},
                                         {12, 0x77},
                                         {13, 0},
                                         {14, 0x08}, // trim DAC 0 := 0x77
                                         {8, 3},
                                         {15, kKey}}));
}

// Revision 0x2F is the last one on the older sequence. Four commands are expected, one for each
// byte of the block.
TEST_F(FifoLoadCal, OlderKormanUsesTheOlderTrimCommandWithoutTheKey) {
  regs().on_read(0, [](uint32_t) { return 0x10u; }); // bit 4 picks the other trim command
  ASSERT_EQ(load(BRD_KORMAN, 0x2F), 0);
  int trims = 0;
  for (auto [offset, value] : written())
    if (offset == 14 && value == 0x18) ++trims;
  EXPECT_EQ(trims, 4);
}

// A trim DAC command sent on its own reports this time-out as 20; while loading calibration the
// same busy bit has to come back as 2.
TEST_F(FifoLoadCal, TrimDacThatStaysBusyIsASoftwareFailure) {
  regs().on_read(14, [](uint32_t) { return 0x40u; }); // trim DAC busy for good
  expect_error(load(BRD_KORMANE, 0x30), 2, "OPERATION TIMED OUT");
}

} // namespace
