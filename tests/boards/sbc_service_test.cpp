// sbc_service_test.cpp - the single-board computers' interrupt service routine, driven
// without threads through the service against a simple device: A/D FIFO blocks and
// single conversions into the caller's buffer, D/A codes one group per interrupt of
// counter 1, the user interrupts of counter 1 and of the external input, each source
// acknowledged by its strobe; and every member registering the routine.
#include "hw/driver_fixture.h"

#include "boards/board_list.h"
#include "boards/sbc_service.h"
#include "core/api_records.h"
#include "frame/routers.h"
#include "hw/event_thread.h"
#include "sim/device.h"
#include "sim/irq.h"

#include <deque>
#include <mutex>

namespace {

using brdtest::expect_error;

// A single-board computer as its service routine sees it. The A/D requests while its
// FIFO (offset 0) holds the threshold; counter 1 and the external input request when
// the test says, until their strobe of offset 0 (4 and 2) clears them. Each request
// reaches the line only while its bit of offset 4 arms it. Codes written to offset 7
// (with offset 6) are the D/A outputs; nothing is ever busy; other registers latch.
class SbcIrqBoard : public sim::Device {
public:
  struct Code {
    uint32_t channel;
    uint32_t code;
    bool operator==(const Code &) const = default;
  };

  explicit SbcIrqBoard(sim::IrqLine &line) : line_(line) {}

  uint32_t read(uint32_t offset, sim::Width width) override {
    std::lock_guard lock(mutex_);
    if (offset == 0 && width == sim::Width::W16) {
      if (fifo_.empty()) {
        ++underruns_;
        return 0xFFFF;
      }
      uint16_t sample = fifo_.front();
      fifo_.pop_front();
      update();
      return sample;
    }
    return offset == 3 ? regs_[3] & 0x07 : regs_[offset & 15];
  }
  void write(uint32_t offset, sim::Width, uint32_t value) override {
    std::lock_guard lock(mutex_);
    if (offset == 0) {
      strobes_.push_back(value);
      if (value & 0x10) fifo_.clear();
      if (value & 0x04) counter1_ = false;
      if (value & 0x02) external_ = false;
    } else {
      if (offset == 7) codes_.push_back({value >> 6, (value & 0x0F) << 8 | regs_[6]});
      regs_[offset & 15] = value;
    }
    update();
  }

  // Test-facing side.
  void set_threshold(uint32_t samples) {
    std::lock_guard lock(mutex_);
    threshold_ = samples;
  }
  void convert(uint16_t first, uint32_t count) {
    std::lock_guard lock(mutex_);
    for (uint32_t i = 0; i < count; ++i)
      fifo_.push_back(static_cast<uint16_t>(first + i));
    update();
  }
  void count_out() { request(counter1_); }
  void external_edge() { request(external_); }
  std::vector<uint32_t> strobes() {
    std::lock_guard lock(mutex_);
    return std::exchange(strobes_, {});
  }
  std::vector<Code> codes() {
    std::lock_guard lock(mutex_);
    return std::exchange(codes_, {});
  }
  uint32_t underruns() {
    std::lock_guard lock(mutex_);
    return underruns_;
  }

private:
  void request(bool &flag) {
    std::lock_guard lock(mutex_);
    flag = true;
    update();
  }
  void update() {
    const bool ad = fifo_.size() >= threshold_ && threshold_ && (regs_[4] & 0x01);
    line_.set(ad || (counter1_ && (regs_[4] & 0x04)) || (external_ && (regs_[4] & 0x02)));
  }

  sim::IrqLine &line_;
  std::mutex mutex_;
  uint32_t regs_[16] = {};
  std::deque<uint16_t> fifo_;
  uint32_t threshold_ = 0;
  bool counter1_ = false;
  bool external_ = false;
  std::vector<uint32_t> strobes_;
  std::vector<Code> codes_;
  uint32_t underruns_ = 0;
};

class SbcService : public brdtest::DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    calls() = 0;
    device_ = &machine().add_device<SbcIrqBoard>(0x280, 16, machine().irq_line(5));
    open();
    BRDINITPARAMS params{};
    params.BoardType = BRD_MIRADAIII;
    params.BaseAddress = 0x280;
    params.IntLevel = 5;
    ASSERT_EQ(brd::router_for(BRD_MIRADAIII)(0, BRDCMD_INITBOARD, &params), 0)
        << brd::last_error_text();
    handle_ = params.Handle;
    board()->Reserved = 0;
    device_->strobes();
  }
  void TearDown() override {
    command(BRDCMD_FREEBOARD);
    DriverTest::TearDown();
  }
  BRDERROR command(uint16_t code, void *record = nullptr) {
    return brd::router_for(BRD_MIRADAIII)(handle_, code, record);
  }
  BoardInfo *board() { return brd::board_info(handle_); }
  void callback_after_notifications(uint32_t type) {
    BRDUSERINTFUNC f{count_call, 1, type};
    ASSERT_EQ(command(BRDCMD_SETUSERINTERRUPTFUNCTION, &f), 0);
  }
  BRDOPSTATUS status() {
    BRDOPSTATUS s{};
    EXPECT_EQ(command(BRDCMD_GETSTATUS, &s), 0);
    return s;
  }

  static void count_call(void *) { ++calls(); }
  static int &calls() {
    static int n;
    return n;
  }

  SbcIrqBoard *device_ = nullptr;
  uint16_t handle_ = 0;
};

// Channels 0-7, blocks of 16, a callback every 32 samples: the buffer holds the samples
// in the order converted, the A/D is acknowledged after each block, and two blocks
// waiting at once are both taken.
TEST_F(SbcService, AdFifoBlocksFillTheBufferInOrder) {
  std::vector<uint16_t> buffer(64 + 8, 0xDEAD);
  callback_after_notifications(1);
  BRDINTXFER x{};
  x.NumConversions = 64;
  x.ConversionRate = 1000;
  x.HighChannel = 7;
  x.FifoEnable = 1;
  x.FifoDepth = 16;
  x.DumpThreshold = 32;
  x.SampleBuffer = buffer.data();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  device_->set_threshold(16);
  device_->strobes();

  device_->convert(0, 16);
  settle();
  EXPECT_EQ(device_->strobes(), (std::vector<uint32_t>{0x01}));
  EXPECT_EQ(calls(), 0);
  device_->convert(16, 32); // two blocks at once
  settle();
  EXPECT_EQ(device_->strobes(), (std::vector<uint32_t>{0x01, 0x01}));
  EXPECT_EQ(calls(), 1);
  device_->convert(48, 16);
  settle();
  EXPECT_EQ(calls(), 2);
  for (uint16_t i = 0; i < 64; ++i)
    ASSERT_EQ(buffer[i], i);
  EXPECT_EQ(buffer[64], 0xDEAD); // nothing past the buffer
  EXPECT_EQ(device_->underruns(), 0u);
  EXPECT_EQ(board()->IntOperation[0].Finished, 1);
  EXPECT_EQ(status().OpTypes, 0u);
}

// A buffer filled once takes NumConversions samples: a block that comes before the
// library has disarmed the board is read (the FIFO's request goes) and let go.
TEST_F(SbcService, BlocksAfterTheBufferIsFullAreReadAndLetGo) {
  std::vector<uint16_t> buffer(32 + 8, 0xDEAD);
  callback_after_notifications(1);
  BRDINTXFER x{};
  x.NumConversions = 32;
  x.ConversionRate = 1000;
  x.HighChannel = 7;
  x.FifoEnable = 1;
  x.FifoDepth = 16;
  x.SampleBuffer = buffer.data();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  device_->set_threshold(16);
  device_->strobes();
  device_->convert(0, 48); // three blocks before the event thread runs
  settle();
  std::vector<uint32_t> acknowledges = device_->strobes();
  std::erase(acknowledges, 0x10u); // the disable hook's FIFO reset at the end
  EXPECT_EQ(acknowledges, (std::vector<uint32_t>(3, 0x01)));
  EXPECT_EQ(device_->underruns(), 0u);
  EXPECT_EQ(service().snapshot(static_cast<uint8_t>(handle_)).types[0].fed, 32u);
  for (uint16_t i = 0; i < 32; ++i)
    ASSERT_EQ(buffer[i], i);
  EXPECT_EQ(buffer[32], 0xDEAD);
  EXPECT_EQ(calls(), 1);
  BRDOPSTATUS s = status();
  EXPECT_EQ(s.TotalTransfers, 32u);
  EXPECT_EQ(s.OpTypes, 0u);
}

// Without the FIFO each conversion interrupts and is one sample.
TEST_F(SbcService, SingleConversionsWithoutTheFifo) {
  std::vector<uint16_t> buffer(4);
  BRDINTXFER x{};
  x.NumConversions = 4;
  x.ConversionRate = 1000;
  x.LowChannel = x.HighChannel = 3;
  x.SampleBuffer = buffer.data();
  ASSERT_EQ(command(BRDCMD_ADSAMPLEINT, &x), 0) << brd::last_error_text();
  EXPECT_EQ(uint16_t{x.FifoDepth}, 1);
  device_->set_threshold(1);
  device_->strobes();
  device_->convert(100, 4);
  settle();
  EXPECT_EQ(buffer, (std::vector<uint16_t>{100, 101, 102, 103}));
  std::vector<uint32_t> acknowledges = device_->strobes();
  std::erase(acknowledges, 0x10u); // the disable hook's FIFO reset at the end
  EXPECT_EQ(acknowledges, (std::vector<uint32_t>(4, 0x01)));
  EXPECT_EQ(device_->underruns(), 0u);
}

// Channels 1-2: each interrupt of counter 1 writes one code per channel; a buffer played
// once ends, one played in Cycle starts again.
TEST_F(SbcService, DaCodesOneGroupPerCounter1Interrupt) {
  std::vector<uint16_t> codes = {0x100, 0x101, 0x102, 0x103, 0xFFF, 0x005};
  BRDINTXFER x{};
  x.NumConversions = 6;
  x.ConversionRate = 1000;
  x.InternalClock = 1;
  x.LowChannel = 1;
  x.HighChannel = 2;
  x.SampleBuffer = codes.data();
  ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &x), 0) << brd::last_error_text();
  device_->codes();
  device_->strobes();
  for (int i = 0; i < 4; ++i) {
    device_->count_out();
    settle();
  }
  using Code = SbcIrqBoard::Code;
  EXPECT_EQ(
      device_->codes(),
      (std::vector<Code>{{1, 0x100}, {2, 0x101}, {1, 0x102}, {2, 0x103}, {1, 0xFFF}, {2, 0x005}}));
  // The fourth count came after the buffer ended, when counter 1 was disarmed already.
  EXPECT_EQ(device_->strobes(), (std::vector<uint32_t>(3, 0x04)));
  EXPECT_EQ(board()->IntOperation[1].Finished, 1);
  EXPECT_EQ(status().OpTypes, 0u);

  x.NumConversions = 4;
  x.Cycle = 1;
  ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &x), 0) << brd::last_error_text();
  device_->codes();
  for (int i = 0; i < 3; ++i) {
    device_->count_out();
    settle();
  }
  EXPECT_EQ(
      device_->codes(),
      (std::vector<Code>{{1, 0x100}, {2, 0x101}, {1, 0x102}, {2, 0x103}, {1, 0x100}, {2, 0x101}}));
  EXPECT_EQ(status().OpTypes, 2u);
}

TEST_F(SbcService, UserInterruptsFromCounter1AndTheExternalInput) {
  BRDUSERINT timer{};
  timer.Rate = 1000;
  ASSERT_EQ(brdUserInt(handle_, &timer, count_call), 0) << brd::last_error_text();
  EXPECT_EQ(uint32_t{timer.IntType}, 16u);
  device_->strobes();
  for (int i = 0; i < 5; ++i) {
    device_->count_out();
    settle();
  }
  EXPECT_EQ(calls(), 5);
  EXPECT_EQ(device_->strobes(), (std::vector<uint32_t>(5, 0x04)));
  ASSERT_EQ(brdCancelOpType(handle_, 16), 0);
  device_->count_out(); // disarmed: the line stays low
  settle();
  EXPECT_EQ(calls(), 5);

  BRDUSERINT external{};
  external.IntSource = 5;
  ASSERT_EQ(brdUserInt(handle_, &external, count_call), 0) << brd::last_error_text();
  EXPECT_EQ(uint32_t{external.IntType}, 4u);
  device_->strobes();
  device_->external_edge();
  settle();
  device_->external_edge();
  settle();
  EXPECT_EQ(calls(), 7);
  EXPECT_EQ(device_->strobes(), (std::vector<uint32_t>{0x02, 0x02}));
}

TEST_F(SbcService, ABoardWithNothingRunningIsNotClaimed) {
  EXPECT_FALSE(brd::sbc::service_routine(service(), static_cast<uint8_t>(handle_)));
  EXPECT_TRUE(device_->strobes().empty());
}

TEST(SbcServiceRoutine, EveryMemberRegistersItWithItsFamily) {
  const struct {
    uint8_t type, family;
  } members[] = {{BRD_ZELD, 19},     {BRD_MIRADA, 19},    {BRD_VANTIS, 19},
                 {BRD_MIRADAII, 19}, {BRD_MIRADAIII, 19}, {BRD_QUILLA, 35}};
  for (const auto &m : members) {
    const brd::BoardResources &io = brd::descriptor_of(m.type).io;
    EXPECT_EQ(io.family, m.family) << +m.type;
    EXPECT_EQ(io.routine, &brd::sbc::service_routine) << +m.type;
  }
}

} // namespace
