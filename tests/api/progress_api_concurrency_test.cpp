// progress_api_concurrency_test.cpp - the process's progress function through brdlib.h:
// an interrupt-driven scan of a KORMANI on virtual time reports each notification on
// the event thread, with the context it was given, up to the whole buffer; a Cycle
// buffer starts again at each pass; a cleared function hears nothing.
#include "brdlib.h"
#include "support/api_board.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Report {
  int operation, step, steps;
  bool operator==(const Report &) const = default;
};

struct Heard {
  std::mutex mutex;
  std::vector<Report> reports;
  std::vector<std::thread::id> threads;
};

void hear(int operation, int step, int steps, void *context) {
  auto *heard = static_cast<Heard *>(context);
  std::lock_guard<std::mutex> guard(heard->mutex);
  heard->reports.push_back({operation, step, steps});
  heard->threads.push_back(std::this_thread::get_id());
}

class ProgressApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file("progress", "KORMANI 0x300 irq=5 ain0=1.25 ain1=-2.5\n");
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_NO_FATAL_FAILURE(brdtest::open_board(BRD_KORMANI, 0x300, 5, 1, &handle_)); // +-10 V
  }
  void TearDown() override {
    brdSetProgressFunction(nullptr, nullptr);
    brdFree();
    unsetenv("BRDLIB_SIM_CLOCK");
    unsetenv("BRDLIB_SIM_MACHINE");
    std::remove(path_.c_str());
  }

  // A paced scan of channels 0-1 at 10 kHz, 256 samples per interrupt and notification.
  void start(uint32_t samples, uint32_t cycle) {
    buffer_.assign(samples, 0);
    BRDINTXFER x{};
    x.NumConversions = samples;
    x.ConversionRate = 10000.0f;
    x.InternalClock = 1;
    x.HighChannel = 1;
    x.Cycle = cycle;
    x.FifoEnable = 1;
    x.FifoDepth = 256;
    x.DumpThreshold = 256;
    x.SampleBuffer = buffer_.data();
    ASSERT_EQ(brdADScanInt(handle_, &x), 0);
  }

  // Lets simulated time pass until `done` holds or ten wall seconds have gone by.
  template <typename Done> bool run_until(Done done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < give_up)
      brdSleep(5);
    return done();
  }

  std::string path_;
  BRDHANDLE handle_ = 0;
  std::vector<uint16_t> buffer_;
};

TEST_F(ProgressApi, AcquisitionReportsEachNotificationOnTheEventThread) {
  Heard heard;
  ASSERT_EQ(brdSetProgressFunction(hear, &heard), 0);
  start(1024, 0);
  BRDOPSTATUS status{};
  ASSERT_TRUE(
      run_until([&] { return brdGetStatus(handle_, &status) == 0 && status.OpTypes == 0; }));
  std::lock_guard<std::mutex> guard(heard.mutex);
  const std::vector<Report> expected = {
      {5, 256, 1024}, {5, 512, 1024}, {5, 768, 1024}, {5, 1024, 1024}};
  EXPECT_EQ(heard.reports, expected);
  for (std::thread::id id : heard.threads)
    EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ProgressApi, CycleBufferStartsAgainAtEachPass) {
  Heard heard;
  ASSERT_EQ(brdSetProgressFunction(hear, &heard), 0);
  start(512, 1);
  ASSERT_TRUE(run_until([&] {
    std::lock_guard<std::mutex> guard(heard.mutex);
    return heard.reports.size() >= 4;
  }));
  ASSERT_EQ(brdCancelOp(handle_), 0);
  std::lock_guard<std::mutex> guard(heard.mutex);
  const std::vector<Report> expected = {{5, 256, 512}, {5, 512, 512}, {5, 256, 512}, {5, 512, 512}};
  EXPECT_EQ(std::vector<Report>(heard.reports.begin(), heard.reports.begin() + 4), expected);
}

TEST_F(ProgressApi, ClearedOrReplacedFunctionHearsNothingMore) {
  Heard first, second;
  ASSERT_EQ(brdSetProgressFunction(hear, &first), 0);
  ASSERT_EQ(brdSetProgressFunction(hear, &second), 0); // same function, other context
  start(512, 0);
  BRDOPSTATUS status{};
  ASSERT_TRUE(
      run_until([&] { return brdGetStatus(handle_, &status) == 0 && status.OpTypes == 0; }));
  {
    std::lock_guard<std::mutex> guard(second.mutex);
    EXPECT_EQ(second.reports.size(), 2u);
  }
  EXPECT_TRUE(first.reports.empty());

  ASSERT_EQ(brdSetProgressFunction(nullptr, nullptr), 0);
  start(512, 0);
  ASSERT_TRUE(
      run_until([&] { return brdGetStatus(handle_, &status) == 0 && status.OpTypes == 0; }));
  std::lock_guard<std::mutex> guard(second.mutex);
  EXPECT_EQ(second.reports.size(), 2u);
  EXPECT_EQ(buffer_[0], 4096); // the second run did fill its buffer: 1.25 V on +-10 V
}

} // namespace
