// sbc_api_test.cpp - a MIRADAIII of the machine file driven through brdlib.h only:
// polled samples of each span and the reversed scan.
#include "sbc_api_fixture.h"

namespace {

using sbcapi::kScanCodes;
using sbcapi::last_text;
using sbcapi::SbcApi;

// Each span converts as its table gives: bipolar gain g spans +-10/2^g V, unipolar
// gain g 0 to 10/2^g V (codes offset binary read as signed), differential channel c is
// input c less input c + 8.
TEST_F(SbcApi, EachSpanReadsTheCodeOfItsInput) {
  const struct {
    uint8_t channel, gain, polarity, diff;
    uint16_t code;
  } cases[] = {
      {0, 0, 0, 0, 0x1000},  // 1.25 V of +-10 V: 4096
      {12, 1, 0, 0, 0xC000}, // -2.5 V of +-5 V: -16384
      {11, 3, 0, 0, 0x6666}, // 1.0 V of +-1.25 V: 26214.4
      {13, 0, 1, 0, 0x4000}, // 7.5 V of 0-10 V: 49152 - 32768
      {9, 1, 1, 0, 0x4000},  // 3.75 V of 0-5 V: 49152 - 32768
      {10, 3, 1, 0, 0x0000}, // 0.625 V of 0-1.25 V: 32768 - 32768
      {6, 0, 0, 1, 0x1800},  // 2.5 V - 0.625 V of +-10 V: 6144
  };
  for (const auto &c : cases) {
    settings(c.channel, c.gain, c.polarity, c.diff);
    int16_t sample = 0;
    ASSERT_EQ(brdADSample(handle_, &sample), 0) << last_text();
    EXPECT_EQ(static_cast<uint16_t>(sample), c.code)
        << "channel " << +c.channel << " gain " << +c.gain << " polarity " << +c.polarity;
  }
}

TEST_F(SbcApi, ReversedScanReadsTheRangeUpwardsAndLeavesItInTheRecord) {
  settings(0, 0, 0);
  BRDADSCAN scan{};
  scan.LowChannel = 7;
  scan.HighChannel = 3;
  int16_t samples[6] = {0, 0, 0, 0, 0, 0x5555};
  ASSERT_EQ(brdADScan(handle_, &scan, samples), 0) << last_text();
  EXPECT_EQ(scan.LowChannel, 3);
  EXPECT_EQ(scan.HighChannel, 7);
  for (int c = 3; c <= 7; ++c)
    EXPECT_EQ(static_cast<uint16_t>(samples[c - 3]), kScanCodes[c]) << "channel " << c;
  EXPECT_EQ(samples[5], 0x5555); // five samples, no more
}

} // namespace
