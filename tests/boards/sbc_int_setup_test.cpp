// sbc_int_setup_test.cpp - the single-board computers' interrupt set-ups at register
// level, without threads: the A/D set-up's writes in order with the pacer and the
// enable hook, the FIFO threshold and extended mode of each member, every refusal (which
// writes nothing), and the D/A set-up with its choice of counter 1's clock.
#include "sbc_fixture.h"

#include "hw/service/service.h"

#include <functional>
#include <string>

namespace {

using brdtest::expect_error;
using brdtest::PortWrites;

// Stands in as the user interrupt routine where only the start or the refusal of the operation
// matters.
void no_op(void *) {}

class SbcIntSetup : public brdtest::SbcTest {
protected:
  /// Channels 0-7 at 10 kHz from the pacer, 512-sample FIFO blocks.
  BRDINTXFER ad() {
    BRDINTXFER x{};
    // 4096 conversions are 8 blocks of 512 and 512 scans of 8 channels, so the record passes the
    // divisibility rules as it is and a test has to change only the fields it is about.
    x.NumConversions = 4096;
    x.ConversionRate = 10000.0f;
    x.InternalClock = 1;
    x.HighChannel = 7;
    x.FifoEnable = 1;
    x.FifoDepth = 512;
    // The driver keeps working on an operation after the command returns, so the buffer is a
    // fixture member and not a local.
    x.SampleBuffer = samples_.data();
    return x;
  }
  /// Channels 0-1 at 1 kHz from counter 1.
  BRDINTXFER da() {
    BRDINTXFER x{};
    // Two channels make 50 whole groups. SbcOption stays 0, which picks counter 1's 100 kHz clock:
    // 1000 Hz then needs the divisor 100.
    x.NumConversions = 100;
    x.ConversionRate = 1000.0f;
    x.InternalClock = 1;
    x.HighChannel = 1;
    x.SampleBuffer = samples_.data();
    return x;
  }
  // The interrupt service's own view of the board, apart from what BoardInfo holds. The index
  // matches IntOperation: 0 for the A/D, 1 for the D/A.
  brd::service::TypeState service_type(uint32_t index) {
    return service().snapshot(static_cast<uint8_t>(handle_)).types[index];
  }

  // As long as the largest NumConversions the tests pass, 4096, and never resized, so the pointers
  // taken from it stay good.
  std::vector<uint16_t> samples_ = std::vector<uint16_t>(4096);
};

TEST_F(SbcIntSetup, AdScanWritesTheBoardInOrderThenStartsThePacerAndArms) {
  init(BRD_MIRADAIII);
  set_reg(3, 0x01); // gain 1
  BRDINTXFER x = ad();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  // Bit 0 of offset 4 is the A/D interrupt's enable: clear from the first write on and set only in
  // the last but one, when channels, FIFO, threshold and divisor are in place. Page selections
  // carry the low bits of offset 3 along: gain 0x01 gives 0x21 for page 2, and 0x05 for page 0
  // once scan is on. The divisor is 1 MHz / 10000 Hz = 100, so its two upper bytes are 0.
  const PortWrites expected = {
      {4, 0x00},                         // the A/D interrupt off
      {2, 0x70},                         // channels 0-7
      {0, 0x10},                         // FIFO reset
      {3, 0x21}, {12, 1}, {5, 64},       // page 2: extended mode, 512 / 8
      {3, 0x01},                         // page 0
      {4, 0x20},                         // paced by counter 0, which counts 1 MHz
      {3, 0x05},                         // scan
      {3, 0x05}, {3, 0x05},              // the pacer after the start: page 0, twice
      {15, 0x08}, {15, 0x20}, {15, 0x01}, {12, 100}, {13, 0}, {14, 0}, {15, 0x02},
      {3, 0x05}, {0, 0x01}, {4, 0x21}, {15, 0x04}, // enable hook: acknowledge, arm, pace
  };
  EXPECT_EQ(reg_writes(), expected);
  // The set-up reports in the caller's record the rate that the divisor really gives: 1 MHz / 100.
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 10000.0f);
  // ActiveInts is a bit mask with one bit for each kind of operation: 1 is the A/D, 2 the D/A, and
  // user interrupts use 4 and 16.
  EXPECT_EQ(board_->ActiveInts, 1u);
  EXPECT_EQ(board_->IntActive, 1);
  const brd::IntOperation &op = board_->IntOperation[0];
  EXPECT_EQ(op.ServiceCode, 0);
  EXPECT_EQ(op.ScanEnable, 1u);
  EXPECT_EQ(op.FifoDepth, 512);
  EXPECT_EQ(op.HighChannel, 7);
  EXPECT_TRUE(service_type(0).enabled);
  EXPECT_EQ(service_type(0).info.FifoDepth, 512);
}

TEST_F(SbcIntSetup, FifoThresholdAndExtendedModeOfEachMember) {
  // On MIRADAII and MIRADAIII a depth above 48 turns extended mode on and is written in units of 8
  // (56 / 8 = 7, 2040 / 8 = 255), while 48 itself is still written directly. VANTIS goes extended
  // from 48 on and then writes no threshold. MIRADA and ZELD have no extended mode to write. The
  // conversions are multiples of both the depth and the 8 channels, such as 560 = 10 x 56 = 70 x
  // 8.
  const struct {
    std::string name;
    uint8_t type;
    uint32_t fifo;
    uint16_t depth;
    uint32_t conversions;
    std::vector<uint32_t> extended; // page-2 offset 12
    std::vector<uint32_t> threshold; // offset 5
  } cases[] = {
      {"MIRADAIII 56", BRD_MIRADAIII, 1, 56, 560, {1}, {7}},
      {"MIRADAIII 1024", BRD_MIRADAIII, 1, 1024, 4096, {1}, {128}},
      {"MIRADAIII 48", BRD_MIRADAIII, 1, 48, 480, {0}, {48}},
      {"MIRADAIII without FIFO", BRD_MIRADAIII, 0, 300, 64, {0}, {1}},
      {"MIRADAII 2040", BRD_MIRADAII, 1, 2040, 4080, {1}, {255}},
      {"MIRADA 48", BRD_MIRADA, 1, 48, 480, {}, {48}},
      {"ZELD 8", BRD_ZELD, 1, 8, 64, {}, {8}},
      {"VANTIS 48", BRD_VANTIS, 1, 48, 480, {1}, {}},
      {"VANTIS 47", BRD_VANTIS, 1, 47, 376, {0}, {47}},
      {"VANTIS 52", BRD_VANTIS, 1, 52, 520, {1}, {}}, // no multiple-of-8 rule
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    init(c.type);
    BRDINTXFER x = ad();
    x.InternalClock = 0; // no pacer: offsets 12 and 5 are the threshold's alone
    x.FifoEnable = c.fifo;
    x.FifoDepth = c.depth;
    x.NumConversions = c.conversions;
    ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
    // An empty list means that the offset must not be written at all; a second write would fail as
    // well.
    EXPECT_EQ(writes_to(12), c.extended);
    EXPECT_EQ(writes_to(5), c.threshold);
    // The depth of 300 is not checked against the 64 conversions when the FIFO is off; the set-up
    // replaces it with 1 in the caller's record.
    if (!c.fifo) {
      EXPECT_EQ(uint16_t{x.FifoDepth}, 1); // one interrupt per conversion
    }
    // The operation keeps the depth the set-up settled on, 1 and not 300 in the case without FIFO.
    EXPECT_EQ(board_->IntOperation[0].FifoDepth, uint16_t{x.FifoDepth});
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// Not paced: offset 4 bit 4 set; the option byte picks 10 MHz (bit 5 clear); the second
// external-control option writes 0x10 to counter 0's command register.
TEST_F(SbcIntSetup, ClockBitsAndTheCounterOption) {
  init(BRD_MIRADAIII);
  BRDINTXFER x = ad();
  x.InternalClock = 0;
  x.SbcOption = 1;
  x.ExternalControl2 = 1;
  ASSERT_EQ(command(BRDCMD_ADSAMPLEINT, &x), 0) << brd::last_error_text();
  // Interrupt off, then the clock bits, then the enable hook's 0x10 | 0x01. Bit 5 stays clear
  // throughout, unlike the 0x20 of a paced scan with option 0.
  EXPECT_EQ(writes_to(4), (std::vector<uint32_t>{0x00, 0x10, 0x11}));
  // The option's 0x10 comes before the enable hook's 0x04. No divisor is loaded between them,
  // since the pacer is not used.
  EXPECT_EQ(writes_to(15), (std::vector<uint32_t>{0x10, 0x04}));
  // BRDCMD_ADSAMPLEINT leaves scanning off although the record still names channels 0-7.
  EXPECT_EQ(board_->IntOperation[0].ScanEnable, 0u);
}

// One bad request: change() spoils a good record from ad() or da(), and code and text are what the
// command must then report.
struct Refusal {
  std::string name;
  uint8_t type;
  // Chooses between the scan and the sample command for the A/D; the D/A test does not look at it.
  bool scan;
  std::function<void(BRDINTXFER &)> change;
  BRDERROR code;
  const char *text;
};

constexpr const char *kExtended = "INVALID FIFO THRESHOLD SPECIFIED; EXTENDED FIFO THRESHOLD MUST "
                                  "BE 48-2048 AND A MULTIPLE OF 8 or 0-47 FOR NON-EXTENDED MODE";
constexpr const char *kScanRange =
    "NUM CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE";
constexpr const char *kDumpChannels = "DUMP THRESHOLD MUST BE A MULTIPLE OF THE NUMBER OF CHANNELS";
constexpr const char *k48 = "INVALID FIFO THRESHOLD SPECIFIED; MUST BE 48 or LESS";
constexpr const char *k512 = "INVALID FIFO THRESHOLD SPECIFIED; MUST BE 512 or LESS";
constexpr const char *kRate = "INVALID CONVERSION RATE SPECIFIED";

// The numbers keep the other rules satisfied so that the named one decides. Depth 52 with 520
// conversions divides evenly by depth and channels, but 52 is no multiple of 8. 1000 is 125 x 8
// but no multiple of 56. A dump threshold of 168 is 3 x 56 and 21 x 8, yet does not divide 224.
// For MIRADA, 96 is 2 x 48 and does not divide 144. Depth 2049 is refused even with the FIFO off.
const Refusal kRefusals[] = {
    {"no buffer", BRD_MIRADAIII, true, [](auto &x) { x.SampleBuffer = nullptr; }, 5,
     "INVALID SAMPLE BUFFER POINTER"},
    {"rate", BRD_MIRADAIII, true, [](auto &x) { x.ConversionRate = 250001; }, 5, kRate},
    {"depth 2049", BRD_MIRADAII, true, [](auto &x) { x.FifoDepth = 2049, x.FifoEnable = 0; }, 5,
     "INVALID FIFO THRESHOLD SPECIFIED; THE FIFO Depth IS GREATER THAN FIFO DEPTH MAX OF 2048"},
    {"depth 52", BRD_MIRADAIII, true, [](auto &x) { x.FifoDepth = 52, x.NumConversions = 520; },
     5, kExtended},
    {"depth 0", BRD_MIRADAIII, true, [](auto &x) { x.FifoDepth = 0; }, 5, kExtended},
    {"not a multiple of the depth", BRD_MIRADAIII, true,
     [](auto &x) { x.FifoDepth = 56, x.NumConversions = 1000; }, 5,
     "NUMBER OF CONVERSIONS NOT A MULTIPLE OF FIFO DEPTH"},
    {"empty range", BRD_MIRADAIII, true,
     [](auto &x) { x.LowChannel = 5, x.HighChannel = 4, x.FifoDepth = 8, x.NumConversions = 64; },
     5, kScanRange},
    {"not a multiple of the range", BRD_MIRADAIII, true,
     [](auto &x) { x.FifoEnable = 0, x.NumConversions = 100; }, 5, kScanRange},
    {"dump not a multiple of the depth", BRD_MIRADAIII, true,
     [](auto &x) { x.FifoDepth = 56, x.NumConversions = 560, x.DumpThreshold = 100; }, 5,
     "DUMP THRESHOLD MUST BE A MULTIPLE OF FIFO DEPTH"},
    {"dump not a multiple of the range", BRD_MIRADAIII, true,
     [](auto &x) { x.FifoEnable = 0, x.NumConversions = 96, x.DumpThreshold = 12; }, 5,
     kDumpChannels},
    {"dump over an empty range", BRD_MIRADAIII, false,
     [](auto &x) {
       // Channels 5 to 4 are a range of 4 - 5 + 1 = 0. The sample command does not apply the scan
       // range rule, so the dump rule is the one that meets the empty range and must refuse it
       // without dividing by zero.
       x.FifoEnable = 0, x.LowChannel = 5, x.HighChannel = 4, x.NumConversions = 8,
       x.DumpThreshold = 4;
     },
     5, kDumpChannels},
    {"dump not dividing", BRD_MIRADAIII, true,
     [](auto &x) { x.FifoDepth = 56, x.NumConversions = 224, x.DumpThreshold = 168; }, 5,
     "DUMP THRESHOLD NOT A MULTIPLE OF NUM CONVERSIONS"},
    {"pacer at 0 Hz", BRD_MIRADAIII, true, [](auto &x) { x.ConversionRate = 0; }, 5,
     "INVALID CLOCK RATE SPECIFIED"},
    {"pacer below 1 Hz", BRD_MIRADAIII, false, [](auto &x) { x.ConversionRate = 0.5f; }, 5,
     "INVALID CLOCK RATE SPECIFIED"},
    {"MIRADA without FIFO", BRD_MIRADA, true, [](auto &x) { x.FifoEnable = 0; }, 5,
     "ZELDORIA NEEDS FIFO ENABLED (WITH FIFO DEPTH 1-48)"},
    {"MIRADA rate", BRD_MIRADA, true, [](auto &x) { x.ConversionRate = 100001, x.FifoDepth = 8; },
     5, kRate},
    {"MIRADA depth 49", BRD_MIRADA, true, [](auto &x) { x.FifoDepth = 49; }, 5, k48},
    {"ZELD depth 0", BRD_ZELD, true, [](auto &x) { x.FifoDepth = 0; }, 5, k48},
    {"MIRADA dump", BRD_MIRADA, true,
     [](auto &x) { x.FifoDepth = 48, x.NumConversions = 144, x.DumpThreshold = 96; }, 5,
     "NUM CONVERSIONS NOT A MULTIPLE OF DUMP THRESHOLD"},
    {"VANTIS depth 513", BRD_VANTIS, true, [](auto &x) { x.FifoDepth = 513; }, 5, k512},
    {"VANTIS depth 0", BRD_VANTIS, false, [](auto &x) { x.FifoDepth = 0; }, 5, k512},
};

TEST_F(SbcIntSetup, AdRefusalsWriteNothingAndStartNothing) {
  for (const Refusal &r : kRefusals) {
    SCOPED_TRACE(r.name);
    init(r.type);
    BRDINTXFER x = ad();
    r.change(x);
    expect_error(command(r.scan ? BRDCMD_ADSCANINT : BRDCMD_ADSAMPLEINT, &x), r.code, r.text);
    // A good set-up programs the pacer after the channels and the FIFO, so the 0 Hz and 0.5 Hz
    // cases also show that its rate is checked ahead of the first write.
    EXPECT_TRUE(reg_writes().empty());
    EXPECT_EQ(board_->ActiveInts, 0u);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

TEST_F(SbcIntSetup, SecondAdSetUpIsRefusedWhileTheFirstRuns) {
  init(BRD_MIRADAIII);
  BRDINTXFER x = ad();
  ASSERT_EQ(command(BRDCMD_ADSCANINT, &x), 0) << brd::last_error_text();
  io().clear_log();
  // The first was a scan and this is a sample: the refusal goes by the A/D being in use, not by
  // the command. Code 6 marks a busy source, where a bad parameter gives 5.
  expect_error(command(BRDCMD_ADSAMPLEINT, &x), 6, "A/D INTERRUPT ALREADY IN PROGRESS");
  EXPECT_TRUE(reg_writes().empty());
}

TEST_F(SbcIntSetup, DaSetUpPacedByCounter1) {
  init(BRD_MIRADAIII);
  set_reg(3, 0x01);
  BRDINTXFER x = da();
  ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &x), 0) << brd::last_error_text();
  // The same course as the A/D's, with 0x80 added to each command at offset 15 for counter 1. The
  // divisor 100 kHz / 1000 Hz = 100 takes two bytes, so offset 14 is not written. Bit 2 of offset
  // 4 is the D/A enable: 0x40 becomes 0x44 at the end.
  const PortWrites expected = {
      {4, 0x00}, {4, 0x40},  // the D/A interrupt off; counter 1 counts 100 kHz
      {3, 0x01}, {3, 0x01},  // counter 1 after the start: page 0, twice
      {15, 0x88}, {15, 0xA0}, {15, 0x81}, {12, 100}, {13, 0}, {15, 0x82},
      {3, 0x01}, {0, 0x04}, {4, 0x44}, {15, 0x84}, // enable hook: acknowledge, arm, pace
  };
  EXPECT_EQ(reg_writes(), expected);
  float rate = x.ActualRate;
  EXPECT_FLOAT_EQ(rate, 1000.0f);
  EXPECT_EQ(board_->ActiveInts, 2u);
  EXPECT_EQ(board_->IntOperation[1].NumConversions, 100u);
  EXPECT_EQ(board_->IntOperation[1].HighChannel, 1);
  EXPECT_TRUE(service_type(1).enabled);
}

// The option byte: 0 counter 1 at 100 kHz, 1 at 10 MHz, 2 (and any other while the board
// does not pace) the external clock with the digital configuration cleared.
TEST_F(SbcIntSetup, DaClockChoiceByTheOptionByte) {
  // Each start value has bit 7 opposite to what the choice must leave, so a set-up that kept the
  // old bit would fail. Option 0 goes from 0xC4 to 0xC0 with the interrupt off, to 0x40 for 100
  // kHz, and to 0x44 when armed. Option 3 follows option 0 when the board paces and option 2 when
  // it does not.
  const struct {
    uint8_t option;
    uint32_t internal;
    uint8_t clocks;                  // offset 4 before
    std::vector<uint32_t> offset4;   // its writes, the enable hook's last
    std::vector<uint32_t> offset11;
  } cases[] = {
      {0, 1, 0xC4, {0xC0, 0x40, 0x44}, {}},  {1, 1, 0xC4, {0xC0, 0x00, 0x04}, {}},
      {2, 1, 0x44, {0x40, 0xC0, 0xC4}, {0}}, {3, 0, 0x44, {0x40, 0xC0, 0xC4}, {0}},
      {3, 1, 0xC4, {0xC0, 0x40, 0x44}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " " + std::to_string(c.internal));
    init(BRD_MIRADAII);
    set_reg(4, c.clocks);
    io().clear_log();
    BRDINTXFER x = da();
    x.SbcOption = c.option;
    x.InternalClock = c.internal;
    x.ExternalControl2 = 1;
    ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &x), 0) << brd::last_error_text();
    EXPECT_EQ(writes_to(4), c.offset4);
    EXPECT_EQ(writes_to(11), c.offset11);
    // The external-control option writes 0x90; with InternalClock set, the enable hook's 0x84
    // follows it and is the last command counter 1 gets.
    EXPECT_EQ(writes_to(15).back(), c.internal ? 0x84u : 0x90u); // the option, then paced
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

TEST_F(SbcIntSetup, DaRefusalsWriteNothing) {
  // Each entry changes da()'s 100 conversions on two channels at 1 kHz: 101 is odd, and channels 2
  // to 1 are an empty range, refused with the same text.
  const Refusal refusals[] = {
      {"no buffer", BRD_MIRADAIII, false, [](auto &x) { x.SampleBuffer = nullptr; }, 5,
       "INVALID SAMPLE BUFFER POINTER"},
      {"rate", BRD_MIRADAIII, false, [](auto &x) { x.ConversionRate = 100001; }, 5, kRate},
      {"MIRADA rate", BRD_MIRADA, false, [](auto &x) { x.ConversionRate = 50001; }, 5, kRate},
      {"VANTIS rate", BRD_VANTIS, false, [](auto &x) { x.ConversionRate = 50001; }, 5, kRate},
      {"not a multiple of the range", BRD_MIRADAIII, false, [](auto &x) { x.NumConversions = 101; },
       5, "CONVERSION RANGE MUST BE A DIVISOR OF NUM CONVERSIONS"},
      {"empty range", BRD_MIRADAIII, false, [](auto &x) { x.LowChannel = 2, x.HighChannel = 1; },
       5, "CONVERSION RANGE MUST BE A DIVISOR OF NUM CONVERSIONS"},
      // 10 MHz / 100 Hz would need 17 bits.
      {"counter 1 too slow", BRD_MIRADAIII, false,
       [](auto &x) { x.ConversionRate = 100, x.SbcOption = 1; }, 5, "INVALID CLOCK RATE SPECIFIED"},
      {"no rate", BRD_ZELD, false, [](auto &x) { x.ConversionRate = 0; }, 5,
       "INVALID CLOCK RATE SPECIFIED"},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.name);
    init(r.type);
    BRDINTXFER x = da();
    r.change(x);
    expect_error(command(BRDCMD_DACONVERTSCANINT, &x), r.code, r.text);
    EXPECT_TRUE(reg_writes().empty());
    EXPECT_EQ(board_->ActiveInts, 0u);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
  // 100 Hz on counter 1's 100 kHz clock divides by 1000.
  init(BRD_MIRADAIII);
  // The same 100 Hz was refused above on 10 MHz; with option 0 the divisor fits in 16 bits. The
  // operation is left running for the refusals that follow.
  BRDINTXFER x = da();
  x.ConversionRate = 100;
  ASSERT_EQ(command(BRDCMD_DACONVERTSCANINT, &x), 0) << brd::last_error_text();
  // Counter 1 is taken: a user interrupt on it is refused, and so is a second output.
  BRDUSERINT user{};
  // IntSource stays 0, the timer on counter 1, which the D/A scan already uses.
  user.Func = no_op;
  expect_error(brdUserInt(handle_, &user, no_op), 6, "D/A OR USER INTERRUPT ALREADY IN PROGRESS");
  expect_error(command(BRDCMD_DACONVERTSCANINT, &x), 6,
               "D/A OR USER INTERRUPT ALREADY IN PROGRESS");
}

// The board cannot tell which source interrupted: while an operation of one source runs
// (the A/D FIFO; counter 1; the external input), no other is started, and nothing is
// written for it.
TEST_F(SbcIntSetup, OneInterruptSourceAtATime) {
  enum Op { Ad, Da, Timer, External };
  constexpr const char *kAdBusy = "A/D INTERRUPT ALREADY IN PROGRESS";
  constexpr const char *kOther = "D/A OR USER INTERRUPT ALREADY IN PROGRESS";
  // The ActiveInts bit of each operation, indexed by Op, so the two must keep the same order.
  const uint32_t masks[] = {1, 2, 16, 4};
  // Starts one operation with records built afresh, so nothing a command wrote back, such as an
  // actual rate, reaches the next start.
  auto start = [this](Op op) {
    BRDINTXFER x = op == Ad ? ad() : da();
    BRDUSERINT user{};
    user.IntSource = op == External ? 1 : 0;
    user.Rate = 1000.0f;
    switch (op) {
    case Ad:
      return command(BRDCMD_ADSCANINT, &x);
    case Da:
      return command(BRDCMD_DACONVERTSCANINT, &x);
    default:
      return brdUserInt(handle_, &user, no_op);
    }
  };
  // All 16 ordered pairs, an operation against itself included, each on a newly initialised board.
  for (Op first : {Ad, Da, Timer, External}) {
    for (Op second : {Ad, Da, Timer, External}) {
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
      init(BRD_MIRADAIII);
      ASSERT_EQ(start(first), 0) << brd::last_error_text();
      io().clear_log();
      // The text names the operation that is running, not the one asked for: a timer refused
      // during an A/D scan reports the A/D.
      expect_error(start(second), 6, first == Ad ? kAdBusy : kOther);
      EXPECT_TRUE(reg_writes().empty());
      // The refused start must leave the mask as the first operation set it.
      EXPECT_EQ(board_->ActiveInts, masks[first]);
      // Ends the first operation before the board is released, so the next pair begins with no
      // source in use.
      ASSERT_EQ(brdCancelOp(handle_), 0);
      ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
    }
  }
}

} // namespace
