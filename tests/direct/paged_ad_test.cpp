// paged_ad_test.cpp - the A/D converter of TAVOR and PELLAR through the direct exports
// on the model: the codes that input voltages give, the register traffic of the set-up,
// sample, scan and interrupt operations, their checks, and interrupt acquisition with
// status, pause, resume and cancel.
#include "direct/direct_board.h"
#include "direct_fixture.h"
#include "sim/devices/direct_board_analog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace brdtest {
namespace {

using sim::DirectBoard;
using sim::Signal;

// +-10 V: a code is v x 65536 / 20.
constexpr double kVolts[4] = {1.25, -2.5, 5.0, -0.625};
// Index is the channel number. The values differ in size and sign, so a sample taken from the
// wrong channel cannot pass. They hold for gain 0 in bipolar mode only, which is what settings()
// gives by default: 1.25 x 65536 / 20 = 4096.
constexpr int16_t kCodes[4] = {4096, -8192, 16384, -2048};

// Fields without a parameter (Sedi, LoadCal, ScanInterval, ProgInt) start at zero; a test that
// needs them sets them on the returned record.
TAVORADSETTINGS settings(int low, int high, int scan, int gain = 0, int polarity = 0) {
  TAVORADSETTINGS s{};
  s.Gain = gain;
  s.Polarity = polarity;
  s.Lowch = low;
  s.Highch = high;
  s.ScanEnable = scan;
  return s;
}

class PagedAd : public DirectTest {
protected:
  // Sets model_ as a side effect, so it has to run before writes() or any other use of the model.
  // Only channels 0-3 get a voltage here.
  BoardInfo *board(bool pellar = false, sim::DirectBoardConfig c = tavor_config()) {
    BoardInfo *b = pellar ? DirectTest::pellar(&model_, kBase, c) : tavor(&model_, kBase, c);
    for (int ch = 0; ch < 4; ++ch)
      model_->analog().set_input(ch, Signal::constant(kVolts[ch]));
    return b;
  }
  // Page selects count as writes and stay in the list; only reads are dropped. The expected lists
  // therefore show every change of page as well.
  std::vector<Reg> writes() const {
    std::vector<Reg> out;
    for (const Reg &r : regs_of(*model_))
      if (r.write) out.push_back(r);
    return out;
  }
  /// Sleeps on virtual time and runs what the service posted, until `done` or 10 s.
  template <typename Done> void run_until(Done done) {
    // The condition is tested before the first sleep and then once per virtual millisecond.
    // Running out of time is not reported, so callers check the final state themselves afterwards.
    for (int ms = 0; ms < 10000 && !done(); ++ms) {
      brdSleep(1);
      settle();
    }
  }
  sim::DirectBoard *model_ = nullptr;
};

TEST_F(PagedAd, SamplesAndScansReadTheCodesOfTheInputs) {
  BoardInfo *b = board();
  // Four channels with scanning on, so one TAVORADScan stores four samples. The fifth element is a
  // guard that shows a store past the channel count.
  TAVORADSETTINGS s = settings(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0) << brd::last_error_text();
  int16_t scan[5] = {0, 0, 0, 0, 0x7777};
  ASSERT_EQ(TAVORADScan(b, scan), 0);
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(scan[ch], kCodes[ch]) << ch;
  EXPECT_EQ(scan[4], 0x7777); // the channel count, no more

  // Low equals high and scanning is off, so a single sample has to be that of channel 2, code
  // 16384, and not the first channel of the scan before.
  s = settings(2, 2, 0);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  int16_t sample = 0;
  ASSERT_EQ(TAVORADSample(b, &sample), 0);
  EXPECT_EQ(sample, kCodes[2]);
  // Later register accesses count on page 0, so the operations have to leave it selected.
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(PagedAd, RangesAndInputModeTurnVoltsIntoCodes) {
  struct Case {
    int gain, polarity, sedi;
    // The minus voltage counts only with sedi 1, where the input is the difference: (1.25 - 0.25)
    // x 65536 / 20 = 3276.8, which rounds to 3277.
    double volts, minus;
    int16_t code;
  };
  // Bipolar c x span / 65536 V, unipolar (c + 32768) x span / 65536 V.
  static const Case kCases[] = {
      {0, 0, 0, 1.25, 0, 4096},     {1, 0, 0, 1.25, 0, 8192},  {2, 0, 0, -1.25, 0, -16384},
      {3, 0, 0, 1.0, 0, 26214},     {3, 0, 0, 2.0, 0, 32767},  {0, 1, 0, 5.0, 0, 0},
      {0, 1, 0, 1.25, 0, -24576},   {2, 1, 0, 2.5, 0, 32767},  {1, 1, 0, 0.0, 0, -32768},
      {0, 0, 1, 1.25, 0.25, 3277},  {1, 0, 1, 0.0, 1.25, -8192},
  };
  BoardInfo *b = board();
  // The span halves with each gain step: 20, 10, 5 and 2.5 V bipolar, and half of that unipolar.
  // Gain 3 bipolar turns 1.0 V into 65536 / 2.5 = 26214, while 2.0 V would give 52428 and stops at
  // 32767. Unipolar gain 0 turns 1.25 V into 8192 - 32768 = -24576.
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.gain << " " << c.polarity << " " << c.volts);
    model_->analog().set_input(5, Signal::constant(c.volts));
    model_->analog().set_input(13, Signal::constant(c.minus)); // the minus side of 5
    // The settings go in again for each case, since both the range and the input mode change
    // between samples.
    TAVORADSETTINGS s = settings(5, 5, 0, c.gain, c.polarity);
    s.Sedi = c.sedi;
    ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
    int16_t sample = 0;
    ASSERT_EQ(TAVORADSample(b, &sample), 0);
    EXPECT_EQ(sample, c.code);
  }
}

TEST_F(PagedAd, SetUpWritesTheRegistersOfTheRecordOnly) {
  BoardInfo *b = board();
  // Logging starts after the board is set up, so the lists below hold the traffic of
  // TAVORADSetSettings alone.
  model_->keep_log(true);
  TAVORADSETTINGS s = settings(1, 6, 0, 2, 1);
  s.Sedi = 1;
  // A value of 9 would be refused with scanning on. Here it passes the checks, and register 6 is
  // still written as 0.
  s.ScanInterval = 9; // not looked at without scanning
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{Pg(0, 0), Wr(0, 2, 0x61), Wr(0, 3, 1), Wr(0, 4, 6),
                                        Wr(0, 6, 0), Pg(0, 0)}));
  model_->clear_log();
  s = settings(0, 3, 1);
  s.ScanInterval = 2; // ProgInt 0 is not looked at either
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{Pg(0, 0), Wr(0, 2, 0x30), Wr(0, 3, 0), Wr(0, 4, 0),
                                        Wr(0, 6, 5), Pg(0, 0)}));
  model_->clear_log();
  // Interval 3 is the one that takes its length from ProgInt, so one more write, to register 7,
  // appears. It is entry 5: the page select and the writes to registers 2, 3, 4 and 6 come before
  // it.
  s.ScanInterval = 3;
  s.ProgInt = 200;
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  EXPECT_EQ(writes()[5], Wr(0, 7, 200));
}

TEST_F(PagedAd, LoadCalLoadsTheRangesFourTrimsFromTheProtectedBlock) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 0, 0, 2, 1); // range index 6: addresses 152-155
  // Index 6 is gain 2 plus 4 for unipolar. The EEPROM cells are filled before the settings call
  // because that call copies them to the trims, and the four values differ so that a swapped trim
  // shows.
  s.LoadCal = 1;
  for (int i = 0; i < 4; ++i)
    model_->set_eeprom(152 + i, static_cast<uint8_t>(0xA0 + i));
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0) << brd::last_error_text();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(model_->trim_dac(i), 0xA0 + i) << i;
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(PagedAd, ScanAfterSetChannelReadsItsFourSamplesFromOneTrigger) {
  BoardInfo *b = board();
  // This first range has one channel. If the scan below still used it, only one sample would be
  // read, so the test shows that TAVORADSetChannel replaces the range: 6 - 3 + 1 = 4 samples.
  TAVORADSETTINGS s = settings(0, 0, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  s = settings(3, 6, 1);
  ASSERT_EQ(TAVORADSetChannel(b, &s), 0);
  model_->keep_log(true);
  int16_t samples[4] = {};
  ASSERT_EQ(TAVORADScan(b, samples), 0);
  std::vector<Reg> log = regs_of(*model_);
  // One trigger write must convert the whole range. Four triggers with one read each would return
  // the same kind of data but would not be a scan.
  EXPECT_EQ(std::count(log.begin(), log.end(), Wr(0, 0, 0x80)), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), Rd(0, 1)), 4);
  EXPECT_EQ(samples[0], kCodes[3]); // channels 4-6 are at 0 V
  EXPECT_EQ(samples[1], 0);
}

TEST_F(PagedAd, ChecksComeInTheirOrderBeforeAnyRegister) {
  struct Case {
    TAVORADSETTINGS s;
    const char *text;
  };
  TAVORADSETTINGS good = settings(0, 3, 1);
  // Each case starts from a fresh copy of the good record, so a fault never carries over to the
  // next one. The first case has two faults on purpose: Gain is reported, which puts its check
  // ahead of Polarity.
  auto with = [&](auto change) {
    TAVORADSETTINGS s = good;
    change(s);
    return s;
  };
  const Case kCases[] = {
      {with([](auto &s) { s.Gain = 4; s.Polarity = 2; }),
       "Invalid Gain value specified. The valid values are 0-3"},
      {with([](auto &s) { s.Polarity = -1; }),
       "Invalid Polarity value specified. The valid values are 0-1"},
      {with([](auto &s) { s.Sedi = 2; }), "Invalid Sedi value specified. The valid values are 0-1"},
      {with([](auto &s) { s.Lowch = 16; }),
       "Invalid Lowch value specified. The valid values are 0-15"},
      {with([](auto &s) { s.Highch = 16; }),
       "Invalid Highch value specified. The valid values are 0-15"},
      {with([](auto &s) { s.LoadCal = 2; }),
       "Invalid LoadCal value specified. The valid values are 0-1"},
      {with([](auto &s) { s.ScanEnable = 2; }),
       "Invalid ScanEnable value specified. The valid values are 0-1"},
      {with([](auto &s) { s.ScanInterval = 4; }),
       "Invalid ScanInterval value specified. The valid values are 0-3"},
      {with([](auto &s) { s.ScanInterval = 3; s.ProgInt = 124; }),
       "Invalid ProgInt value specified. The valid values are 125-255"},
  };
  BoardInfo *b = board();
  // The log is looked at once, after all the refusals, so a register access by any of the calls in
  // between fails the test.
  model_->keep_log(true);
  for (const Case &c : kCases) {
    TAVORADSETTINGS s = c.s;
    expect_error(TAVORADSetSettings(b, &s), 5, c.text);
  }
  expect_error(TAVORADSetSettings(b, nullptr), 5, "INPUT ARGUMENT CANNOT BE NULL");
  expect_error(TAVORADSetClock(b, 4), 5, "Invalid ADClk value is specified. The valid values are 0-3");
  EXPECT_TRUE(model_->log().empty());
}

// The missing converter is reported ahead of null arguments: a null board and a null sample
// pointer still give 3 and not 5, so the answer cannot come from the board pointer.
TEST_F(PagedAd, WithoutTheConverterEveryOperationFailsWith3First) {
  BoardInfo *t = board(false, tavor_config(false, true));
  int16_t sample = 0;
  expect_error(TAVORADSample(t, &sample), 3, "A/D converter is not present in this board");
  expect_error(TAVORADSample(nullptr, nullptr), 3, "A/D converter is not present in this board");
  TAVORFreeBoard(0);
  BoardInfo *p = DirectTest::pellar(nullptr, 0x240, tavor_config(false, true));
  TAVORADSETTINGS s = settings(0, 0, 0);
  // The double space belongs to the text of these two exports, while PELLARADSetSettings has a
  // single one. The comparison needs both spellings as they are.
  expect_error(PELLARADSetRange(p, &s), 3, "A/D converter  is not present in this board");
  expect_error(PELLARADStopClock(p), 3, "A/D converter  is not present in this board");
  expect_error(PELLARADSetSettings(p, &s), 3, "A/D converter is not present in this board");
}

TEST_F(PagedAd, PellarCellsAreTheApplicationsToFree) {
  BoardInfo *b = board(true);
  TAVORADSETTINGS s = settings(0, 2, 1);
  ASSERT_EQ(PELLARADSetSettings(b, &s), 0);
  // The PELLAR exports take a pointer to a pointer and hand back memory of their own. Two samples
  // give two different cells, so a second call does not overwrite the first result.
  int16_t *first = nullptr, *second = nullptr;
  ASSERT_EQ(PELLARADSample(b, &first), 0);
  ASSERT_EQ(PELLARADSample(b, &second), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // The scan fills one cell per channel, here three. The fourth pointer starts as null and has to
  // remain so, which shows that nothing is allocated past the range.
  int16_t *cells[4] = {nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(PELLARADScan(b, cells), 0);
  for (int ch = 0; ch < 3; ++ch) {
    ASSERT_NE(cells[ch], nullptr);
    EXPECT_EQ(*cells[ch], kCodes[ch]);
    // Each cell is an allocation of its own and is released by itself with std::free, not with
    // delete and not as one block.
    std::free(cells[ch]);
  }
  EXPECT_EQ(cells[3], nullptr);
  std::free(first);
  std::free(second);
  expect_error(PELLARADSample(b, nullptr), 5, "ARGUMENT CANNOT BE NULL!");
}

// --- interrupt acquisition ------------------------------------------------------------

TAVORADINT request(int16_t *buffer, int n, int threshold, int fifo = 1, int cycle = 0,
                   int clock = 0) {
  // With the defaults this is a one-shot acquisition through the FIFO with clock 0. The record
  // only points at the buffer, so the caller has to keep it alive until the acquisition is over.
  TAVORADINT r{};
  r.FIFOEnable = fifo;
  r.FIFOThreshold = threshold;
  r.Cycle = cycle;
  r.ADClk = clock;
  r.NumConversions = n;
  r.ADBuffer = buffer;
  return r;
}

TEST_F(PagedAd, RequestChecksRefuseWhatCannotDivideBeforeAnyWrite) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  std::vector<int16_t> buffer(1000);
  struct Case {
    TAVORADINT r;
    const char *text;
  };
  // The numbers are picked so that the named check is the first to fail. A count of 1000 is a
  // multiple of 250, but 250 is 62.5 scans of four. 2052 is 513 whole scans, so only the upper
  // limit of 2048 stops it before the test of count against threshold.
  const Case kCases[] = {
      {request(buffer.data(), 1000, 250), // 250 is not whole scans of four
       "FIFO Threshold must be multiple of Number of channels in Scan range"},
      {request(buffer.data(), 998, 200),
       "Num of A/D Conversions must be multiple of Number of channels in Scan range"},
      {request(buffer.data(), 1000, 0), // nothing to divide by
       "Num of A/D Conversions must be multiple of FIFO Threshold"},
      {request(buffer.data(), 1000, 2052),
       "Invalid FIFOThreshold value specified !. The valid values are 0 - 2048"},
      {request(buffer.data(), 1000, 200, 2), "Invalid FIFOEnable value is specified. The valid values are 0-1"},
      {request(buffer.data(), 1000, 200, 1, 2), "Invalid Cycle value is specified. The valid values are 0-1"},
      {request(buffer.data(), 1000, 200, 1, 0, 4), "Invalid ADClk value is specified. The valid values are 0-3"},
      {request(nullptr, 1000, 200), "ADBuffer Pointer is NULL"},
      {request(buffer.data(), -4, 4, 0), // the engine would fill 2^32 - 4 samples
       "Invalid NumConversions value specified !. The valid values are 1 and above"},
  };
  model_->keep_log(true);
  for (const Case &c : kCases) {
    TAVORADINT r = c.r;
    expect_error(TAVORADInt(b, &r), 5, c.text);
  }
  // A range of no channels (high just below low) divides nothing either.
  s = settings(4, 3, 1);
  ASSERT_EQ(TAVORADSetChannel(b, &s), 0);
  // TAVORADSetChannel writes registers of its own, so the log is emptied before the request. With
  // 3 - 4 + 1 = 0 channels the remainder could not be computed, and the request has to be refused
  // before that division.
  model_->clear_log();
  TAVORADINT r = request(buffer.data(), 1000, 200);
  expect_error(TAVORADInt(b, &r), 5,
               "Num of A/D Conversions must be multiple of Number of channels in Scan range");
  for (const Reg &reg : regs_of(*model_))
    EXPECT_TRUE(!reg.write || reg.offset == 15) << testing::PrintToString(reg);
  // A refused request must not leave an operation registered, or the next start would find one in
  // progress.
  EXPECT_EQ(b->ActiveInts, 0u);
}

TEST_F(PagedAd, StartSetsUpFifoOperationAndClockInTheirOrder) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  // The clock is selected before logging starts, so the list below belongs to TAVORADInt only.
  ASSERT_EQ(TAVORADSetClock(b, 2), 0);
  std::vector<int16_t> buffer(1000);
  model_->keep_log(true);
  TAVORADINT r = request(buffer.data(), 1000, 200, 1, 1, 2);
  ASSERT_EQ(TAVORADInt(b, &r), 0) << brd::last_error_text();
  // The first argument of Pg is the page selected so far, the second the new one. The threshold
  // goes out as two bytes, 200 and 0. Register 5 of page 0 first takes the clock value 2 and gets
  // 6 only as the very last write, once the FIFO, the interrupt and the counter are ready.
  std::vector<Reg> expected = {Pg(0, 0), Pg(0, 0), Wr(0, 5, 2), Pg(0, 4), Wr(4, 12, 0), Wr(4, 13, 0x80),
                               Wr(4, 12, 1), Wr(4, 13, 0x80), Wr(4, 0, 200), Wr(4, 1, 0),
                               Pg(4, 0)};
  // Counter 0 disabled and idle, the A/D interrupt on, counter 0 counting, the clock.
  for (uint8_t command : {0x40, 0x00}) {
    expected.insert(expected.end(), {Pg(0, 3), Wr(3, 0, 0), Wr(3, 1, 0), Wr(3, 2, 0),
                                     Wr(3, 3, 0), Wr(3, 4, 0), Wr(3, 5, command), Pg(3, 0)});
  }
  // Page 7 stays selected after the interrupt is enabled, so the next block starts with Pg(7, 3)
  // where the two before it start from page 0.
  expected.insert(expected.end(), {Pg(0, 7), Wr(7, 0, 1)});
  expected.insert(expected.end(), {Pg(7, 3), Wr(3, 0, 0), Wr(3, 1, 0), Wr(3, 2, 0), Wr(3, 3, 0),
                                   Wr(3, 4, 0), Wr(3, 5, 0x41), Pg(3, 0)});
  expected.insert(expected.end(), {Pg(0, 0), Wr(0, 5, 6)});
  EXPECT_EQ(writes(), expected);
  // The service works from this copy of the request and the settings. With the FIFO on, each block
  // it moves is as long as the threshold.
  const brd::IntOperation &op = b->IntOperation[0];
  EXPECT_EQ(op.DumpThreshold, 200u);
  EXPECT_EQ(op.FifoDepth, 200);
  EXPECT_EQ(op.ScanEnable, 1u);
  EXPECT_EQ(op.HighChannel, 3);
  EXPECT_EQ(op.ServiceCode, 1);

  model_->clear_log();
  // The second start is refused with 6. Only page selects (offset 15) may be written on the way,
  // so the running acquisition keeps its FIFO, counter and clock set-up.
  expect_error(TAVORADInt(b, &r), 6, "A/D INTERRUPT ALREADY IN PROGRESS");
  for (const Reg &reg : regs_of(*model_))
    EXPECT_TRUE(!reg.write || reg.offset == 15) << testing::PrintToString(reg);
  // The buffer is local to the test, so the acquisition is ended before the vector goes out of
  // scope.
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

TEST_F(PagedAd, CounterPacedWithoutFifoOrScanEachSampleIsANotification) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(1, 1, 0);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  TAVORCOUNTER c{};
  c.CounterNumber = 0;
  c.Rate = 1000.0f; // one conversion per millisecond
  ASSERT_EQ(TAVORCounterSetRate(b, &c), 0);
  ASSERT_EQ(TAVORADSetClock(b, 2), 0);
  std::vector<int16_t> buffer(16);
  // A threshold of 0 is accepted here because the FIFO is off; with it on, the same value is
  // refused. The block length then becomes 1, one notification per conversion.
  TAVORADINT r = request(buffer.data(), 16, 0, 0, 0, 2);
  ASSERT_EQ(TAVORADInt(b, &r), 0);
  EXPECT_EQ(b->IntOperation[0].DumpThreshold, 1u);
  EXPECT_EQ(b->IntOperation[0].FifoEnable, 0u);
  TAVORADINTSTATUS st{};
  uint64_t start = machine().clock().now_ns();
  run_until([&] { return TAVORADIntStatus(b, &st) == 0 && st.TotalTransfers >= 16; });
  EXPECT_EQ(st.TotalTransfers, 16u);
  // 16 conversions at 1000 per second take 16 ms of virtual time. The margin of 1.5 ms covers the
  // polling, which looks once per millisecond.
  EXPECT_NEAR((machine().clock().now_ns() - start) / 1e6, 16.0, 1.5); // ms
  for (int16_t v : buffer)
    ASSERT_EQ(v, kCodes[1]);
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

TEST_F(PagedAd, AcquisitionFillsTheBufferInChannelOrderAndEnds) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  // The extra 32 elements are a guard, and 0x5555 is none of the four codes, so an untouched
  // element can be told from a stored sample. The 1024 samples arrive as four blocks of 256, each
  // 64 whole scans.
  std::vector<int16_t> buffer(1024 + 32, 0x5555);
  TAVORADINT r = request(buffer.data(), 1024, 256);
  ASSERT_EQ(TAVORADInt(b, &r), 0) << brd::last_error_text();
  TAVORADINTSTATUS st{};
  run_until([&] { return TAVORADIntStatus(b, &st) == 0 && st.TotalTransfers >= 1024; });
  EXPECT_EQ(st.TotalTransfers, 1024u);
  // The enabled flag stays 1 after the buffer is full; completion is seen from TotalTransfers and
  // not from this flag.
  EXPECT_EQ(st.IntEnabled, 1u);
  EXPECT_EQ(st.CycleMode, 0u);
  for (size_t i = 0; i < 1024; ++i)
    ASSERT_EQ(buffer[i], kCodes[i % 4]) << i;
  for (size_t i = 1024; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], 0x5555) << i;
  EXPECT_EQ(model_->page(), 0);

  // The filled buffer ended the acquisition: a new one starts without a cancel.
  std::fill(buffer.begin(), buffer.end(), int16_t{0x5555});
  r = request(buffer.data(), 512, 128);
  ASSERT_EQ(TAVORADInt(b, &r), 0) << brd::last_error_text();
  run_until([&] { return TAVORADIntStatus(b, &st) == 0 && st.TotalTransfers >= 512; });
  EXPECT_EQ(st.TotalTransfers, 512u);
  // Index 511 is the last of 128 scans of four (511 % 4 = 3), and the next element still has the
  // filler, so the second run stops at its own shorter length.
  EXPECT_EQ(buffer[511], kCodes[3]);
  EXPECT_EQ(buffer[512], 0x5555);
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

TEST_F(PagedAd, PauseResumeAndCancel) {
  BoardInfo *b = board(true); // the same operations under PELLAR's names
  TAVORADSETTINGS s = settings(0, 1, 1);
  ASSERT_EQ(PELLARADSetSettings(b, &s), 0);
  std::vector<int16_t> buffer(256);
  TAVORADINT r = request(buffer.data(), 256, 64, 1, 1);
  ASSERT_EQ(PELLARADInt(b, &r), 0);
  TAVORADINTSTATUS st{};
  // The buffer has 256 samples and cycles, so a total of 1024 means that it has been filled four
  // times over. The total keeps counting and does not wrap with the buffer.
  run_until([&] { return PELLARADIntStatus(b, &st) == 0 && st.TotalTransfers >= 1024; });
  EXPECT_EQ(st.CycleMode, 1u);

  ASSERT_EQ(PELLARADIntPause(b), 0);
  // Pausing leaves page 7 selected, unlike the operations that return to page 0.
  EXPECT_EQ(model_->page(), 7);
  // Blocks that were already posted are handled first; otherwise the total read below could still
  // grow during the pause.
  settle();
  uint64_t converted = model_->analog().conversions();
  ASSERT_EQ(PELLARADIntStatus(b, &st), 0);
  uint32_t total = st.TotalTransfers;
  EXPECT_EQ(st.IntEnabled, 0u);
  // 20 ms of virtual time with the service running: neither the converter nor the transfer count
  // may move.
  for (int i = 0; i < 20; ++i) {
    brdSleep(1);
    settle();
  }
  EXPECT_EQ(model_->analog().conversions(), converted);
  ASSERT_EQ(PELLARADIntStatus(b, &st), 0);
  EXPECT_EQ(st.TotalTransfers, total);

  ASSERT_EQ(PELLARADIntResume(b), 0);
  // The count goes on from its value at the pause. Another 512 samples are two full laps, so all
  // positions checked below were written after the resume.
  run_until([&] { return PELLARADIntStatus(b, &st) == 0 && st.TotalTransfers >= total + 512; });
  EXPECT_GE(st.TotalTransfers, total + 512);
  EXPECT_EQ(st.IntEnabled, 1u);
  // Channel 0 belongs at even positions. A single sample lost or doubled around the pause would
  // swap the two channels from there on.
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kCodes[i % 2]) << i;

  ASSERT_EQ(PELLARADIntCancel(b), 0);
  EXPECT_EQ(b->ActiveInts, 0u);
  // The first cancel removed the operation, so a second one has nothing to end and returns 7.
  expect_error(PELLARADIntCancel(b), 7, "NO INTERRUPT OPERATION IN PROGRESS");
}

TEST_F(PagedAd, AfterAnOverflowTheFifoIsResetAndTheBufferKeepsItsChannelOrder) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 2, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  std::vector<int16_t> buffer(300);
  TAVORADINT r = request(buffer.data(), 300, 30, 1, 1);
  ASSERT_EQ(TAVORADInt(b, &r), 0);
  // Nobody takes the events: the data queue fills, then the board's FIFO overflows.
  brdSleep(50);
  // The time above passed without settle(), so no block was taken out. The status is read before
  // the service can run, because its reset clears the overflow flag and the count.
  TAVORFIFOSTATUS f{};
  ASSERT_EQ(TAVORFIFOStatus(b, &f), 0);
  EXPECT_EQ(f.FifoFlag4, 1u);
  EXPECT_EQ(f.FifoCount, 2048u);
  EXPECT_GT(model_->analog().overflows(), 0u);
  settle();
  // The total after the late events are handled is the baseline. 600 more samples are two laps of
  // 300, so every position is rewritten by data that came in after the reset.
  TAVORADINTSTATUS before{}, st{};
  ASSERT_EQ(TAVORADIntStatus(b, &before), 0);
  run_until([&] {
    return TAVORADIntStatus(b, &st) == 0 && st.TotalTransfers >= before.TotalTransfers + 600;
  });
  ASSERT_EQ(TAVORFIFOStatus(b, &f), 0);
  EXPECT_EQ(f.FifoFlag4, 0u); // the service's reset cleared it
  // 2048 is 682 scans of three and two samples more. Without the reset, the cut scan would shift
  // the channels of all that follows, and i % 3 would no longer match.
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kCodes[i % 3]) << i;
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

TEST_F(PagedAd, WithoutFifoAnOverflowSkipsToTheNextScan) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 2, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  std::vector<int16_t> buffer(300, 0x5555);
  // FIFO off and threshold 0, in cycle mode. The board's FIFO still collects the samples, so it
  // can overflow here too.
  TAVORADINT r = request(buffer.data(), 300, 0, 0, 1);
  ASSERT_EQ(TAVORADInt(b, &r), 0);
  // Nobody takes the events: the data queue fills with small blocks, then the FIFO
  // overflows with a scan cut short in it (2048 is not whole scans of three).
  brdSleep(50);
  TAVORFIFOSTATUS f{};
  ASSERT_EQ(TAVORFIFOStatus(b, &f), 0);
  EXPECT_EQ(f.FifoFlag4, 1u);
  settle();
  TAVORADINTSTATUS before{}, st{};
  ASSERT_EQ(TAVORADIntStatus(b, &before), 0);
  run_until([&] {
    return TAVORADIntStatus(b, &st) == 0 && st.TotalTransfers >= before.TotalTransfers + 900;
  });
  // Positions skipped to reach the next scan keep the filler and are allowed. The count makes sure
  // that the loop did compare real samples: more than 200 of the 300 have to be written.
  size_t written = 0;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == 0x5555) continue; // a position passed over
    ++written;
    ASSERT_EQ(buffer[i], kCodes[i % 3]) << i;
  }
  EXPECT_GT(written, 200u);
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

TEST_F(PagedAd, CancelWithoutAnAcquisitionStillStopsTheClockCounter) {
  BoardInfo *b = board();
  ASSERT_EQ(TAVORADSetClock(b, 3), 0);
  model_->keep_log(true);
  expect_error(TAVORADIntCancel(b), 7, "NO INTERRUPT OPERATION IN PROGRESS");
  std::vector<Reg> w = writes();
  // The fatal check protects the indexing of w[0] and w[1] below.
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[0], Pg(0, 7));
  EXPECT_EQ(w[1], Wr(7, 0, 0));
  // Only the first two writes, which turn the A/D interrupt off on page 7, have a fixed place. The
  // counter commands are searched for in the whole list, so their order is left open.
  EXPECT_NE(std::find(w.begin(), w.end(), Wr(3, 5, 0x40)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), Wr(3, 5, 0xF0)), w.end());
  EXPECT_EQ(std::count(w.begin(), w.end(), Wr(3, 4, 1)), 2); // counter 1
}

TEST_F(PagedAd, FifoAndInterruptStatusReadTheBoard) {
  BoardInfo *b = board();
  TAVORADSETTINGS s = settings(0, 3, 1);
  ASSERT_EQ(TAVORADSetSettings(b, &s), 0);
  ASSERT_EQ(TAVORADSetClock(b, 1), 0); // the external trigger
  std::vector<int16_t> buffer(2048);
  // The threshold of 1024 is far above the 12 samples the triggers produce, so no block is due.
  // The samples stay in the FIFO, and TotalTransfers has to be 0 below.
  TAVORADINT r = request(buffer.data(), 2048, 1024, 1, 0, 1);
  ASSERT_EQ(TAVORADInt(b, &r), 0);
  // Each trigger converts a whole scan of four, and the sleep gives it time to finish before the
  // next one: 3 x 4 = 12.
  for (int i = 0; i < 3; ++i) { // three scans of four
    model_->analog().external_trigger(machine().clock().now_ns());
    brdSleep(1);
  }
  TAVORFIFOSTATUS f{};
  ASSERT_EQ(TAVORFIFOStatus(b, &f), 0);
  EXPECT_EQ(f.FifoThreshold, 1024u);
  EXPECT_EQ(f.FifoCount, 12u);
  EXPECT_EQ(f.FifoEnabled, 1u);
  EXPECT_EQ(f.FifoFlag0, 0u); // not empty
  EXPECT_EQ(f.FifoFlag1, 0u); // below the threshold
  EXPECT_EQ(f.FifoFlag4, 0u); // no overflow
  TAVORADINTSTATUS st{};
  // A marker in a field that the status call does not fill; it has to come back unchanged.
  st.Unused8 = 0xABCD;
  ASSERT_EQ(TAVORADIntStatus(b, &st), 0);
  EXPECT_EQ(st.FifoCount, 12u);
  EXPECT_EQ(st.IntEnabled, 1u);
  EXPECT_EQ(st.TotalTransfers, 0u);
  EXPECT_EQ(st.Unused8, 0xABCDu);
  ASSERT_EQ(TAVORADIntCancel(b), 0);
}

} // namespace
} // namespace brdtest
