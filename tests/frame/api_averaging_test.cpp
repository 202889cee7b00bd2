// api_averaging_test.cpp - brdADSampleAvg and brdADScanAvg over scripted samples
// from a recording router.
#include "core/errors.h"
#include "recording_router.h"

#include <cmath>
#include <vector>

namespace {

using brdtest::Recorder;

constexpr uint16_t kHandle = 0;

// The record is packed: its pointer is read into a value before comparing.
int16_t *samples_of(const BRDADSCAN &scan) {
  return scan.SampleValues;
}

class Averaging : public brdtest::RecordedBoard {
protected:
  void SetUp() override {
    RecordedBoard::SetUp();
    use_board(kHandle, 12);
  }
  // Each sample command answers the next scripted sample; `fail_at` (counted from
  // 0) answers error 20 instead.
  void script_samples(std::vector<int16_t> samples, size_t fail_at = SIZE_MAX) {
    Recorder::reply = [samples, fail_at, n = size_t{0}](uint16_t, void *record) mutable {
      if (n == fail_at) return brd::set_error(20, "WAIT BIT TIMED OUT");
      *static_cast<int16_t *>(record) = samples[n++];
      return BRDERROR{0};
    };
  }
  // Each scan writes one scripted row, one sample per channel as a board does. A
  // board that exchanges reversed channels (`swaps`) does so in the record first.
  void script_scans(std::vector<std::vector<int16_t>> rows, size_t fail_at = SIZE_MAX,
                    bool swaps = false) {
    Recorder::reply = [rows, fail_at, swaps, n = size_t{0}](uint16_t, void *record) mutable {
      auto *scan = static_cast<BRDADSCAN *>(record);
      if (n == fail_at) return brd::set_error(20, "WAIT BIT TIMED OUT");
      if (swaps && scan->LowChannel > scan->HighChannel)
        std::swap(scan->LowChannel, scan->HighChannel);
      const std::vector<int16_t> &row = rows[n++];
      for (int i = 0; i <= scan->HighChannel - scan->LowChannel; ++i)
        scan->SampleValues[i] = row[i];
      return BRDERROR{0};
    };
  }
};

TEST_F(Averaging, SampleAverageTakesSignedSamples) {
  script_samples({100, 101, -102, 103}); // -102 is 0xFF9A on the wire
  double average = -1;
  ASSERT_EQ(brdADSampleAvg(kHandle, &average, 4), 0);
  EXPECT_EQ(average, 50.5); // 202 / 4
  ASSERT_EQ(calls().size(), 4u);
  for (const auto &c : calls())
    EXPECT_EQ(c.code, 0x1001);
}

TEST_F(Averaging, SampleAverageStopsAtTheFirstFailure) {
  script_samples({100, 101, 102}, 1);
  double average = -1;
  EXPECT_EQ(brdADSampleAvg(kHandle, &average, 3), 20);
  EXPECT_EQ(average, 0.0);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(Averaging, SampleAverageOfNoSamplesTouchesNoBoard) {
  double average = -1;
  EXPECT_EQ(brdADSampleAvg(kHandle, &average, 0), 0);
  EXPECT_TRUE(std::isnan(average)); // 0.0 / 0
  EXPECT_EQ(brdADSampleAvg(kHandle, &average, -3), 0);
  EXPECT_EQ(average, 0.0);
  EXPECT_TRUE(std::signbit(average)); // 0.0 / -3
  EXPECT_TRUE(calls().empty());
}

TEST_F(Averaging, ScanAverageFillsOnlyTheScannedChannels) {
  script_scans({{10, 20, 30, 40}, {11, -21, 31, 41}});
  BRDADSCAN scan{2, 5, nullptr};
  double averages[5] = {-1, -1, -1, -1, 99.0};
  ASSERT_EQ(brdADScanAvg(kHandle, &scan, averages, 2), 0);
  EXPECT_EQ(averages[0], 10.5);
  EXPECT_EQ(averages[1], -0.5);
  EXPECT_EQ(averages[2], 30.5);
  EXPECT_EQ(averages[3], 40.5);
  EXPECT_EQ(averages[4], 99.0);
  EXPECT_EQ(samples_of(scan), nullptr);
  ASSERT_EQ(calls().size(), 2u);
  for (const auto &c : calls()) {
    EXPECT_EQ(c.code, 0x1002);
    EXPECT_EQ(c.record, &scan);
  }
}

TEST_F(Averaging, ScanAverageLeavesPartialSumsOnFailure) {
  script_scans({{10, 20}, {11, 21}}, 1);
  BRDADSCAN scan{0, 1, nullptr};
  double averages[2] = {-1, -1};
  EXPECT_EQ(brdADScanAvg(kHandle, &scan, averages, 2), 20);
  EXPECT_EQ(averages[0], 10.0);
  EXPECT_EQ(averages[1], 20.0);
  EXPECT_EQ(samples_of(scan), nullptr);
}

// The channel count is taken before a board exchanges reversed channels, so no
// average is touched.
TEST_F(Averaging, ReversedChannelsAreCountedBeforeTheBoardSwapsThem) {
  script_scans({{1, 2, 3, 4}}, SIZE_MAX, true);
  BRDADSCAN scan{5, 2, nullptr};
  double averages[4] = {-1, -1, -1, -1};
  ASSERT_EQ(brdADScanAvg(kHandle, &scan, averages, 1), 0);
  EXPECT_EQ(scan.LowChannel, 2);
  for (double a : averages)
    EXPECT_EQ(a, -1);
}

// The average collects into a buffer of 32 samples: a wider scan, either way round,
// is refused before the board sees it.
TEST_F(Averaging, ScanWiderThan32ChannelsIsRefused) {
  script_scans({std::vector<int16_t>(32, 7)});
  double averages[33];
  for (double &a : averages)
    a = -1;
  static const BRDADSCAN refused[] = {{0, 32, nullptr}, {32, 0, nullptr}, {10, 255, nullptr}};
  for (BRDADSCAN scan : refused) {
    EXPECT_EQ(brdADScanAvg(kHandle, &scan, averages, 1), 5);
    EXPECT_EQ(brd::last_error_code(), 5);
    EXPECT_STREQ(brd::last_error_text(),
                 "SCAN RANGE TOO WIDE: AVERAGING TAKES AT MOST 32 CHANNELS");
    EXPECT_EQ(samples_of(scan), nullptr);
  }
  EXPECT_TRUE(calls().empty());
  for (double a : averages)
    EXPECT_EQ(a, -1);
  BRDADSCAN widest{0, 31, nullptr};
  ASSERT_EQ(brdADScanAvg(kHandle, &widest, averages, 1), 0);
  EXPECT_EQ(averages[31], 7.0);
  EXPECT_EQ(averages[32], -1);
}

} // namespace
