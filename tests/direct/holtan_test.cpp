// holtan_test.cpp - the HOLTAN PCI board through its direct exports on the model: the
// initialisation's registers, identification and presence flags, polled and
// interrupt-driven A/D reading the model's inputs, the D/A outputs and the waveform in
// order, digital lines, counters and the edge cases of its checks.
#include "call_counter.h"
#include "hw/driver_fixture.h"
#include "sim/devices/holtan_board.h"

#include "brdlib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace brdtest {
namespace {

using sim::Signal;

// Fixture for one or more HOLTAN boards. SetUp adds none, because tests choose their own converter
// options, slot and logging before the initialisation runs; most call holtan() for that.
class Holtan : public DriverTest {
protected:
  static constexpr uint32_t kBase = 0xE400;
  static constexpr int kIrq = 17;

  void SetUp() override {
    DriverTest::SetUp();
    open();
  }
  // Walks all handles, since a test may open two boards or leave one in use after a failed
  // initialisation. Interrupts are cancelled before the board is freed and the base fixture comes
  // last. Cancel results are ignored because most boards have nothing to cancel.
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *board = brd::board_info(h);
      if (board->InUse) HOLTANUserInterruptCancel(board, 2); // the flag is process-wide
      if (board->InUse || board->Reserved) HOLTANFreeBoard(h);
    }
    DriverTest::TearDown();
  }
  // The driver takes the PCI settings as raw bytes at the start of the general parameter block.
  // The block is zeroed first, so whatever lies beyond the PciConfig stays zero. The slot must be
  // the one the model was added at.
  static BRDINITPARAMS block(uint8_t slot = 5) {
    BRDINITPARAMS params{};
    brd::PciConfig pci{};
    pci.BoardType = BRDTYPE_HOLTAN;
    pci.Handle = 0xFFFF;
    pci.SlotSelector = slot;
    std::memcpy(&params, &pci, sizeof pci);
    return params;
  }
  // The model has to exist before HOLTANInitBoard, which reads its registers. The board is
  // returned even when a failure is expected, so a test can inspect what is left of it.
  BoardInfo *holtan(sim::HoltanConfig c = {}, BRDERROR expect = 0, uint32_t slot = 5,
                    uint32_t base = kBase) {
    // A second call points model_ at the newer board, and register logs are then taken from that
    // one.
    model_ = &sim::add_holtan_board(machine(), base, slot, kIrq, c);
    BRDINITPARAMS params = block(static_cast<uint8_t>(slot));
    EXPECT_EQ(HOLTANInitBoard(&params), expect) << brd::last_error_text();
    brd::PciConfig pci;
    // The initialisation writes its results into the same block, so the handle is copied back out
    // and replaces the 0xFFFF put in by block().
    std::memcpy(&pci, &params, sizeof pci);
    return BRDGetBoardInfo(pci.Handle);
  }

public:
  // Public because PrintTo outside the class needs it. The defaulted comparison lets whole vectors
  // of accesses be compared in order.
  struct Reg {
    bool write;
    uint32_t offset, value;
    bool operator==(const Reg &) const = default;
  };
  static Reg W(uint32_t offset, uint32_t value) { return {true, offset, value}; }
  static Reg R(uint32_t offset) { return {false, offset, 0}; }

protected:
  std::vector<Reg> regs() const {
    std::vector<Reg> out;
    // The value of a read is dropped, so that R(offset) matches whatever the board returned.
    for (const sim::LoggedAccess &a : model_->log())
      out.push_back({a.write, a.offset, a.write ? a.value : 0});
    return out;
  }
  std::vector<Reg> writes() const {
    std::vector<Reg> out;
    for (const Reg &r : regs())
      if (r.write) out.push_back(r);
    return out;
  }

public:
  // Gives up after 10000 rounds without reporting anything, so callers have to check the result
  // themselves afterwards.
  template <typename Done> void run_until(Done done) {
    for (int ms = 0; ms < 10000 && !done(); ++ms) {
      brdSleep(1);
      settle();
    }
  }
  // ProgInt is 100, the lowest value accepted while scanning, so these settings also pass the
  // timing check with ScanEnable set.
  static HOLTANADSETTINGS range(int low, int high, int scan = 0, int clock = 0) {
    HOLTANADSETTINGS s{};
    s.Lowch = low;
    s.Highch = high;
    s.ScanEnable = scan;
    s.ADClock = clock;
    s.ProgInt = 100;
    return s;
  }
  sim::HoltanBoard *model_ = nullptr;
};

// The test library finds this through the type's namespace and uses it in failure messages. Reads
// show no value because regs() has zeroed it, and the stream is set back to decimal for what
// follows.
void PrintTo(const Holtan::Reg &r, std::ostream *os) {
  *os << (r.write ? "w " : "r ") << r.offset;
  if (r.write) *os << " = 0x" << std::hex << r.value << std::dec;
}

TEST_F(Holtan, InitialisationReadsIdentificationStartsTheConverterAndReadsPresence) {
  // Added directly and not through holtan(), since the log must be on before the initialisation
  // starts.
  model_ = &sim::add_holtan_board(machine(), kBase, 5, kIrq, {});
  model_->keep_log(true);
  BRDINITPARAMS params = block();
  ASSERT_EQ(HOLTANInitBoard(&params), 0) << brd::last_error_text();
  brd::PciConfig pci;
  std::memcpy(&pci, &params, sizeof pci);
  // EXPECT_EQ takes its arguments by reference, so the fields are copied to plain variables first;
  // that also works where a structure is packed.
  const uint16_t vendor = pci.VendorId, device = pci.DeviceId;
  const uint32_t io = pci.IoBase[0];
  EXPECT_EQ(vendor, 0x2E91);
  EXPECT_EQ(device, 0x0C00);
  EXPECT_EQ(io, kBase);
  BoardInfo *b = BRDGetBoardInfo(pci.Handle);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->InUse, 1);
  const uint16_t base = b->Config.BaseAddress, revision = b->Config.FpgaRevision;
  const uint8_t level = b->Config.IntLevel;
  EXPECT_EQ(base, kBase);
  EXPECT_EQ(level, kIrq);
  EXPECT_EQ(revision, 0x0121);
  // The order is part of the check: identification at 121 first, presence at 240 and 242 last. In
  // between, each write to register 20 follows fresh data in 16 and 17.
  EXPECT_EQ(regs(), (std::vector<Reg>{R(121), R(125), R(124), W(16, 0), W(17, 0), W(20, 0x40),
                                      W(16, 0), W(17, 0), W(20, 0x60), W(16, 0), W(17, 0),
                                      W(20, 0x70), R(240), R(242)}));
  EXPECT_TRUE(model_->faults().empty());
}

TEST_F(Holtan, WrongIdentificationFailsPrintsTheRegisterAndKeepsTheBoardInUse) {
  // Capturing starts before the board is opened because the message is printed during
  // initialisation. Register 0x79 is 121, the identification register, and the id of 10 prints as
  // 0xa.
  testing::internal::CaptureStdout();
  sim::HoltanConfig c;
  c.id = 10;
  BoardInfo *b = holtan(c, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Register value 0x79 is 0xa\r\n");
  // holtan() has already compared the return code, so the 1 is passed in directly and the recorded
  // error text is what gets tested here.
  expect_error(1, 1, "Could not perform Read operation to the Board");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->InUse, 1);
  // A failed initialisation does not release the board; the caller must free it. As the first
  // board opened it has handle 0.
  EXPECT_EQ(HOLTANFreeBoard(0), 0);
  EXPECT_EQ(b->InUse, 0);
}

TEST_F(Holtan, PresenceFlagsFollowTheLatestInitialisation) {
  testing::internal::CaptureStdout();
  sim::HoltanConfig bare;
  bare.ad = bare.da = false;
  BoardInfo *first = holtan(bare);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "A/D chip is not present \nD/A chip is not present \n");
  uint32_t sample = 0;
  expect_error(HOLTANADTrigger(first, &sample), 3, "A/D chip is not present in this board");
  // Presence is tested before the pointers: two nulls still give error 3, not an argument error.
  // Channel 9 below is likewise out of range but not reached.
  expect_error(HOLTANADTrigger(nullptr, nullptr), 3, "A/D chip is not present in this board");
  expect_error(HOLTANDAConvert(first, 9, 0), 3, "D/A chip is not present in this board");
  expect_error(HOLTANWaveformStart(first), 3, "D/A chip is not present in this board");
  // A second board with both converters: the flags are the model's, for both boards.
  holtan({}, 0, 6, kBase + 0x100);
  // The first board has no D/A converter of its own, yet the conversion is now accepted because
  // the second initialisation replaced the flags.
  EXPECT_EQ(HOLTANDAConvert(first, 0, 0), 0);
}

TEST_F(Holtan, PolledSamplesAndScansReadTheInputs) {
  BoardInfo *b = holtan();
  const double volts[8] = {1.25, -2.5, 5.0, -0.625, 0.5, 2.0, -5.0, 7.5};
  for (int ch = 0; ch < 8; ++ch)
    model_->set_input(ch, Signal::constant(volts[ch]));
  // +-10 V (Range 0, bipolar): code = volts x 65536 / 20 to the nearest, read as two bytes.
  auto code = [&](int ch) {
    // The cast through uint16_t keeps the sign in 16 bits and clears the upper half: -2.5 V gives
    // -8192, which is stored as 0xE000 and not 0xFFFFE000.
    return static_cast<uint32_t>(static_cast<uint16_t>(std::lround(volts[ch] * 3276.8)));
  };
  HOLTANADSETTINGS s = range(3, 3);
  ASSERT_EQ(HOLTANADSetSettings(b, &s), 0) << brd::last_error_text();
  uint32_t samples[8] = {};
  ASSERT_EQ(HOLTANADTrigger(b, samples), 0);
  EXPECT_EQ(samples[0], code(3));
  // A scan over channels 2-5 stores four samples.
  s = range(2, 5, 1);
  ASSERT_EQ(HOLTANADSetChannelRange(b, &s), 0);
  // ScanEnable also matters to the timing call, so the same record is passed to it after the
  // channel range.
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  // The filler makes it visible that exactly four entries are stored and the fifth is left alone.
  std::memset(samples, 0xEE, sizeof samples);
  ASSERT_EQ(HOLTANADTrigger(b, samples), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(samples[i], code(2 + i)) << i;
  EXPECT_EQ(samples[4], 0xEEEEEEEEu);
  // Convert: one channel, scanning switched off.
  s = range(7, 7, 1);
  uint32_t one = 0;
  ASSERT_EQ(HOLTANADConvert(b, &s, &one), 0);
  EXPECT_EQ(one, code(7));
  // Scanning is still off after the conversion above, so changing the channel is enough for the
  // next trigger to return channel 1.
  ASSERT_EQ(HOLTANADSetChannel(b, 1), 0);
  ASSERT_EQ(HOLTANADTrigger(b, samples), 0);
  EXPECT_EQ(samples[0], code(1));
}

TEST_F(Holtan, InterruptAcquisitionFillsTheBufferInChannelOrder) {
  BoardInfo *b = holtan();
  const double volts[4] = {1.25, -2.5, 5.0, -0.625};
  for (int ch = 0; ch < 4; ++ch)
    model_->set_input(ch, Signal::constant(volts[ch]));
  HOLTANADSETTINGS s = range(0, 3, 1);
  ASSERT_EQ(HOLTANADSetSettings(b, &s), 0);
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  // Eight extra entries hold a marker, to catch a transfer that runs past the 1024 requested.
  std::vector<int16_t> buffer(1024 + 8, 0x5555);
  HOLTANADINT r{1, 256, 0, 1024, buffer.data()};
  model_->keep_log(true);
  ASSERT_EQ(HOLTANADInt(b, &r), 0) << brd::last_error_text();
  // Bit 0 of register 112 enables the A/D interrupt and is written last, after the other
  // acquisition registers are set.
  EXPECT_EQ(writes(), (std::vector<Reg>{W(10, 1), W(77, 0x80), W(76, 0), W(64, 0), W(65, 1),
                                        W(76, 1), W(112, 1)}));
  // Logging stops here so that the accesses for 1024 samples are not collected.
  model_->keep_log(false);
  // Nothing paces the converter until the timing names a clock: the pacer.
  HOLTANADINTSTATUS st{};
  ASSERT_EQ(HOLTANADIntStatus(b, &st), 0);
  EXPECT_EQ(st.IntEnabled, 1u);
  EXPECT_EQ(st.TotalTransfers, 0u);
  s.ADClock = 1;
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  // The condition refreshes st on each round, so after the loop it holds the latest status.
  run_until([&] { return HOLTANADIntStatus(b, &st) == 0 && st.TotalTransfers >= 1024; });
  // Exactly 1024: without cycling, the transfers stop at the requested count even though the pacer
  // goes on.
  EXPECT_EQ(st.TotalTransfers, 1024u);
  for (size_t i = 0; i < 1024; ++i)
    ASSERT_EQ(buffer[i], static_cast<int16_t>(volts[i % 4] * 3276.8)) << i;
  for (size_t i = 1024; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], 0x5555) << i;
  // A completed acquisition still counts as in progress until it is cancelled; the second cancel
  // then finds nothing.
  EXPECT_EQ(HOLTANADIntCancel(b), 0);
  expect_error(HOLTANADIntCancel(b), 7, "NO INTERRUPT OPERATION IN PROGRESS");
}

TEST_F(Holtan, PauseResumeAndCancelAContinuousAcquisition) {
  BoardInfo *b = holtan();
  HOLTANADSETTINGS s = range(0, 1, 1);
  ASSERT_EQ(HOLTANADSetSettings(b, &s), 0);
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  std::vector<int16_t> buffer(512);
  // The third field selects cycling: the 512 entries are reused and the transfer count keeps
  // growing beyond them.
  HOLTANADINT r{1, 128, 1, 512, buffer.data()};
  ASSERT_EQ(HOLTANADInt(b, &r), 0);
  // Refused although no clock has been named yet and nothing has been transferred; starting the
  // operation is what occupies it.
  expect_error(HOLTANADInt(b, &r), 6, "A/D INTERRUPT ALREADY IN PROGRESS");
  s.ADClock = 1;
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  HOLTANADINTSTATUS st{};
  // 2048 transfers are four passes through the buffer, proof that it wraps.
  run_until([&] { return HOLTANADIntStatus(b, &st) == 0 && st.TotalTransfers >= 2048; });
  EXPECT_EQ(st.CycleMode, 1u);
  ASSERT_EQ(HOLTANADIntPause(b), 0);
  // Lets any service already under way finish, so the count taken next is final.
  settle();
  ASSERT_EQ(HOLTANADIntStatus(b, &st), 0);
  EXPECT_EQ(st.IntEnabled, 0u);
  const uint32_t paused = st.TotalTransfers;
  for (int i = 0; i < 20; ++i) {
    brdSleep(1);
    settle();
  }
  ASSERT_EQ(HOLTANADIntStatus(b, &st), 0);
  EXPECT_EQ(st.TotalTransfers, paused);
  ASSERT_EQ(HOLTANADIntResume(b), 0);
  // The count goes on from the paused value and is not reset. Another 512 means a full buffer
  // after resuming.
  run_until([&] { return HOLTANADIntStatus(b, &st) == 0 && st.TotalTransfers >= paused + 512; });
  EXPECT_GE(st.TotalTransfers, paused + 512);
  EXPECT_EQ(HOLTANADIntCancel(b), 0);
  // Bit 0 of ActiveInts stands for the A/D operation and must be free again after the cancel.
  EXPECT_EQ(b->ActiveInts & 1, 0u);
}

TEST_F(Holtan, ConvertsAndWaveformReachTheOutputsInOrder) {
  BoardInfo *b = holtan();
  ASSERT_EQ(HOLTANDASetSettings(b, 1, 0), 0);
  model_->keep_log(true);
  ASSERT_EQ(HOLTANDAConvert(b, 2, 0x8000), 0);
  // The low byte goes to 16 and the high byte to 17, then the write to 20 starts the conversion
  // with both in place.
  EXPECT_EQ(writes(), (std::vector<Reg>{W(16, 0), W(17, 0x80), W(20, 0x14)}));
  // 0x8000 is half of 65536, hence half of the 10 V span.
  EXPECT_DOUBLE_EQ(model_->da_volts(2), 5.0); // range 1: 0-10 V
  // Simultaneous: the codes wait for the one update.
  ASSERT_EQ(HOLTANDASetSettings(b, 1, 1), 0);
  // Channels 0 and 3 are enabled; the codes for the other two are placeholders for skipped
  // channels.
  uint32_t enables[4] = {1, 0, 0, 1}, codes[4] = {0x1000, 0, 0, 0x3000};
  ASSERT_EQ(HOLTANDAConvertScan(b, enables, codes), 0);
  EXPECT_EQ(model_->da_code(0), 0x1000);
  EXPECT_EQ(model_->da_code(3), 0x3000);

  // Two frames of two channels, played one frame per step.
  uint32_t data[4] = {0x1111, 0x2222, 0x3333, 0x4444}, channels[2] = {3, 1};
  HOLTANWAVEFORM w{data, 2, 2, channels, 0, 0.0f, 0};
  ASSERT_EQ(HOLTANWaveformBufferLoad(b, &w), 0);
  ASSERT_EQ(HOLTANWaveformConfig(b, &w), 0);
  // The conversions above have already been recorded, so the waveform's changes are counted from
  // here.
  const size_t before = model_->output_changes().size();
  ASSERT_EQ(HOLTANWaveformInc(b), 0);
  ASSERT_EQ(HOLTANWaveformInc(b), 0);
  auto changes = model_->output_changes();
  // Must hold before the loop, which indexes four entries past the starting point.
  ASSERT_EQ(changes.size() - before, 4u);
  const int order[4] = {3, 1, 3, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[before + i].channel, order[i]) << i;
    EXPECT_EQ(changes[before + i].code, data[i]) << i;
  }
  // The entries went to registers 16, 17, 24 and 25, the last frame to 28 and 29.
  EXPECT_EQ(model_->inner().analog().wave_last_frame(), 1);
}

TEST_F(Holtan, DigitalLinesCountersAndConfiguration) {
  BoardInfo *b = holtan();
  ASSERT_EQ(HOLTANDIOConfig(b, 3, 1), 0); // by line, port 0 as the others
  EXPECT_EQ(model_->inner().direction_mask(0), 0x08);
  ASSERT_EQ(HOLTANDIOConfig(b, 9, 1), 0);
  ASSERT_EQ(HOLTANDIOOutputBit(b, 9, 1), 0);
  EXPECT_EQ(model_->inner().digital_output(1), 0x02);
  EXPECT_EQ(model_->inner().direction_mask(1), 0x02);
  // 20 is 2 x 8 + 4, so bit 4 of port 2, the value 0x10.
  model_->inner().set_digital_input(2, 0x10); // line 20
  uint32_t bit = 0;
  ASSERT_EQ(HOLTANDIOInputBit(b, 20, &bit), 0);
  EXPECT_EQ(bit, 1u);
  HOLTANCOUNTER c{};
  c.CounterNumber = 3;
  c.Rate = 1000.0f;
  ASSERT_EQ(HOLTANCounterSetRate(b, &c), 0);
  EXPECT_NEAR(model_->inner().counter_rate_hz(3), 1000.0, 0.01);
  ASSERT_EQ(HOLTANConfig(b, 2), 0);
  EXPECT_EQ(model_->config_register(), 0xFA);
  ASSERT_EQ(HOLTANLED(b, 1), 0);
  EXPECT_TRUE(model_->led_lit());
}

// One call with its expected outcome. The action is a plain function pointer, so the lambdas in
// the table may not capture and must build their arguments themselves.
struct Edge {
  const char *name;
  BRDERROR (*act)(BoardInfo *b);
  BRDERROR code;
  const char *text;                // null: success
  std::vector<uint32_t> writes_to; // registers written, in order (checked when not empty)
};

TEST_F(Holtan, EdgeCases) {
  static const Edge kEdges[] = {
      {"differential high channel 5",
       [](BoardInfo *b) {
         // Fields are given by position: the third selects differential inputs and the sixth is
         // Highch. Channel pairs halve the range, so 5 is too high here but valid in the next
         // case.
         HOLTANADSETTINGS s{0, 0, 1, 0, 0, 5, 0, 0, 0, 100};
         return HOLTANADSetSettings(b, &s);
       },
       5,
       "Invalid Highch value specified !.The valid values are (0 -3) for differential-ended mode",
       {}},
      {"single-ended high channel 5 writes 5 to register 5",
       [](BoardInfo *b) {
         HOLTANADSETTINGS s{0, 0, 0, 0, 0, 5, 0, 0, 0, 100};
         return HOLTANADSetSettings(b, &s);
       },
       0,
       nullptr,
       {4, 5, 8, 0}},
      {"single-ended Sign 7 is neither checked nor written",
       [](BoardInfo *b) {
         HOLTANADSETTINGS s{1, 1, 0, 7, 0, 0, 0, 0, 0, 100};
         return HOLTANADSetSettings(b, &s);
       },
       0,
       nullptr,
       {4, 5, 8, 0}},
      {"ScanInterval 3 without scanning leaves ProgInt unwritten",
       [](BoardInfo *b) {
         // ProgInt 50 is below the minimum of 100 but accepted, because it is not looked at while
         // scanning is off.
         HOLTANADSETTINGS s{0, 0, 0, 0, 0, 0, 0, 0, 3, 50};
         return HOLTANADSetTiming(b, &s);
       },
       0,
       nullptr,
       {10, 0}},
      {"ProgInt 99 with scanning",
       [](BoardInfo *b) {
         // With ScanEnable set and ScanInterval 3 the limit applies, and 99 is the first value
         // below it.
         HOLTANADSETTINGS s{0, 0, 0, 0, 0, 0, 0, 1, 3, 99};
         return HOLTANADSetTiming(b, &s);
       },
       5,
       "Invalid ProgInt value specified !.The valid values are (100-255)",
       {}},
      {"512 frames of two",
       [](BoardInfo *b) {
         // 512 x 2 is exactly 1024, the largest product accepted. The next case, 513 x 2 = 1026,
         // is the smallest above it with two channels.
         static uint32_t data[1024], channels[2];
         HOLTANWAVEFORM w{data, 512, 2, channels, 0, 0, 0};
         return HOLTANWaveformBufferLoad(b, &w);
       },
       0,
       nullptr,
       {}},
      {"513 frames of two",
       [](BoardInfo *b) {
         static uint32_t data[1026], channels[2];
         HOLTANWAVEFORM w{data, 513, 2, channels, 0, 0, 0};
         return HOLTANWaveformBufferLoad(b, &w);
       },
       5,
       "Invalid Frames and FrameSize value specified !.Frames x FrameSize must be less than or "
       "equal to 1024",
       {}},
      {"waveform address 1024",
       [](BoardInfo *b) { return HOLTANWaveformDataLoad(b, 1024, 0, 0); },
       5,
       "Invalid Address value specified !.The valid values are (1-1024)",
       {}},
      {"line 18 output sets bit 2 of register 42",
       [](BoardInfo *b) { return HOLTANDIOConfig(b, 18, 1); },
       0,
       nullptr,
       {42}},
      {"line 21",
       [](BoardInfo *b) { return HOLTANDIOConfig(b, 21, 1); },
       5,
       "INVALID DIO LINE NUMBER SPECIFIED.  VALID VALUES: 0 - 20",
       {}},
      {"PWM stop 0xFF writes 0 to register 59",
       [](BoardInfo *b) { return HOLTANPWMStop(b, 0xFF); },
       0,
       nullptr,
       {59}},
      {"channel 4",
       [](BoardInfo *b) { return HOLTANDAConvert(b, 4, 0); },
       5,
       "Invalid Channel No specified : Valid Channel values are (0-3)",
       {}},
      {"D/A range 2",
       [](BoardInfo *b) { return HOLTANDASetSettings(b, 2, 0); },
       5,
       "Invalid Range value specified : Valid Range values are (0-1)",
       {}},
      {"LED 2",
       [](BoardInfo *b) { return HOLTANLED(b, 2); },
       5,
       "Invalid enable value specified !. The valid values are 0 or 1",
       {}},
      {"counter 8",
       [](BoardInfo *b) { return HOLTANCounterReset(b, 8); },
       5,
       "INVALID COUNTER NUMBER SPECIFIED! Valid numbers: 0-7",
       {}},
      {"FIFO enable 2",
       [](BoardInfo *b) {
         // The buffer is null as well, so this also fixes the order: FIFOEnable is checked before
         // the pointer.
         HOLTANADINT r{2, 0, 0, 16, nullptr};
         return HOLTANADInt(b, &r);
       },
       5,
       "Invalid FIFOEnable value specified !. The valid values are 0 or 1",
       {}},
      {"null buffer",
       [](BoardInfo *b) {
         HOLTANADINT r{0, 0, 0, 16, nullptr};
         return HOLTANADInt(b, &r);
       },
       5,
       "ADBuffer ARGUMENT CANNOT BE NULL!",
       {}},
  };
  // One board serves all the cases, so settings made by an accepted case remain for those after
  // it.
  BoardInfo *b = holtan();
  for (const Edge &e : kEdges) {
    SCOPED_TRACE(e.name);
    model_->clear_log();
    model_->keep_log(true);
    BRDERROR rc = e.act(b);
    if (e.text) {
      expect_error(rc, e.code, e.text);
      // A refused call must not have written any register, so checks have to come before the first
      // write.
      EXPECT_TRUE(writes().empty());
    } else {
      EXPECT_EQ(rc, 0) << brd::last_error_text();
    }
    // An empty list means the writes are not compared, not that none are expected.
    if (!e.writes_to.empty()) {
      std::vector<uint32_t> offsets;
      for (const Reg &r : writes())
        offsets.push_back(r.offset);
      EXPECT_EQ(offsets, e.writes_to);
    }
    model_->keep_log(false);
  }
  // What the successful cases wrote.
  model_->clear_log();
  model_->keep_log(true);
  HOLTANADSETTINGS s{1, 1, 0, 7, 0, 5, 0, 0, 0, 100};
  ASSERT_EQ(HOLTANADSetSettings(b, &s), 0);
  // Sign 7 shows up in none of the four values, while Highch 5 goes to register 5 unchanged.
  EXPECT_EQ(writes(), (std::vector<Reg>{W(4, 0), W(5, 5), W(8, 3), W(0, 4)}));
  model_->clear_log();
  ASSERT_EQ(HOLTANDIOConfig(b, 18, 1), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{W(42, 0x04)}));
  model_->clear_log();
  ASSERT_EQ(HOLTANPWMStop(b, 0xFF), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{W(59, 0x00)}));
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

TEST_F(Holtan, UserInterruptsCallBackAndHoldTheActiveFlag) {
  BoardInfo *b = holtan();
  // This fixture does not clear the shared counter, so each test using it starts by doing so.
  g_calls = 0;
  HOLTANUSERINT u{1, count_call, 0, 2, 0, 0};
  ASSERT_EQ(HOLTANUserInterruptConfig(b, &u), 0);
  model_->keep_log(true);
  ASSERT_EQ(HOLTANUserInterruptRun(b, 2, 0, 0), 0);
  // The enable bit is the source number: source 2 is 1 << 2, and source 4 in the next test is
  // 0x10.
  EXPECT_EQ(writes(), (std::vector<Reg>{W(112, 0x04)}));
  model_->inner().pulse_source(2);
  settle();
  EXPECT_EQ(g_calls.load(), 1);
  // One HOLTAN user interrupt at a time, and no A/D acquisition beside it.
  HOLTANUSERINT other{1, count_call, 0, 3, 0, 0};
  expect_error(HOLTANUserInterruptConfig(b, &other), 16,
               "Interrupt is already active, concurrent interrupts are not supported!");
  std::vector<int16_t> buffer(16);
  // The arguments are valid, so the refusal comes from the active user interrupt. Its code is 16,
  // not the 6 given for a second acquisition.
  HOLTANADINT r{0, 0, 0, 16, buffer.data()};
  expect_error(HOLTANADInt(b, &r), 16,
               "Interrupt is already active, concurrent interrupts are not supported!");
  ASSERT_EQ(HOLTANUserInterruptCancel(b, 2), 0);
  // Tests bit 2 alone, since other bits of the register are not this interrupt's business.
  EXPECT_EQ(model_->inner().control(0) & 0x04, 0);
  model_->inner().pulse_source(2);
  settle();
  EXPECT_EQ(g_calls.load(), 1);
  // The record refused above is accepted once the first interrupt is cancelled, and it is
  // cancelled in turn because the flag outlives the board.
  EXPECT_EQ(HOLTANUserInterruptConfig(b, &other), 0);
  ASSERT_EQ(HOLTANUserInterruptCancel(b, 3), 0);
}

TEST_F(Holtan, DigitalLineInterruptOnItsEdge) {
  BoardInfo *b = holtan();
  g_calls = 0;
  HOLTANUSERINT u{1, count_call, 0, 4, 20, 1};
  ASSERT_EQ(HOLTANUserInterruptConfig(b, &u), 0);
  expect_error(HOLTANUserInterruptRun(b, 4, 21, 1), 5,
               "Invalid BitSelect value specified !.The valid values are (0 -20)");
  model_->keep_log(true);
  ASSERT_EQ(HOLTANUserInterruptRun(b, 4, 20, 1), 0);
  // Register 114 carries the line in its low bits: 20 is 0x14, and with the top bit set the value
  // is 0x94.
  EXPECT_EQ(writes(), (std::vector<Reg>{W(112, 0x10), W(114, 0x94)}));
  // The line must change after the run, as it is the edge and not the level that interrupts.
  model_->inner().set_digital_input(2, 0x10); // line 20 rises
  settle();
  EXPECT_EQ(g_calls.load(), 1);
  ASSERT_EQ(HOLTANUserInterruptCancel(b, 4), 0);
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

TEST_F(Holtan, AConversionThatNeverEndsTimesOut) {
  BoardInfo *b = holtan();
  // Applied after the board is open, so the initialisation completes normally and just the later
  // calls meet the stuck conversion.
  model_->inner().analog().stick(sim::DirectBoardAnalog::Busy::Conversion);
  uint32_t sample = 0;
  expect_error(HOLTANADTrigger(b, &sample), 20, "ADBUSY BIT TIMED OUT");
  HOLTANADSETTINGS s = range(0, 0);
  // Changing settings waits for the same busy bit, so it times out as well instead of writing
  // while a conversion is running.
  expect_error(HOLTANADSetSettings(b, &s), 20, "ADBUSY BIT TIMED OUT");
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

TEST_F(Holtan, WaveformPlaysOnItsCounterAtTheRate) {
  BoardInfo *b = holtan();
  uint32_t data[2] = {0x1000, 0x2000}, channels[1] = {1};
  // The last three fields select counter pacing, a rate of 1000 Hz and cycling. Without cycling
  // the two frames would be over after two milliseconds.
  HOLTANWAVEFORM w{data, 2, 1, channels, 1, 1000.0f, 1};
  ASSERT_EQ(HOLTANWaveformBufferLoad(b, &w), 0);
  ASSERT_EQ(HOLTANWaveformConfig(b, &w), 0);
  // Counter 0 paces the waveform, so configuring one takes over that counter.
  EXPECT_NEAR(model_->inner().counter_rate_hz(0), 1000.0, 0.01);
  const size_t before = model_->output_changes().size();
  ASSERT_EQ(HOLTANWaveformStart(b), 0);
  brdSleep(10);
  // Brings the model up to the present before its output changes are read; frames due during the
  // sleep might be missing otherwise.
  model_->sync();
  auto changes = model_->output_changes();
  const size_t played = changes.size() - before;
  EXPECT_GE(played, 9u); // one frame a millisecond
  // Ten frames are due in 10 ms; one either way allows for where the sleep starts and ends within
  // a period.
  EXPECT_LE(played, 11u);
  for (size_t i = before; i < changes.size(); ++i)
    EXPECT_EQ(changes[i].code, data[(i - before) % 2]) << i;
  ASSERT_EQ(HOLTANWaveformPause(b), 0);
}

} // namespace
} // namespace brdtest
