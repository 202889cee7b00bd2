// fifo_int_setup_test.cpp - the FIFO family's interrupt set-ups against the board model,
// without threads: the A/D set-up's register writes in order with the pacer and the
// enable hook, and the running-set byte of offset 9 as types start and stop.
#include "boards_fixture.h"
#include "hw/int_engine.h"
#include "hw/event_thread.h"
#include "sim/devices/fifo_board.h"
#include "support/guarded_buffer.h"

#include <functional>
#include <tuple>
#include <vector>

namespace {

using sim::FifoBoard;

void no_op(void *) {}

class FifoIntSetup : public brdtest::SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    platform().set_threads(false); // nothing is serviced behind the test's back
    brd::clear_registry();
    ASSERT_EQ(brd::DriverOpen(), 0);
    model_ = &machine().add_device<FifoBoard>(0x300, FifoBoard::kLength, machine().clock(),
                                              sim::FifoBoardConfig{sim::FifoMember::Kormani, 96},
                                              &machine().irq_line(5));
    model_->keep_log(true); // writes() reads it
    BRDINITPARAMS params = brdtest::init_block(0x300, 5);
    params.BoardType = BRD_KORMANI;
    ASSERT_EQ(brd::router_for(BRD_KORMANI)(0, BRDCMD_INITBOARD, &params), 0)
        << brd::last_error_text();
    handle_ = params.Handle;
    brd::board_info(handle_)->Reserved = 0;
  }
  void TearDown() override {
    command(BRDCMD_FREEBOARD);
    brd::DriverShutdown();
    SimTest::TearDown();
  }
  BRDERROR command(uint16_t code, void *record = nullptr) {
    return brd::router_for(BRD_KORMANI)(handle_, code, record);
  }
  BoardInfo *board() { return brd::board_info(handle_); }

  /// Channels 0-7 at 10 kHz from the pacer, 512-sample FIFO blocks.
  BRDINTXFER scan() {
    BRDINTXFER x{};
    x.NumConversions = 4096;
    x.ConversionRate = 10000.0f;
    x.InternalClock = 1;
    x.HighChannel = 7;
    x.FifoEnable = 1;
    x.FifoDepth = 512;
    x.SampleBuffer = samples_.data();
    return x;
  }

  using Write = std::tuple<uint32_t, uint8_t, uint32_t>; // offset, page, value
  std::vector<Write> writes() const {
    std::vector<Write> out;
    for (const FifoBoard::Access &a : model_->log())
      if (a.write) out.emplace_back(a.offset, a.page, a.value);
    return out;
  }

  FifoBoard *model_ = nullptr;
  uint16_t handle_ = 0;
  std::vector<uint16_t> samples_ = std::vector<uint16_t>(4096);
};

TEST_F(FifoIntSetup, AdScanSetUpWritesTheBoardInOrderThenStartsThePacerAndArms) {
  model_->clear_log();
  BRDINTXFER x = scan();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  // 10 MHz / 10 kHz = 1000 = 25 x 40: counter 2 divides by 40, counter 1 by 25.
  const std::vector<Write> expected = {
      {8, 4, 3},    {15, 3, 0xA6},            // a 512-sample FIFO wants the enhanced features
      {9, 3, 0},                              // nothing else runs: no enables
      {2, 3, 0},    {3, 3, 7},                // the channel range
      {7, 3, 0x02},                           // FIFO reset
      {8, 3, 2},    {12, 2, 1},    {6, 2, 0}, // threshold 256 pairs: bits 9-8, bits 7-0
      {10, 2, 0},                             // no external control
      {7, 2, 0x0C},                           // FIFO and scan enabled
      {8, 2, 0},    {15, 0, 0xB4}, {14, 0, 40},  {14, 0, 0}, // the pacer after the start
      {8, 0, 0},    {15, 0, 0x74}, {13, 0, 25},  {13, 0, 0},
      {8, 0, 0x08},                              // enable hook: acknowledge, page 0
      {2, 0, 0},    {3, 0, 7},     {7, 0, 0x0E}, // FIFO reset with the range rewritten
      {9, 0, 0x83},                              // A/D interrupt, paced by the internal clock
  };
  EXPECT_EQ(writes(), expected);
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 10000.0f);
  EXPECT_EQ(board()->ActiveInts, 1u);
  EXPECT_EQ(board()->IntActive, 1);
  const brd::IntOperation &op = board()->IntOperation[0];
  EXPECT_EQ(op.ServiceCode, 8);
  EXPECT_EQ(op.ScanEnable, 1u);
  EXPECT_EQ(op.FifoDepth, 512);
  EXPECT_EQ(model_->threshold_samples(), 512u);
}

// Offset 9 follows the running types: 0x82 (+0x01 paced internally) for the A/D, 0x40
// for type 4, 0x20 for types 2 and 16; each start arms its bit, each cancel disarms it.
TEST_F(FifoIntSetup, RunningSetByteAsTypesStartAndStop) {
  BRDINTXFER ad = scan();
  std::vector<uint16_t> codes(100);
  BRDINTXFER da{};
  da.NumConversions = 100;
  da.ConversionRate = 1000.0f;
  da.InternalClock = 1;
  da.HighChannel = 1;
  da.SampleBuffer = codes.data();
  BRDUSERINT external{};
  external.IntSource = 1;
  external.Func = no_op;
  uint32_t mask = 0;

  struct Step {
    const char *what;
    std::function<BRDERROR()> act;
    uint8_t enables;
  };
  const Step steps[] = {
      {"A/D", [&] { return command(BRDCMD_ADSCANINT, &ad); }, 0x83},
      {"type 4", [&] { return command(BRDCMD_USERINT, &external); }, 0xC3},
      {"D/A", [&] { return command(BRDCMD_DACONVERTSCANINT, &da); }, 0xE3},
      {"cancel 4", [&] { return command(BRDCMD_CANCELOPTYPE, &(mask = 4)); }, 0xA3},
      {"cancel A/D", [&] { return command(BRDCMD_CANCELOPTYPE, &(mask = 1)); }, 0x21},
      {"cancel D/A", [&] { return command(BRDCMD_CANCELOPTYPE, &(mask = 2)); }, 0x00},
  };
  for (const Step &s : steps) {
    ASSERT_EQ(s.act(), 0) << s.what << ": " << brd::last_error_text();
    EXPECT_EQ(model_->interrupt_enables(), s.enables) << s.what;
  }
  uint32_t type = external.IntType; // packed: not bound by reference
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(board()->ActiveInts, 0u);
  EXPECT_EQ(board()->IntActive, 0);
}

TEST_F(FifoIntSetup, DaSetUpSelectsCounter0AndPacesItAtTheRate) {
  std::vector<uint16_t> codes(8);
  BRDINTXFER da{};
  da.NumConversions = 8;
  da.ConversionRate = 100.0f; // counter 0 on its 10 kHz clock, divisor 100
  da.InternalClock = 1;
  da.ExternalControl2 = 1;
  da.LowChannel = 2;
  da.HighChannel = 3;
  da.SampleBuffer = codes.data();
  ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &da), 0) << brd::last_error_text();
  EXPECT_EQ(model_->control() & 0x46, 0x46); // 10 kHz clock, counter 0 paces, D/A external
  float rate = da.ActualRate;
  EXPECT_FLOAT_EQ(rate, 100.0f);
  EXPECT_EQ(model_->interrupt_enables(), 0x20);
  EXPECT_TRUE(model_->enhanced());
  const brd::IntOperation &op = board()->IntOperation[1];
  EXPECT_EQ(op.ServiceCode, 8);
  EXPECT_EQ(op.ScanEnable, 1u);
  EXPECT_EQ(op.FifoEnable, 0u);
}

// An overflow in a scan of five channels, with 512-sample blocks: the service resets the
// FIFO (which starts the scan again at the low channel) and passes the buffer over the
// rest of the scan the first block ended in; later blocks land in their channels'
// slots, and the status reports the overflow once.
TEST_F(FifoIntSetup, AfterAnOverflowTheServiceRestartsTheScanAndSkipsToItsBoundary) {
  constexpr uint32_t kScan = 5;
  for (uint32_t c = 0; c < kScan; ++c)
    model_->set_input(static_cast<int>(c), sim::Signal::constant(0.625 * (c + 1)));
  // On the +-5 V span the board starts in: 4096 codes per 0.625 V.
  auto code = [](uint32_t i) { return static_cast<uint16_t>(4096 * (i % kScan + 1)); };
  brdtest::GuardedBuffer guarded(64);
  BRDINTXFER x = scan();
  x.HighChannel = kScan - 1;
  x.NumConversions = kScan * 512 * 4;
  x.SampleBuffer = guarded.make(x.NumConversions);
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  brd::EventThread *events = brd::ConnectionEventThread();
  ASSERT_NE(events, nullptr);
  platform().sleep_ms(11); // 50000 samples a second: one block
  events->pump();

  machine().clock().advance_ns(100'000'000); // undrained, the 2048-sample FIFO overflows
  machine().sync();
  model_->clear_log();
  platform().run_interrupts(); // the service finds the flag
  const std::vector<Write> reset = {{7, 0, 0x0E}}; // FIFO reset, scan and FIFO kept
  std::vector<Write> written = writes();
  EXPECT_EQ(written, reset);
  EXPECT_EQ(model_->fifo_level(), 0u);
  platform().sleep_ms(25); // two blocks more
  events->pump();

  for (uint32_t i = 0; i < 512; ++i)
    ASSERT_EQ(guarded[i], code(i)) << i;
  for (uint32_t i = 512; i < 515; ++i) // 512 = 102 scans and two channels
    EXPECT_EQ(guarded[i], brdtest::GuardedBuffer::kGuard) << i;
  for (uint32_t i = 515; i < 515 + 1024; ++i)
    ASSERT_EQ(guarded[i], code(i)) << i;
  EXPECT_EQ(board()->IntOperation[0].TotalTransfers, 0u); // no notification yet
  BRDOPSTATUS status{};
  ASSERT_EQ(command(BRDCMD_GETSTATUS, &status), 0);
  EXPECT_EQ(status.Overflows, 1u);
  EXPECT_EQ(brd::last_error_code(), BRDERR_OVERFLOW);
  ASSERT_EQ(command(BRDCMD_GETSTATUS, &status), 0);
  EXPECT_EQ(status.Overflows, 1u); // told once
  EXPECT_TRUE(guarded.intact());
}

// An overflow that a cancel found was the cancelled operation's: the next one starts
// without it.
TEST_F(FifoIntSetup, AnOverflowACancelFoundIsNotToldOfTheNextOperation) {
  BRDINTXFER x = scan();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0);
  machine().clock().advance_ns(1'000'000'000); // undrained, the FIFO overflows
  uint32_t mask = 1;
  ASSERT_EQ(command(BRDCMD_CANCELOPTYPE, &mask), 0);
  x = scan();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0);
  BRDOPSTATUS status{};
  ASSERT_EQ(command(BRDCMD_GETSTATUS, &status), 0);
  EXPECT_EQ(status.Overflows, 0u);
}

// Through the export, as an application calls it: a missing record is refused before
// the board is reached.
TEST_F(FifoIntSetup, DaSetUpWithoutARecordIsRefusedBeforeAnyRegister) {
  model_->clear_log();
  EXPECT_EQ(brdDAConvertScanInt(handle_, nullptr), 5);
  EXPECT_EQ(brd::last_error_code(), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
  EXPECT_TRUE(model_->log().empty());
  EXPECT_EQ(board()->ActiveInts, 0u);
}

TEST_F(FifoIntSetup, PauseAndResumeTouchNothing) {
  BRDINTXFER ad = scan();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &ad), 0);
  model_->clear_log();
  EXPECT_EQ(command(BRDCMD_PAUSEOP), 0);
  EXPECT_EQ(command(BRDCMD_RESUMEOP), 0);
  EXPECT_TRUE(model_->log().empty());
  EXPECT_EQ(board()->ActiveInts, 1u);
}

} // namespace
