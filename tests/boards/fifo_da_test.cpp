// fifo_da_test.cpp - the FIFO family's D/A operations and waveform generator at register
// level: the 12-bit and 16-bit data paths, the scans that hold outputs until the last
// channel, each member's checks and texts, and the busy time-out.
#include "core/api_records.h"
#include "regs_fixture.h"

namespace {

using brdtest::expect_error;
using brdtest::Writes;

// A write to this offset takes the low byte of the code; a read returns the busy flag.
constexpr uint32_t kDaLow = 4;

class FifoDa : public brdtest::RegsTest {
protected:
  // The value is fetched from busy_ at each read, so a test can make the converter busy after the
  // board is set up.
  void SetUp() override {
    RegsTest::SetUp();
    regs().on_read(kDaLow, [this](uint32_t) { return busy_; }); // DACBUSY in bit 7
  }
  // The code is 32 bits wide so that tests can pass values beyond both widths, such as 65536,
  // without losing the excess.
  BRDERROR convert(uint8_t channel, uint32_t code) {
    brd::DaConvertRecord r{channel, code};
    return command(BRDCMD_DACONVERT, &r);
  }
  // The codes are indexed by channel number, not by position in the list. They are kept in a
  // member because scan_ holds a pointer to them, and scan_ is cleared first so that no channel
  // stays enabled from an earlier call.
  BRDERROR scan(std::initializer_list<int> channels, std::array<uint32_t, 4> codes) {
    codes_ = codes;
    scan_ = {};
    for (int c : channels)
      scan_.ChannelEnable[c] = 1;
    scan_.OutputCodes = codes_.data();
    return command(BRDCMD_DACONVERTSCAN, &scan_);
  }
  // The width option is set on the board's record after board() has made it; tests pair it with
  // the revision, since both decide the code width.
  BoardInfo *kormani(uint16_t revision, bool da16) {
    BoardInfo *b = board(BRD_KORMANI, revision);
    b->Config.Setting51 = da16;
    return b;
  }
  uint32_t busy_ = 0;
  std::array<uint32_t, 4> codes_{};
  BRDDASCAN scan_{};
};

// Offset 5 combines the channel in bits 7-6 with the upper four bits of the code: 2 << 6 is 0x80,
// plus 0x0A gives 0x8A. Bit 5 stays clear; the scans below set it to hold an output.
TEST_F(FifoDa, ConvertSplitsTheCodeOverOffsets4And5AndReadsOffset5Once) {
  board(BRD_KORMAN);
  ASSERT_EQ(convert(2, 0x0ABC), 0);
  EXPECT_EQ(written(), (Writes{{4, 0xBC}, {5, 0x8A}}));
  EXPECT_EQ(reads_of(5), 1u);
}

// Channel 3 and code 4095 are the last valid values, so each call is just one past a limit.
// Neither may cause any register access, not even a busy poll.
TEST_F(FifoDa, ConvertChecksChannelThenCode) {
  board(BRD_ARGOLA);
  expect_error(convert(4, 0), 5, "INVALID CHANNEL SPECIFIED");
  expect_error(convert(3, 4096), 5, "INALID OUTPUT CODE SPECIFIED");
  EXPECT_TRUE(regs().log().empty());
}

TEST_F(FifoDa, BusyConverterTimesOut) {
  board(BRD_KORMANE);
  busy_ = 0x80;
  expect_error(convert(0, 1), 20, "DACBUSY BIT TIMED OUT");
  expect_error(scan({1}, {0, 1, 0, 0}), 20, "DACBUSY BIT TIMED OUT");
}

// Code 5000 on channel 0 does not end the scan: channel 3 is still written, with 3 << 6 | 1 = 0xC1
// in offset 5, and the error is returned afterwards. The members that update outputs together
// write no output in that case.
TEST_F(FifoDa, KormanScanWritesEachValidChannelThenReportsTheBadCode) {
  board(BRD_KORMAN);
  expect_error(scan({0, 3}, {5000, 0, 0, 0x123}), 5, "INVALID D/A CODE");
  EXPECT_EQ(written(), (Writes{{4, 0x23}, {5, 0xC1}}));
  EXPECT_EQ(reads_of(5), 1u);
}

TEST_F(FifoDa, ScansRefuseANullCodePointer) {
  for (uint8_t type : {BRD_KORMAN, BRD_KORMANE, BRD_ARGOLA, BRD_KORMANI}) {
    board(type);
    // The cleared record enables no channel either, so the null pointer is refused even when there
    // is nothing to convert.
    scan_ = {};
    expect_error(command(BRDCMD_DACONVERTSCAN, &scan_), 5, "INVALID OUTPUT CODE POINTER SPECIFIED");
  }
}

// Channel 1 gets 0x40 + 0x20 + 3 = 0x63, where 0x20 is the hold bit; channel 2, the last, gets
// 0x80 + 6 = 0x86 without it. Offset 5 is not read here, unlike in the KORMAN's scan.
TEST_F(FifoDa, TogetherScanHoldsEveryOutputButTheLast) {
  board(BRD_KORMANE);
  ASSERT_EQ(scan({1, 2}, {0, 0x321, 0x654, 0}), 0);
  // Enhanced features on (page 3, 0xA6), then channel 1 held and channel 2 released.
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, 0xA6}, {4, 0x21}, {5, 0x63}, {4, 0x54}, {5, 0x86}}));
  EXPECT_EQ(reads_of(5), 0u);
}

// Channel 1 has a valid code and still must not be written, because channel 2's is bad. The
// enhanced features are already on by the time the codes are checked. For the ARGOLA the expected
// text names neither code nor channel.
TEST_F(FifoDa, TogetherScanChecksEveryCodeBeforeWritingAny) {
  board(BRD_RUFEL);
  expect_error(scan({1, 2}, {0, 1, 4096, 0}), 5, "INVALID D/A CODE 4096, CHAN #2");
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, 0xA6}}));
  board(BRD_ARGOLA);
  expect_error(scan({0}, {4096, 0, 0, 0}), 5, "INVALID D/A CODE ");
}

// Sixteen bits need both revision 96 and the option; with either one lacking the limit is 4095.
// The rows sit on both sides of each limit.
TEST_F(FifoDa, KormaniCodeWidthFollowsRevisionAndDa16Bit) {
  struct Case {
    uint16_t revision;
    bool da16;
    uint32_t code;
    bool accepted;
  };
  const Case cases[] = {
      {96, true, 65535, true}, {96, true, 65536, false}, {96, false, 4096, false},
      {96, false, 4095, true}, {80, true, 4096, false}, // below 96 the code would spill
      {80, true, 4095, true},
  };
  for (const Case &c : cases) {
    kormani(c.revision, c.da16);
    BRDERROR rc = convert(1, c.code);
    if (c.accepted)
      EXPECT_EQ(rc, 0) << c.revision << " " << c.code;
    else
      expect_error(rc, 5, "INVALID OUTPUT CODE SPECIFIED");
  }
}

// The page is selected twice, once to read the width and once for the data. Offsets 12 and 13 take
// the whole code, low byte first, so offset 5 is left with the channel alone: 3 << 6 = 0xC0.
TEST_F(FifoDa, KormaniSixteenBitConvertGoesThroughPage7) {
  kormani(96, true);
  ASSERT_EQ(convert(3, 0xBEEF), 0);
  EXPECT_EQ(written(), (Writes{{8, 3},
                               {15, 0xA6},
                               {8, 7}, // width: page 7 offset 14 read
                               {8, 3},
                               {15, 0xA6},
                               {8, 7},
                               {12, 0xEF},
                               {13, 0xBE},
                               {5, 0xC0}}));
  EXPECT_EQ(reads_of(14), 1u);
}

// The option is set but revision 80 keeps the 12-bit path. The hold bit is still used, 0x20 + 1 =
// 0x21 for channel 0, though nothing is written to page 3 first.
TEST_F(FifoDa, KormaniTwelveBitScanBelowRevision96LeavesTheEnhancedFeaturesAlone) {
  kormani(80, true);
  ASSERT_EQ(scan({0, 1}, {0x111, 0x222, 0, 0}), 0);
  EXPECT_EQ(written(), (Writes{{4, 0x11}, {5, 0x21}, {4, 0x22}, {5, 0x42}}));
}

// Four bits are set in 0x17: two from range 3, one from the polarity and one from the option.
// Setting5 taken whole would have set all eight. A bad range and a bad polarity share one text,
// and a null record returns 2.
TEST_F(FifoDa, KormaniSettingsByte) {
  kormani(96, false);
  BRDDASETTINGS s{};
  s.Range = 3;
  s.Polarity = 1;
  s.Setting5 = 0xFF; // only bit 0 is the option bit
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  EXPECT_EQ(written(), (Writes{{8, 3}, {15, 0xA6}, {8, 7}, {14, 0x17}}));
  s.Range = 4;
  expect_error(command(BRDCMD_DASETSETTINGS, &s), 5, "INVALID GAIN SPECIFIED");
  s.Range = 0;
  s.Polarity = 2;
  expect_error(command(BRDCMD_DASETSETTINGS, &s), 5, "INVALID GAIN SPECIFIED");
  EXPECT_EQ(command(BRDCMD_DASETSETTINGS, nullptr), 2);
  EXPECT_EQ(brd::last_error_code(), 2);
}

TEST_F(FifoDa, OnlyTheKormaniHasDaSettings) {
  board(BRD_KORMANE);
  BRDDASETTINGS s{};
  expect_error(command(BRDCMD_DASETSETTINGS, &s), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

// Gives the generator tests a suite name of their own while keeping the D/A helpers, kormani()
// among them.
class FifoWaveform : public FifoDa {};

// Revisions 80 and 82 on either side are accepted, so the check must be for 81 exactly and not for
// a minimum. A member without a generator answers 4 instead of 3.
TEST_F(FifoWaveform, RevisionEightyOneHasNone) {
  for (uint16_t revision : {80, 81, 82}) {
    board(BRD_KORMANE, revision);
    uint32_t value = 1;
    BRDERROR rc = command(BRDCMD_WGCOMMAND, &value);
    if (revision == 81)
      expect_error(rc, 3, "THIS FPGA REV DOES NOT SUPPORT D/A WAVE FORM");
    else
      EXPECT_EQ(rc, 0);
  }
  board(BRD_KORMAN);
  uint32_t value = 1;
  EXPECT_EQ(command(BRDCMD_WGCOMMAND, &value), 4); // the KORMAN has no generator
}

// Of the command 0x1234 only the low byte is written. The configuration packs depth / 64 - 1 into
// the upper four bits: 128 gives 1, so 0x10, and the two other fields add 4 + 2. Reading it back
// must undo this, (1 + 1) x 64 = 128.
TEST_F(FifoWaveform, CommandAndConfigurationGoToPage5) {
  board(BRD_ARGOLA);
  uint32_t value = 0x1234;
  ASSERT_EQ(command(BRDCMD_WGCOMMAND, &value), 0);
  BRDWGCONFIG config{128, 1, 2};
  ASSERT_EQ(command(BRDCMD_WGCONFIGSET, &config), 0);
  EXPECT_EQ(written(), (Writes{{8, 5}, {15, 0x34}, {8, 5}, {14, 0x16}}));
  BRDWGCONFIG read{};
  ASSERT_EQ(command(BRDCMD_WGCONFIGGET, &read), 0);
  EXPECT_EQ(read.Depth, 128u);
  EXPECT_EQ(read.Bits32, 1u);
  EXPECT_EQ(read.Bits10, 2u);
}

// 1088 is 17 x 64, so only the maximum can refuse it, and 100 is small enough that only the
// multiple can. For 0 the depth code is 0 - 1, which in four bits is 15.
TEST_F(FifoWaveform, DepthChecks) {
  board(BRD_KORMANI, 96);
  BRDWGCONFIG config{1088, 0, 0};
  expect_error(command(BRDCMD_WGCONFIGSET, &config), 5, "WG DEPTH IS TOO LARGE (MAX = 1024)");
  config.Depth = 100;
  expect_error(command(BRDCMD_WGCONFIGSET, &config), 5, "WG DEPTH MUST BE A MULTIPLE OF 64");
  config.Depth = 0; // passes both checks: depth code 15, as 1024
  regs().clear_log();
  ASSERT_EQ(command(BRDCMD_WGCONFIGSET, &config), 0);
  EXPECT_EQ(written(), (Writes{{8, 5}, {14, 0xF0}}));
}

// The entry's address 0x0203 goes to offsets 12 and 13 of page 5, low byte first. The 16-bit path
// uses the same two offsets on page 7 for the code, so it must return to page 5 before writing the
// address, and offset 5 comes last with no code bits in it.
TEST_F(FifoWaveform, BufferEntryTwelveAndSixteenBit) {
  board(BRD_KORMANE);
  brd::WgBufferRecord entry{0x0203, 0x0ABC, 1, 1};
  ASSERT_EQ(command(BRDCMD_WGBUFFERSET, &entry), 0);
  EXPECT_EQ(written(), (Writes{{8, 5}, {4, 0xBC}, {5, 0x7A}, {12, 0x03}, {13, 0x02}}));
  kormani(96, true);
  regs().clear_log();
  ASSERT_EQ(command(BRDCMD_WGBUFFERSET, &entry), 0);
  EXPECT_EQ(written(), (Writes{{8, 5},
                               {8, 3},
                               {15, 0xA6},
                               {8, 7},
                               {12, 0xBC},
                               {13, 0x0A},
                               {8, 5},
                               {12, 0x03},
                               {13, 0x02},
                               {5, 0x50}}));
}

} // namespace
