// sbc_flow_concurrency_test.cpp - a MIRADAIII model driven through the exports with the real
// service and event threads on virtual time, for what the C API cannot see and is read
// from the model: every D/A output of an interrupt-driven scan (tests/api sees only
// output 0, through the calibration multiplexer).
#include "brdlib.h"
#include "hw/driver.h"
#include "hw/event_thread.h"
#include "sim/devices/sbc_board.h"
#include "support/sim_fixture.h"

#include <vector>

namespace {

using sim::SbcBoard;

constexpr uint64_t kMs = 1000000;

class SbcFlow : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    model_ = &sim::add_sbc_board(machine(), 0x280, {}, &machine().irq_line(5));
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDINITPARAMS params{};
    params.BaseAddress = 0x280;
    params.IntLevel = 5;
    ASSERT_EQ(brdInitBoard(BRD_MIRADAIII, &params, &handle_), 0);
  }
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }

  SbcBoard *model_ = nullptr;
  BRDHANDLE handle_ = 0;
};

// Channels 0-3, three groups played once at 1 kHz from counter 1 (10 MHz / 10000): each
// interrupt writes one group, channel by channel, in the buffer's order.
TEST_F(SbcFlow, DaScanPlaysEveryCodeOnItsOutputInOrder) {
  const std::vector<uint16_t> codes = {0x100, 0x201, 0x302, 0x403, 0xFFF, 0x000,
                                       0x555, 0xAAA, 0x001, 0x010, 0x100, 0x800};
  model_->record_da(true);
  BRDINTXFER x{};
  x.NumConversions = static_cast<uint32_t>(codes.size());
  x.ConversionRate = 1000.0f;
  x.InternalClock = 1;
  x.HighChannel = 3;
  x.SbcOption = 1; // counter 1 on 10 MHz
  x.SampleBuffer = const_cast<uint16_t *>(codes.data());
  ASSERT_EQ(brdDAConvertScanInt(handle_, &x), 0);
  const uint64_t start = model_->now_ns();
  ASSERT_EQ(brdSleep(10), 0);
  if (brd::EventThread *thread = brd::ConnectionEventThread()) thread->wait_idle();

  std::vector<SbcBoard::DaUpdate> updates = model_->da_updates();
  ASSERT_EQ(updates.size(), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(updates[i].channel, i % 4) << i;
    EXPECT_EQ(updates[i].code, codes[i]) << i;
    // Group g follows the g+1-th terminal count, 1 ms apart.
    const uint64_t count = start + (i / 4 + 1) * kMs;
    EXPECT_GE(updates[i].ns, count - 20000) << i; // the set-up's own accesses before it
    EXPECT_LT(updates[i].ns, count + 100000) << i;
  }
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(model_->da_code(c), codes[8 + c]);
  BRDOPSTATUS status{};
  ASSERT_EQ(brdGetStatus(handle_, &status), 0);
  EXPECT_EQ(status.OpTypes, 0u);
  EXPECT_EQ(status.DaTotalTransfers, codes.size());
}

} // namespace
