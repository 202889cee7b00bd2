// paged_da_test.cpp - the D/A converters and the waveform generator of TAVOR and PELLAR
// through the direct exports on the model: the converter words in the order of the
// command sequences, the outputs they drive, and a waveform played on its counter.
#include "direct/direct_board.h"
#include "direct_fixture.h"
#include "sim/devices/direct_board_analog.h"

#include <algorithm>

namespace brdtest {
namespace {

using sim::DirectBoard;

// A converter word as the model keeps it: command << 16 | data.
constexpr uint32_t word(uint8_t command, uint16_t data) {
  // The command lands above the 16 data bits, so word(0x1C, 0x8555) is 0x1C8555 and one comparison
  // covers both parts. Comparing whole vectors of these words also checks their order.
  return uint32_t{command} << 16 | data;
}

// The fixture adds no board by itself. A test has to pass &model_ to tavor() or pellar() first,
// because the helpers below dereference it and it is null until then.
class PagedDa : public DirectTest {
protected:
  sim::DirectBoardAnalog &analog() { return model_->analog(); }
  /// The converter words since `from`.
  std::vector<uint32_t> words_since(size_t from) {
    // The local copy makes both iterators belong to one vector. Clamping `from` to the size turns
    // a start beyond the end into an empty result instead of an invalid range.
    std::vector<uint32_t> all = analog().da_words();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  // Needs keep_log(true) beforehand, since it filters the model's register log. Page selections
  // count as writes here, so Pg entries stay in the result.
  std::vector<Reg> writes() const {
    std::vector<Reg> out;
    for (const Reg &r : regs_of(*model_))
      if (r.write) out.push_back(r);
    return out;
  }
  sim::DirectBoard *model_ = nullptr;
};

TEST_F(PagedDa, TavorStartUpSendsItsWordsInOrder) {
  tavor(&model_);
  // Control words 0x1C to 0x1F go out twice. The first round sends 0x4110 with the output off,
  // then codes 0x00 to 0x03 are zeroed, and the second round adds 0x40 to give 0x4150. The outputs
  // therefore come on at zero; swapping the rounds would drive an old code.
  const std::vector<uint32_t> expected = {
      word(0x1C, 0x8555), word(0x1C, 0x2000), word(0x18, 0),      word(0x19, 0),
      word(0x1A, 0),      word(0x1B, 0),      word(0x1C, 0x7077), word(0x1C, 0x4110),
      word(0x1D, 0x4110), word(0x1E, 0x4110), word(0x1F, 0x4110), word(0x00, 0),
      word(0x01, 0),      word(0x02, 0),      word(0x03, 0),      word(0x1C, 0x4150),
      word(0x1D, 0x4150), word(0x1E, 0x4150), word(0x1F, 0x4150)};
  EXPECT_EQ(analog().da_words(), expected);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_TRUE(analog().da_enabled(ch)); // 0x40: output enabled, range 0 (0-5 V)
    EXPECT_DOUBLE_EQ(analog().da_output(ch), 0.0);
  }
  // Without the D/A there is no start-up and the D/A operations fail first with 3.
  TAVORFreeBoard(0);
  sim::DirectBoard *bare = nullptr;
  // A second board at its own base, with the A/D fitted and the D/A left out.
  BoardInfo *b = tavor(&bare, 0x240, tavor_config(true, false));
  EXPECT_TRUE(bare->analog().da_words().empty());
  // Channel 9 is out of range as well, so getting 3 rather than 5 shows that the presence check
  // runs before the argument checks.
  expect_error(TAVORDAConvert(b, 9, 0), 3, "D/A converter is not present in this board");
  TAVORWAVEFORM w{};
  expect_error(TAVORWaveformConfig(b, &w), 3, "D/A converter is not present in this board");
}

TEST_F(PagedDa, TavorImmediateAndSimultaneousUpdates) {
  BoardInfo *b = tavor(&model_);
  // Logging starts only now, which keeps the writes of the board's start-up out of the comparison.
  model_->keep_log(true);
  ASSERT_EQ(TAVORDAConvert(b, 2, 0x8000), 0);
  // The code 0x8000 is split into its low byte 0x00 in register 0 and its high byte 0x80 in
  // register 1. The channel goes to register 2, and writing 1 to register 6 loads the word at
  // once.
  EXPECT_EQ(without(writes(), Pg(0, 1)),
            (std::vector<Reg>{Wr(1, 0, 0x00), Wr(1, 1, 0x80), Wr(1, 2, 2), Wr(1, 6, 1), Pg(1, 0)}));
  EXPECT_DOUBLE_EQ(analog().da_output(2), 2.5); // range 0: 0-5 V

  // From here on a converted code waits in the converter until an update is strobed.
  ASSERT_EQ(TAVORDASetSim(b, 1), 0);
  model_->clear_log();
  // Channel 1 is disabled but has the code 0xFFFF, which would show as almost 5 V if the scan sent
  // it. On 0-5 V the others follow code / 65536 * 5, so 0x4000 gives 1.25 V and 0xC000 gives 3.75
  // V.
  uint32_t enables[4] = {1, 0, 1, 1}, codes[4] = {0x4000, 0xFFFF, 0xC000, 0x2000};
  ASSERT_EQ(TAVORDAConvertScan(b, enables, codes), 0);
  std::vector<Reg> w = writes();
  // Codes and commands, no load strobe until the one update at the end.
  EXPECT_EQ(std::count(w.begin(), w.end(), Wr(1, 6, 1)), 0);
  // In simultaneous mode the strobe value is 0x80 instead of 1, and the scan issues it once after
  // its last channel.
  EXPECT_EQ(std::count(w.begin(), w.end(), Wr(1, 6, 0x80)), 1);
  EXPECT_DOUBLE_EQ(analog().da_output(0), 1.25);
  EXPECT_DOUBLE_EQ(analog().da_output(1), 0.0); // not enabled in the scan
  EXPECT_DOUBLE_EQ(analog().da_output(2), 3.75);

  // A single conversion in this mode gives no update of its own, so the output keeps the 1.25 V of
  // the scan until TAVORDAUpdate.
  ASSERT_EQ(TAVORDAConvert(b, 0, 0x8000), 0);
  EXPECT_DOUBLE_EQ(analog().da_output(0), 1.25); // waits for the update
  model_->clear_log();
  ASSERT_EQ(TAVORDAUpdate(b), 0);
  w = writes();
  EXPECT_EQ(std::count(w.begin(), w.end(), Wr(1, 6, 0x80)), 1);
  EXPECT_DOUBLE_EQ(analog().da_output(0), 2.5);
}

TEST_F(PagedDa, TavorSettingsHoldTheZeroThenGiveTheLastCodeBack) {
  BoardInfo *b = tavor(&model_);
  // This is the code that both settings calls below have to restore after they have zeroed the
  // output.
  ASSERT_EQ(TAVORDAConvert(b, 1, 0xC000), 0);
  size_t from = analog().da_words().size();
  // The arguments after the channel are range 3, over-range on and clear on. The holding code is
  // 0x8000 because zero volts lies at mid-scale in a bipolar range; in the range used further down
  // it is 0.
  ASSERT_EQ(TAVORDASetSettings(b, 1, 3, 1, 1), 0);
  // 0x4100 + clear 0x80 + 0x10 + over-range 8 + range 3, then with the output on (0x40).
  EXPECT_EQ(words_since(from), (std::vector<uint32_t>{word(0x01, 0x8000), word(0x1D, 0x419B),
                                                      word(0x01, 0xC000), word(0x1D, 0x41DB)}));
  // Mid-scale is 0 V, so 0xC000 gives (49152 - 32768) / 32768 * 10 = 5 V.
  EXPECT_DOUBLE_EQ(analog().da_output(1), 5.0); // +-10 V

  from = analog().da_words().size();
  ASSERT_EQ(TAVORDASetSettings(b, 1, 5, 0, 0), 0); // a current range: gain and offset
  // Control word 0x4115 is 0x4100 + 0x10 + range 5. Gain goes to 0x08 + channel and offset to 0x10
  // + channel, here 0x09 and 0x11, and both are sent while the output is still off.
  EXPECT_EQ(words_since(from),
            (std::vector<uint32_t>{word(0x01, 0), word(0x1D, 0x4115), word(0x09, 0xFE00),
                                   word(0x11, 0x8000), word(0x01, 0xC000), word(0x1D, 0x4155)}));

  struct Case {
    uint32_t ch, range, over, clr;
    const char *text;
  };
  // Each row breaks one argument and leaves the others at a valid 0, so the text identifies the
  // check that refused it.
  static const Case kCases[] = {
      {4, 0, 0, 0, "Invalid Channel value specified !.The valid values are (0-3)"},
      {0, 7, 0, 0, "Invalid Range value specified : Valid Range values are (0-6)"},
      {0, 0, 2, 0, "Invalid OverRange value specified : Valid Range values are 0 or 1"},
      {0, 0, 0, 2, "Invalid ClearEnable value specified : Valid Range values are 0 or 1"},
  };
  for (const Case &c : kCases)
    expect_error(TAVORDASetSettings(b, c.ch, c.range, c.over, c.clr), 5, c.text);
}

TEST_F(PagedDa, TavorReadBackAndRegisters) {
  BoardInfo *b = tavor(&model_);
  ASSERT_EQ(TAVORSetGain(b, 2, 0x1234), 0);
  size_t from = analog().da_words().size();
  uint32_t value = 0;
  ASSERT_EQ(TAVORDARead(b, 0, 0x0A, &value), 0); // gain of channel 2
  EXPECT_EQ(value, 0x1234u);
  // A read takes two words. The first is the register number with 0x80 added, 0x0A becoming 0x8A,
  // and the second goes to 0x1C.
  EXPECT_EQ(words_since(from), (std::vector<uint32_t>{word(0x8A, 0xAA55), word(0x1C, 0xE000)}));
  model_->keep_log(true);
  // The register number is checked before any access, which the empty log below confirms.
  expect_error(TAVORDARead(b, 0, 27, &value), 5,
               " Invalid Register number specified . Valid values are (0-26)");
  EXPECT_TRUE(model_->log().empty());

  from = analog().da_words().size();
  ASSERT_EQ(TAVORSetOffset(b, 3, 0x8001), 0);
  ASSERT_EQ(TAVORSetClearCode(b, 0, 0x10), 0);
  ASSERT_EQ(TAVORSetSlew(b, 1, 1, 2, 3), 0);
  ASSERT_EQ(TAVORSetSlew(b, 1, 0, 2, 3), 0);
  ASSERT_EQ(TAVORDAFunction(b, 0xE000, 0x1C), 0);
  // Offset of channel 3 is 0x10 + 3 = 0x13, and the clear code of channel 0 is 0x18. The enabled
  // slew word is 0x1000 + 2 * 8 + 3 = 0x1013; disabled, it is 0 and the other two arguments are
  // dropped. TAVORDAFunction takes the data before the command.
  EXPECT_EQ(words_since(from),
            (std::vector<uint32_t>{word(0x13, 0x8001), word(0x18, 0x10), word(0x1D, 0x1013),
                                   word(0x1D, 0), word(0x1C, 0xE000)}));
  expect_error(TAVORDASetSim(b, 2), 5,
               "Invalid Simup value  specified : Valid Simup values are (0 or 1)");
}

TEST_F(PagedDa, PellarGroupsRangesAndCommands) {
  BoardInfo *b = pellar(&model_);
  // Channels 0 to 3 follow the A settings and 4 to 7 the B settings, so the same code means
  // different voltages in the two groups.
  PELLARDASETTINGS s{};
  s.RangeA = 1;    // +-5 V
  s.RangeB = 2;    // 0-5 V
  s.PolarityB = 1; // unipolar
  ASSERT_EQ(PELLARDASetSettings(b, &s), 0) << brd::last_error_text();
  // The comparison covers the whole list from the beginning, so it also shows that PELLAR, unlike
  // TAVOR, sends no converter words while it is initialised.
  EXPECT_EQ(analog().da_words(), (std::vector<uint32_t>{word(2, 0x2000), word(3, 0)}));
  ASSERT_EQ(PELLARDAConvert(b, 5, 0xC000), 0);
  ASSERT_EQ(PELLARDAConvert(b, 0, 0x4000), 0);
  // Channel 0 is the first of group A with command 0xC8, and channel 5 the second of group B with
  // 0xD1. Their codes give 0xC000 / 65536 * 5 = 3.75 V and, on +-5 V, 0x4000 = -2.5 V.
  EXPECT_EQ(words_since(2), (std::vector<uint32_t>{word(0xD1, 0xC000), word(0xC8, 0x4000)}));
  EXPECT_DOUBLE_EQ(analog().da_output(5), 3.75);
  EXPECT_DOUBLE_EQ(analog().da_output(0), -2.5);

  s.Simultaneous = 1;
  ASSERT_EQ(PELLARDASetSettings(b, &s), 0);
  // One channel from each group is enabled, so the single update has to reach both.
  uint32_t enables[8] = {0, 0, 0, 1, 0, 0, 0, 1}, codes[8] = {0, 0, 0, 0xFFFF, 0, 0, 0, 0x8000};
  PELLARDASCAN scan{enables, codes};
  model_->keep_log(true);
  ASSERT_EQ(PELLARDAConvertScan(b, &scan), 0);
  std::vector<Reg> w = writes();
  EXPECT_EQ(std::count(w.begin(), w.end(), Wr(1, 7, 4)), 1); // one update for both
  // The top code 0xFFFF stops one step short of 5 V, hence the tolerance.
  EXPECT_NEAR(analog().da_output(3), 5.0, 0.001);
  EXPECT_DOUBLE_EQ(analog().da_output(7), 2.5);

  uint32_t value = 0;
  ASSERT_EQ(PELLARSetGain(b, 6, 0x7777), 0);
  ASSERT_EQ(PELLARDARead(b, 8 + 6, &value), 0); // selector: gain of channel 6
  EXPECT_EQ(value, 0x7777u);
  expect_error(PELLARDAConvert(b, 8, 0), 5, "Invalid Channel value specified!.The valid values are 0-7");
  // Codes are passed as 32-bit values, so 65536 is the first one that no longer fits the 16 data
  // bits.
  expect_error(PELLARDAConvert(b, 0, 65536), 5,
               "Invalid DACode value specified!.The valid values are 0-65535");
  expect_error(PELLARDARead(b, 0, nullptr), 5, "Value pointer can not be null!");
}

TEST_F(PagedDa, PellarSettingsChecksAndCalibrationTrims) {
  BoardInfo *b = pellar(&model_);
  PELLARDASETTINGS s{};
  s.PolarityA = 1; // unipolar range 0 does not exist
  expect_error(PELLARDASetSettings(b, &s), 5,
               "Invalid Unipolar rangeA value specified!.The valid values are 1-3");
  // PolarityA is still 1, and with range 2 the same settings become valid.
  s.RangeA = 2;
  s.LoadCalA = 1;
  // With LoadCalA the settings call copies EEPROM cells 216 to 219 into trim DACs 4 to 7. The
  // distinct values 0x60 to 0x63 would reveal a swapped pair.
  for (int k = 0; k < 4; ++k)
    model_->set_eeprom(216 + k, static_cast<uint8_t>(0x60 + k));
  model_->keep_log(true);
  ASSERT_EQ(PELLARDASetSettings(b, &s), 0) << brd::last_error_text();
  std::vector<Reg> w = writes();
  for (int k = 0; k < 4; ++k) {
    // Register 0 on page 5 takes the low byte of an EEPROM address, so this write shows that the
    // cell was really addressed.
    EXPECT_NE(std::find(w.begin(), w.end(), Wr(5, 0, 216 + k)), w.end()) << k;
    EXPECT_EQ(model_->trim_dac(4 + k), 0x60 + k);
  }
  EXPECT_EQ(model_->page(), 0);
}

TEST_F(PagedDa, PellarMonitorRoutesAnOutputToTheAd) {
  BoardInfo *b = pellar(&model_);
  PELLARDASETTINGS s{};
  s.RangeB = 1; // +-5 V
  ASSERT_EQ(PELLARDASetSettings(b, &s), 0);
  ASSERT_EQ(PELLARDAConvert(b, 6, 0xA000), 0); // 1.25 V
  size_t from = analog().da_words().size();
  ASSERT_EQ(PELLARDAMonitorSelect(b, 1, 6), 0);
  EXPECT_EQ(words_since(from), std::vector<uint32_t>{word(0x0C, 0x2A)});
  TAVORADSETTINGS ad{};
  ASSERT_EQ(PELLARADSetRange(b, &ad), 0); // +-10 V
  int16_t *cell = nullptr;
  // The sample arrives in a cell that the call allocates and the caller has to release with
  // std::free.
  ASSERT_EQ(PELLARADSample(b, &cell), 0);
  // At +-10 V a 16-bit sample of 1.25 V is 1.25 / 10 * 32768 = 4096.
  EXPECT_EQ(*cell, 4096);
  std::free(cell);
  ASSERT_EQ(PELLARDAMonitorSelect(b, 1, 9), 0);
  EXPECT_EQ(analog().da_words().back(), word(0x0C, 0x31));
  ASSERT_EQ(PELLARDAMonitorSelect(b, 0, 0), 0);
  expect_error(PELLARDAMonitorSelect(b, 1, 10), 5,
               "Invalid DAChannel value specified. The valid values are 0-9 !");
}

// --- waveform -------------------------------------------------------------------------

TEST_F(PagedDa, BufferLoadLimitsAndRegisters) {
  BoardInfo *b = tavor(&model_);
  // The buffer holds 2048 entries, and one value more is supplied. Multiples of 7 make every entry
  // different, and the last one checked, 2047 * 7 = 14329, still fits 16 bits.
  std::vector<uint32_t> data(2049);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint32_t>(i * 7);
  uint32_t channels[4] = {0, 1, 2, 3};
  TAVORWAVEFORM w{data.data(), 512, 4, channels, 0, 0.0f, 0};
  ASSERT_EQ(TAVORWaveformBufferLoad(b, &w), 0);
  // 512 frames of 4 fill the buffer exactly, so entry 2047 is the fourth channel of frame 511.
  EXPECT_EQ(analog().wave_entry(2047).code, 2047 * 7);
  EXPECT_EQ(analog().wave_entry(2047).channel, 3);
  EXPECT_EQ(analog().wave_last_frame(), 511);
  w.Frames = 513;
  expect_error(TAVORWaveformBufferLoad(b, &w), 5,
               "Invalid Frames and FrameSize value specified !.Frames x FrameSize must be less "
               "than or equal to 2048");
  w.Frames = 0x40000001; // times 4 wraps a 32-bit product around to 4
  expect_error(TAVORWaveformBufferLoad(b, &w), 5,
               "Invalid Frames and FrameSize value specified !.Frames x FrameSize must be less "
               "than or equal to 2048");
  w.FrameSize = 2;
  w.Frames = 0;
  model_->keep_log(true);
  ASSERT_EQ(PELLARWaveformBufferLoad(b, &w), 0);
  // With no frames no entry is loaded, but the last-frame number is still written as 0 - 1, which
  // puts 0xFF in both of its bytes.
  EXPECT_EQ(writes(), (std::vector<Reg>{Pg(0, 1), Wr(1, 11, 4), Wr(1, 12, 0xFF), Wr(1, 13, 0xFF),
                                        Pg(1, 0)}));
  w.FrameSize = 1;
  expect_error(TAVORWaveformBufferLoad(b, &w), 5,
               "Invalid Frames value specified !.The valid values are (1-2048)");
  // The limit on FrameSize differs by model: the TAVOR call takes 16, while the PELLAR call stops
  // at 4.
  w.FrameSize = 16;
  ASSERT_EQ(TAVORWaveformConfig(b, &w), 0);
  expect_error(PELLARWaveformConfig(b, &w), 5,
               "Invalid FrameSize value specified !.The valid values are (1-4)");
  expect_error(TAVORWaveformDataLoad(b, 2048, 0, 0), 5,
               "Invalid Address value specified !.The valid values are (0-2047)");
  // The address 0x5A3 needs more than eight bits, so a lost upper part would put the code in
  // another entry.
  ASSERT_EQ(TAVORWaveformDataLoad(b, 0x5A3, 2, 0x1234), 0);
  EXPECT_EQ(analog().wave_entry(0x5A3).code, 0x1234);
  EXPECT_EQ(analog().wave_entry(0x5A3).channel, 2);
}

TEST_F(PagedDa, WaveformPlaysItsFramesOnTheCounterInOrder) {
  BoardInfo *b = tavor(&model_);
  // Three frames of two channels: codes 0x2000.. on channel 0, 0xE000.. on channel 3.
  uint32_t data[6] = {0x2000, 0xE000, 0x4000, 0xC000, 0x6000, 0xA000};
  uint32_t channels[2] = {0, 3};
  TAVORWAVEFORM w{data, 3, 2, channels, 1, 1000.0f, 0}; // counter 0 at 1 kHz, one pass
  ASSERT_EQ(TAVORWaveformBufferLoad(b, &w), 0);
  ASSERT_EQ(TAVORWaveformConfig(b, &w), 0);
  // Output changes recorded before the start are left out by counting from here.
  size_t from = analog().output_changes().size();
  uint64_t start = machine().clock().now_ns();
  ASSERT_EQ(TAVORWaveformStart(b), 0);
  // Ten periods pass at 1 kHz while the waveform has only three frames, so exactly six changes
  // also prove that it stopped by itself.
  brdSleep(10);
  model_->sync();
  std::vector<sim::DirectBoardAnalog::OutputChange> changes = analog().output_changes();
  ASSERT_EQ(changes.size() - from, 6u);
  for (size_t i = 0; i < 6; ++i) {
    const auto &c = changes[from + i];
    EXPECT_EQ(c.channel, channels[i % 2]) << i;
    EXPECT_EQ(c.code, data[i]) << i;
    // The first frame comes one period after the start, not at the start. Entries 0 and 1 are due
    // at 1 ms, 2 and 3 at 2 ms, 4 and 5 at 3 ms.
    EXPECT_NEAR((c.ns - start) / 1e6, 1.0 + static_cast<double>(i / 2), 0.05) << i; // ms
  }
  EXPECT_FALSE(analog().wave_running()); // one pass without Cycle
  EXPECT_DOUBLE_EQ(analog().da_output(0), 1.875); // 0x6000 of 0-5 V
  EXPECT_DOUBLE_EQ(analog().da_output(3), 3.125); // 0xA000

  // Stepped by hand: the first frame again, then the second.
  ASSERT_EQ(TAVORWaveformReset(b), 0);
  // Clock 0 takes the waveform off the counter, so that it moves only on TAVORWaveformInc.
  w.Clock = 0;
  ASSERT_EQ(TAVORWaveformConfig(b, &w), 0);
  ASSERT_EQ(TAVORWaveformInc(b), 0);
  EXPECT_EQ(analog().da_code(0), 0x2000);
  ASSERT_EQ(TAVORWaveformInc(b), 0);
  EXPECT_EQ(analog().da_code(3), 0xC000);
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

class PagedBusy : public DirectTest {};

TEST_F(PagedBusy, TimeOutsReturnTheirCodesAndLeaveTheirPage) {
  // The TAVOR start-up: 2, the wait's own error recorded, page 1 selected.
  sim::DirectBoard &m = add_board(tavor_config());
  // The converter has to be stuck before the initialisation, because the start-up words are what
  // runs into the time-out.
  m.analog().stick(sim::DirectBoardAnalog::Busy::Da);
  BRDINITPARAMS params = block();
  TAVORINFO info{};
  EXPECT_EQ(TAVORInitBoard(&params, &info), 2);
  EXPECT_EQ(brd::last_error_code(), 20);
  EXPECT_STREQ(brd::last_error_text(), "OPERATION TIMED OUT");
  EXPECT_EQ(m.page(), 1);
  // The handle is valid even though the initialisation failed, so the slot can still be used and
  // must be freed.
  BoardInfo *b = BRDGetBoardInfo(params.Handle);
  EXPECT_EQ(TAVORDAConvert(b, 0, 1), 2);
  m.analog().stick(sim::DirectBoardAnalog::Busy::Da, false);
  // The D/A is released first, so the following time-outs come from the A/D side.
  m.analog().stick(sim::DirectBoardAnalog::Busy::Settling);
  TAVORADSETTINGS s{};
  expect_error(TAVORADSetRange(b, &s), 20, "WAIT BIT TIMED OUT");
  m.analog().stick(sim::DirectBoardAnalog::Busy::Conversion);
  int16_t sample = 0;
  expect_error(TAVORADSample(b, &sample), 20, "WAIT BIT TIMED OUT");
  ASSERT_EQ(TAVORFreeBoard(params.Handle), 0);

  sim::DirectBoard *p = nullptr;
  BoardInfo *pb = pellar(&p, 0x240);
  p->analog().stick(sim::DirectBoardAnalog::Busy::Da);
  // PELLAR returns the wait's own code 20, where TAVOR turned the same condition into 2. The board
  // is set up before the converter is made to stick.
  expect_error(PELLARDAConvert(pb, 0, 0), 20, "WAIT BIT TIMED OUT");
  EXPECT_EQ(p->page(), 1);
}

} // namespace
} // namespace brdtest
