// vorinhex_test.cpp - the VORINHEX D/A board through its direct exports on the model:
// the initialisation's register sequence and identification, the outputs of one to
// four converter chips, the waveform, the digital ports, the EEPROM and the outputs'
// calibration stored and loaded.
#include "call_counter.h"
#include "direct_fixture.h"
#include "sim/devices/direct_board_analog.h"

#include <algorithm>
#include <atomic>

namespace brdtest {
namespace {

// Packs a converter word as the model records it: the command in bits 16 to 23 and the data below,
// so word(0x29, 0x1234) is 0x291234.
constexpr uint32_t word(uint8_t command, uint16_t data) {
  return uint32_t{command} << 16 | data;
}

// Tests add their board through vorinhex(), or by hand when the initialisation itself must be
// logged. analog() and writes() dereference model_, so a board has to be added before either is
// called.
class Vorinhex : public DirectTest {
protected:
  // Adds a board with the given number of converter chips and initialises it. The result is
  // compared with expect, and the board is returned even after a failed initialisation so that a
  // test can inspect its slot. It uses EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value.
  BoardInfo *vorinhex(int dacs = 4, std::optional<uint8_t> id = std::nullopt, BRDERROR expect = 0) {
    sim::DirectBoardConfig c = config(sim::DirectModel::Vorinhex, false, true, id);
    c.dacs = dacs;
    model_ = &add_board(c);
    BRDINITPARAMS params = block();
    params.BoardType = BRD_VORINHEX;
    EXPECT_EQ(VORINHEXISAInitBoard(&params), expect) << brd::last_error_text();
    return BRDGetBoardInfo(params.Handle);
  }
  sim::DirectBoardAnalog &analog() { return model_->analog(); }
  // Drops the reads from the log. Page selections count as writes and stay, so expected lists must
  // include them.
  std::vector<Reg> writes() const {
    std::vector<Reg> out;
    for (const Reg &r : regs_of(*model_))
      if (r.write) out.push_back(r);
    return out;
  }
  sim::DirectBoard *model_ = nullptr;
};

// The start-up words, each step to every chip before the next step.
std::vector<uint32_t> startup_words(int chips) {
  std::vector<uint32_t> out;
  // The command byte holds the chip number times 32 plus the register, so chip 1, register 0x1C,
  // channel 2 gives 32 + 28 + 2 = 0x3E. Within a step all channels of one chip come before the
  // next chip.
  auto each = [&](uint16_t data, uint8_t command, int channels) {
    for (int n = 0; n < chips; ++n)
      for (int k = 0; k < channels; ++k)
        out.push_back(word(static_cast<uint8_t>(32 * n + command + k), data));
  };
  // The seven steps make 1 + 1 + 4 + 1 + 4 + 4 + 4 = 19 words for each chip, 38 for two. Their
  // order is part of the expectation: the zero codes to registers 0 to 3 go out between the two
  // writes to 0x1C to 0x1F.
  each(0x8555, 0x1C, 1);
  each(0x2000, 0x1C, 1);
  each(0x0000, 0x18, 4);
  each(0x7077, 0x1C, 1);
  each(0x4110, 0x1C, 4);
  each(0x0000, 0x00, 4);
  each(0x4150, 0x1C, 4);
  return out;
}

TEST_F(Vorinhex, InitialisationSequenceIdentificationAndChipCount) {
  sim::DirectBoardConfig c = config(sim::DirectModel::Vorinhex);
  c.dacs = 2;
  model_ = &add_board(c);
  // Logging has to start before the initialisation, which is why this test does not go through
  // vorinhex().
  model_->keep_log(true);
  BRDINITPARAMS params = block();
  params.BoardType = BRD_VORINHEX;
  ASSERT_EQ(VORINHEXISAInitBoard(&params), 0) << brd::last_error_text();
  BoardInfo *b = BRDGetBoardInfo(params.Handle);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->InUse, 1);
  const uint16_t revision = b->Config.FpgaRevision;
  EXPECT_EQ(revision, 0x0134); // page 7 registers 11 and 10
  std::vector<Reg> regs = regs_of(*model_);
  // Only the first eight accesses are compared here. The converter traffic after them is checked
  // through da_words().
  const std::vector<Reg> head = {Pg(0, 0x80), Pg(0x80, 7), Rd(7, 11), Rd(7, 10),
                                 Rd(7, 9),    Pg(7, 15),   Rd(15, 2), Pg(15, 1)};
  // Guards the iterator arithmetic below: with a shorter log, begin() + 8 would run past the end.
  ASSERT_GE(regs.size(), head.size());
  EXPECT_EQ(std::vector<Reg>(regs.begin(), regs.begin() + head.size()), head);
  const std::vector<Reg> tail = {Pg(1, 7), Pg(7, 0x80)};
  EXPECT_EQ(std::vector<Reg>(regs.end() - 2, regs.end()), tail);
  // Exactly two chips' words must appear, so this also proves that the initialisation found the
  // number of fitted chips and sent nothing to chips 2 and 3.
  EXPECT_EQ(analog().da_words(), startup_words(2));
  for (int ch = 0; ch < 8; ++ch)
    EXPECT_TRUE(analog().da_enabled(ch)) << ch;
}

TEST_F(Vorinhex, WrongIdentificationFailsAndTheBoardStaysInUse) {
  BoardInfo *b = vorinhex(4, 11, 1);
  // The initialisation has already returned its 1 inside the helper, so a literal 1 stands in for
  // the result and the check is on the recorded error.
  expect_error(1, 1, "Could not perform Read operation to the Board");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->InUse, 1);
  // The identification is checked before the converters are started, so no word has reached them.
  EXPECT_TRUE(analog().da_words().empty());
  // A failed initialisation keeps its slot, so the caller has to free the board by its handle,
  // which is 0 for the first board.
  EXPECT_EQ(VORINHEXFreeBoard(0), 0);
  EXPECT_EQ(b->InUse, 0);
}

TEST_F(Vorinhex, BaseAddressOutsideItsRangeIsRefusedBeforeASlot) {
  // One address lies below the accepted range and one above it.
  for (uint16_t base : {0x30, 0x3D0}) {
    BRDINITPARAMS params = block(base);
    params.BoardType = BRD_VORINHEX;
    expect_error(VORINHEXISAInitBoard(&params), 5, "INVALID BASE ADDRESS");
    const uint16_t handle = params.Handle;
    EXPECT_EQ(handle, 0xFFFF);
  }
}

// Every channel of every fitted chip reaches its output; a chip not fitted is refused
// by the read-back.
class VorinhexChips : public Vorinhex, public ::testing::WithParamInterface<int> {};

TEST_P(VorinhexChips, EveryChannelReachesItsOutput) {
  const int chips = GetParam();
  BoardInfo *b = vorinhex(chips);
  for (uint32_t ch = 0; ch < 4u * chips; ++ch) {
    // Gives each channel a different code that fits 16 bits: 0x0FFF for channel 0 up to 0xFFFF for
    // channel 15. A word sent to the wrong channel would show up as a mismatch.
    const uint32_t code = 0x1000 * (ch + 1) - 1;
    ASSERT_EQ(VORINHEXDAConvert(b, ch, code), 0) << ch;
    EXPECT_EQ(analog().da_code(static_cast<int>(ch)), code) << ch;
  }
  // Range 0 (0-5 V) as the start-up leaves it: code / 65536 x 5 V.
  EXPECT_DOUBLE_EQ(analog().da_output(4 * chips - 1), (0x1000 * 4 * chips - 1) / 65536.0 * 5);
  uint32_t value = 0;
  ASSERT_EQ(VORINHEXDARead(b, static_cast<uint32_t>(chips - 1), 0, &value), 0);
  EXPECT_EQ(value, 0x1000u * (4 * (chips - 1) + 1) - 1); // chip register 0: channel 4n
  // The number of fitted chips is also the index of the first missing one: with 2 chips, index 2
  // lies within 0-3 and is still refused. With all 4 fitted there is no such index, so the check
  // is skipped.
  if (chips < 4)
    expect_error(VORINHEXDARead(b, static_cast<uint32_t>(chips), 0, &value), 5,
                 " Invalid Chip number specified . Valid values are (0-3)");
  expect_error(VORINHEXDAConvert(b, 16, 0), 5,
               "Invalid Channel No specified : Valid Channel values are (0-15)");
}

// Names the cases by channel count, from 4Channels to 16Channels. gtest requires such names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Chips, VorinhexChips, ::testing::Values(1, 2, 3, 4), [](const auto &info) {
  return std::to_string(4 * info.param) + "Channels";
});

TEST_F(Vorinhex, SimultaneousModeWaitsForEveryChipAndUpdatesAllAtOnce) {
  BoardInfo *b = vorinhex(3);
  ASSERT_EQ(VORINHEXDASetSim(b, 1), 0);
  // Both arrays are indexed by channel and have 16 entries even though three chips give only 12
  // channels. Channels 1, 6 and 11 are channel 1 of chip 0, channel 2 of chip 1 and channel 3 of
  // chip 2, so every fitted chip takes part.
  uint32_t enables[16] = {}, codes[16] = {};
  enables[1] = enables[6] = enables[11] = 1;
  codes[1] = 0x1111, codes[6] = 0x6666, codes[11] = 0xBBBB;
  model_->keep_log(true);
  ASSERT_EQ(VORINHEXDAConvertScan(b, enables, codes), 0);
  std::vector<Reg> w = writes();
  // A single conversion strobes register 6 with its own chip's bit. In simultaneous mode the one
  // write there is 0x80, placed after the codes of all three channels are loaded.
  EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const Reg &r) { return r.offset == 6; }), 1);
  EXPECT_EQ(w[w.size() - 2], Wr(1, 6, 0x80));
  // One poll of register 7 per chip before the update.
  std::vector<Reg> polls = polls_once(regs_of(*model_));
  auto update = std::find(polls.begin(), polls.end(), Wr(1, 6, 0x80));
  EXPECT_EQ(std::vector<Reg>(update - 1, update), std::vector<Reg>{Rd(1, 7)});
  EXPECT_EQ(analog().da_code(1), 0x1111);
  EXPECT_EQ(analog().da_code(6), 0x6666);
  EXPECT_EQ(analog().da_code(11), 0xBBBB);
}

struct Edge {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and work only on
  // the board they are given.
  void (*act)(BoardInfo *b);
  std::vector<Reg> expected; // the writes, page selections included
};

TEST_F(Vorinhex, EdgeCasesWriteWhatTheRegistersSay) {
  // The rows run in order on one board, and each starts on the page the previous one left, so
  // inserting or moving a row can change the first page selection of the next. In the first row,
  // code 0x1234 goes out as 0x34 and 0x12, the command is 32 x 2 + 1 = 0x41 for chip 2 channel 1,
  // and the load strobe is 1 << 2 = 4. Address 300 is 0x12C, hence 0x2C and 1 in the EEPROM row.
  static const Edge kEdges[] = {
      {"channel 9: chip 2 channel 1, load strobe 4",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXDAConvert(b, 9, 0x1234), 0); },
       // the initialisation left 0x80 in the page register
       {Pg(0x80, 1), Wr(1, 0, 0x34), Wr(1, 1, 0x12), Wr(1, 2, 0x41), Wr(1, 6, 4), Pg(1, 0)}},
      {"page 16 writes nothing", [](BoardInfo *b) { EXPECT_EQ(VORINHEXSetPage(b, 16), 5); }, {}},
      {"page 0x10F: the low byte counts",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXSetPage(b, 0x10F), 0); },
       {Pg(0, 15)}},
      {"LED 1 writes 1",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXLED(b, 1), 0); },
       {Pg(15, 7), Wr(7, 4, 1), Pg(7, 0)}}, // after page 15
      {"port 4 output, mode 1",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXDIOConfig(b, 4, 1, 1), 0); },
       {Pg(0, 2), Wr(2, 6, 19), Pg(2, 0)}},
      {"port 2 output",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXDIOConfig(b, 2, 1, 0), 0); },
       {Pg(0, 2), Wr(2, 6, 9), Pg(2, 0)}},
      {"port 5 direction",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXDIOConfig(b, 5, 1, 0), 0); },
       {Pg(0, 2), Wr(2, 7, 1), Pg(2, 0)}},
      {"clear groups 0 and 3",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXClear(b, 1, 0, 0, 1), 0); },
       {Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x18), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x19), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x1A), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x1B), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x78), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x79), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x7A), Pg(1, 0),
        Pg(0, 1), Wr(1, 0, 0), Wr(1, 1, 0), Wr(1, 2, 0x7B), Pg(1, 0)}},
      {"slew of channel 14",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXSetSlew(b, 14, 1, 2, 3), 0); },
       {Pg(0, 1), Wr(1, 0, 0x13), Wr(1, 1, 0x10), Wr(1, 2, 0x7E), Pg(1, 0)}},
      {"EEPROM write at 200: unlock A",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXEEPROMWriteX(b, 200, 0x5A), 0); },
       {Pg(0, 5), Wr(5, 8, 0xA5), Wr(5, 8, 0x5A), Wr(5, 0, 200), Wr(5, 1, 0), Wr(5, 4, 0x5A),
        Wr(5, 7, 0x80), Pg(5, 0)}},
      {"EEPROM write at 300: unlock B",
       [](BoardInfo *b) { EXPECT_EQ(VORINHEXEEPROMWriteX(b, 300, 0x5A), 0); },
       {Pg(0, 5), Wr(5, 9, 0x3C), Wr(5, 9, 0xC3), Wr(5, 0, 0x2C), Wr(5, 1, 1), Wr(5, 4, 0x5A),
        Wr(5, 7, 0x80), Pg(5, 0)}},
      {"raw EEPROM read stays on page 5",
       [](BoardInfo *b) {
         // The byte is not checked, since the row is about the writes. No return to page 0 follows
         // them, so a row added after this one would start from page 5.
         uint8_t byte = 0;
         EXPECT_EQ(VORINHEXGetEEPROM(b, 7, &byte), 0);
       },
       {Pg(0, 5), Wr(5, 0, 7), Wr(5, 1, 0), Wr(5, 7, 0xC0)}},
  };
  // Initialised before logging is switched on, so the start-up writes do not reach the first row's
  // list.
  BoardInfo *b = vorinhex(4);
  for (const Edge &e : kEdges) {
    SCOPED_TRACE(e.name);
    model_->clear_log();
    model_->keep_log(true);
    e.act(b);
    EXPECT_EQ(writes(), e.expected);
    EXPECT_TRUE(model_->faults().empty());
    model_->keep_log(false);
  }
}

TEST_F(Vorinhex, RefusedArgumentsTouchNoRegister) {
  struct Case {
    const char *name;
    BRDERROR (*act)(BoardInfo *b);
    const char *text;
  };
  // Rows such as page 16, port 6 and register 27 use the first value past the limit. The row with
  // bit 8 and port 9 breaks two rules and expects the bit's message, so the bit is checked before
  // the port.
  static const Case kCases[] = {
      {"page 16 raw read",
       [](BoardInfo *b) {
         uint32_t v;
         return VORINHEXReadByte(b, 16, 0, &v);
       },
       "Valid Page No : (0-15)"},
      {"LED 2", [](BoardInfo *b) { return VORINHEXLED(b, 2); },
       "Valid values are Enable=0 or Enable=1"},
      {"port 6", [](BoardInfo *b) { return VORINHEXDIOOutputByte(b, 6, 0); },
       "INVALID PORT SPECIFIED.  VALID VALUES: 0 - A, 1 - B, 2 - C, 3 - D, 4 - E, 5 - F"},
      {"bit 8 before port 9", [](BoardInfo *b) { return VORINHEXDIOOutputBit(b, 9, 8, 1); },
       "BIT ARGUMENT MUST BE 0-7!"},
      {"register 27",
       [](BoardInfo *b) {
         uint32_t v;
         return VORINHEXDARead(b, 0, 27, &v);
       },
       " Invalid Register number specified . Valid values are (0-26)"},
      {"range 7", [](BoardInfo *b) { return VORINHEXDASetSettings(b, 0, 7, 0, 0, 0); },
       "Invalid Range value specified : Valid Range values are (0-6)"},
      {"simultaneous 2", [](BoardInfo *b) { return VORINHEXDASetSim(b, 2); },
       "Invalid Simup value  specified : Valid Simup values are (0 or 1)"},
      {"EEPROM write at 256", [](BoardInfo *b) { return VORINHEXEEPROMWrite(b, 256, 0); },
       "Invalid Address value specified : Valid Address  values are (0-255)"},
      {"EEPROM read at 512",
       [](BoardInfo *b) {
         uint32_t v;
         return VORINHEXEEPROMRead(b, 512, &v);
       },
       "Invalid Address value specified : Valid Address  values are (0-511)"},
      {"null calibration", [](BoardInfo *b) { return VORINHEXStoreCalX(b, nullptr); },
       "Caldata POINTER IS NULL"},
      {"frame of 17",
       [](BoardInfo *b) {
         // The arrays really hold 17 entries, so the frame size is the only thing wrong with the
         // request.
         uint32_t data[17] = {}, channels[17] = {};
         VORINHEXWAVEFORM w{data, 1, 17, channels, 0, 0, 0};
         return VORINHEXWaveformBufferLoad(b, &w);
       },
       "Invalid FrameSize value specified !.The valid values are (1-4)"},
      {"waveform channel 16", [](BoardInfo *b) { return VORINHEXWaveformDataLoad(b, 0, 16, 0); },
       "Invalid Channel value specified !.The valid values are (0-3)"},
  };
  BoardInfo *b = vorinhex(4);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    model_->clear_log();
    model_->keep_log(true);
    expect_error(c.act(b), 5, c.text);
    // Even a page selection would appear in this log, so the arguments have to be checked before
    // the page is changed.
    EXPECT_TRUE(regs_of(*model_).empty());
    model_->keep_log(false);
  }
}

TEST_F(Vorinhex, WaveformOfSixteenChannelsPlaysFrameByFrame) {
  BoardInfo *b = vorinhex(4);
  // Two frames of 16 channels, stored one frame after the other.
  uint32_t data[32], channels[16];
  for (uint32_t k = 0; k < 16; ++k) {
    // The channels run backwards, from 15 to 0, so a mix-up of position in the frame and channel
    // number cannot go unnoticed.
    channels[k] = 15 - k;
    data[k] = 0x100 + k;
    data[16 + k] = 0x200 + k;
  }
  VORINHEXWAVEFORM w{data, 2, 16, channels, 0, 0.0f, 0};
  ASSERT_EQ(VORINHEXWaveformBufferLoad(b, &w), 0);
  EXPECT_EQ(analog().wave_last_frame(), 1);
  // Entry 17 is position 1 of frame 1: its channel is 15 - 1 = 14 and its code 0x200 + 1.
  EXPECT_EQ(analog().wave_entry(17).channel, 14);
  EXPECT_EQ(analog().wave_entry(17).code, 0x201);
  ASSERT_EQ(VORINHEXWaveformConfig(b, &w), 0);
  // The log of output changes already holds entries from before the waveform is played, so the 32
  // new ones are counted from here.
  const size_t before = analog().output_changes().size();
  // Each call plays one frame, so two calls give 2 x 16 changes in the order of the data array.
  ASSERT_EQ(VORINHEXWaveformInc(b), 0);
  ASSERT_EQ(VORINHEXWaveformInc(b), 0);
  std::vector<sim::DirectBoardAnalog::OutputChange> changes = analog().output_changes();
  ASSERT_EQ(changes.size() - before, 32u);
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(changes[before + i].channel, 15 - i % 16) << i;
    EXPECT_EQ(changes[before + i].code, data[i]) << i;
  }
}

TEST_F(Vorinhex, WaveformClockCounterRunsAtTheRate) {
  BoardInfo *b = vorinhex(1);
  uint32_t data[1] = {0}, channels[1] = {0};
  VORINHEXWAVEFORM w{data, 1, 1, channels, 2, 1000.0f, 1};
  // The divisor 50000 is 0xC350 and goes out low byte first, as 0x50, 0xC3, 0 and 0 in registers 0
  // to 3. Register 4 selects the counter before them.
  model_->keep_log(true);
  ASSERT_EQ(VORINHEXWaveformConfig(b, &w), 0);
  // Counter 1 at 1000 Hz on 50 MHz: divisor 50000, output off, polarity 1.
  EXPECT_EQ(writes(),
            (std::vector<Reg>{Pg(0x80, 1), Wr(1, 10, 0x82), Pg(1, 3), Wr(3, 4, 1), Wr(3, 0, 0x50),
                              Wr(3, 1, 0xC3), Wr(3, 2, 0), Wr(3, 3, 0), Wr(3, 5, 0x10),
                              Wr(3, 5, 0x20), Wr(3, 5, 0x62), Wr(3, 5, 0x30), Wr(3, 5, 0x81),
                              Wr(3, 5, 0x71), Wr(3, 5, 0x41), Pg(3, 0), Pg(0, 0)}));
  EXPECT_NEAR(model_->counter_rate_hz(1), 1000.0, 0.01);
}

TEST_F(Vorinhex, DigitalPortsAndTheirBits) {
  BoardInfo *b = vorinhex(1);
  ASSERT_EQ(VORINHEXDIOConfig(b, 5, 1, 0), 0);
  ASSERT_EQ(VORINHEXDIOOutputByte(b, 5, 0x81), 0);
  EXPECT_EQ(model_->digital_output(5), 0x81);
  EXPECT_EQ(model_->direction_mask(5), 0xFF);
  // Setting bit 1 turns 0x81 into 0x83: the bits written earlier must survive a single-bit output.
  ASSERT_EQ(VORINHEXDIOOutputBit(b, 5, 1, 1), 0);
  EXPECT_EQ(model_->digital_output(5), 0x83);
  model_->set_digital_input(3, 0x40); // port 3 an input
  uint32_t bit = 0;
  ASSERT_EQ(VORINHEXDIOInputBit(b, 3, 6, &bit), 0);
  EXPECT_EQ(bit, 1u);
  // A bad port in the input bit is the byte read's failure: 2.
  EXPECT_EQ(VORINHEXDIOInputBit(b, 6, 0, &bit), 2);
}

TEST_F(Vorinhex, CalibrationStoredIsTheCalibrationLoaded) {
  BoardInfo *b = vorinhex(4);
  uint32_t cal[64];
  // Each word is different and the last, 0x8000 + 0x111 x 63 = 0xC32F, still fits 16 bits. A wrong
  // index in the load would therefore give a wrong value.
  for (uint32_t i = 0; i < 64; ++i)
    cal[i] = 0x8000 + 0x111 * i;
  ASSERT_EQ(VORINHEXStoreCalX(b, cal), 0);
  // Word i lies at 256 + 2i with its low byte first: word 1 is 0x8111, so byte 258 is 0x11 and
  // byte 259 is 0x81. The 64 words end at byte 383.
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(model_->eeprom(256 + 2 * i), cal[i] & 0xFF) << i;
    EXPECT_EQ(model_->eeprom(257 + 2 * i), cal[i] >> 8) << i;
  }
  // Range 3 (group 1) of channel 5: gain word 2 x (5 + 16) = 42, offset word 43, on chip 1.
  ASSERT_EQ(VORINHEXDASetSettings(b, 5, 3, 0, 0, 1), 0);
  std::vector<uint32_t> words = analog().da_words();
  // Channel 5 is channel 1 of chip 1. Its gain command is 32 + 8 + 1 = 0x29 and its offset command
  // 32 + 16 + 1 = 0x31. The read-backs below use the same registers without the chip part, 0x09
  // and 0x11.
  EXPECT_NE(std::find(words.begin(), words.end(), word(0x29, static_cast<uint16_t>(cal[42]))),
            words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), word(0x31, static_cast<uint16_t>(cal[43]))),
            words.end());
  uint32_t gain = 0, offset = 0;
  ASSERT_EQ(VORINHEXDARead(b, 1, 0x09, &gain), 0);
  ASSERT_EQ(VORINHEXDARead(b, 1, 0x11, &offset), 0);
  EXPECT_EQ(gain, cal[42]);
  EXPECT_EQ(offset, cal[43]);
  // Range 1 (group 0) of channel 12: words 24 and 25.
  ASSERT_EQ(VORINHEXDASetSettings(b, 12, 1, 0, 0, 1), 0);
  ASSERT_EQ(VORINHEXDARead(b, 3, 0x08, &gain), 0);
  EXPECT_EQ(gain, cal[24]);
  // Without LoadCal nothing is read from the EEPROM.
  model_->clear_log();
  // Reads are logged as well, so a single access to page 5, the EEPROM's page, would be caught.
  model_->keep_log(true);
  ASSERT_EQ(VORINHEXDASetSettings(b, 0, 0, 0, 0, 0), 0);
  for (const Reg &r : regs_of(*model_))
    EXPECT_NE(r.page, 5);
}

TEST_F(Vorinhex, TheCodeTableIsTavorsForItsFirstChannels) {
  BoardInfo *v = vorinhex(1);
  ASSERT_EQ(VORINHEXDAConvert(v, 2, 0x4321), 0);
  sim::DirectBoard *vorinhex_model = model_;
  // This call redirects model_ to the TAVOR board, so the final check reads that board's output
  // and not the VORINHEX's.
  BoardInfo *t = tavor(&model_, 0x240);
  // The TAVOR initialisation leaves the table as it is: its settings give VORINHEX's
  // last code of channel 2 to its own channel 2.
  ASSERT_EQ(TAVORDASetSettings(t, 2, 0, 0, 0), 0);
  EXPECT_EQ(model_->analog().da_code(2), 0x4321);
  (void)vorinhex_model;
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

TEST_F(Vorinhex, UserInterruptSetCallsBackAndStopTakesHighSourcesAsTheLast) {
  BoardInfo *b = vorinhex(1);
  // This counter is the shared one and the Vorinhex fixture does not reset it, so callbacks from
  // earlier tests have to be cleared here.
  g_calls = 0;
  VORINHEXUSERINT u{count_call, 0, 2, 1};
  ASSERT_EQ(VORINHEXUserInterruptSet(b, &u), 0);
  EXPECT_EQ(model_->control(0), 0x02); // source 2: bit 1
  // Only bit 2 is examined, so other active interrupts of the board would not disturb the check.
  EXPECT_EQ(b->ActiveInts & 4, 4u);
  model_->pulse_source(1);
  settle();
  EXPECT_EQ(g_calls.load(), 1);
  // The stop names source 5, not the 2 that was set, and still disarms it, because a source past
  // the last one is taken as the last. It needs neither a callback nor Enable.
  VORINHEXUSERINT stop{nullptr, 0, 5, 0};
  ASSERT_EQ(VORINHEXUserInterruptStop(b, &stop), 0);
  EXPECT_EQ(model_->control(0), 0);
  EXPECT_EQ(b->ActiveInts & 4, 0u);
  EXPECT_EQ(b->IntActive, 0);
  model_->pulse_source(1);
  settle();
  EXPECT_EQ(g_calls.load(), 1);
  VORINHEXUSERINT bad{count_call, 3, 0, 1};
  expect_error(VORINHEXUserInterruptSet(b, &bad), 5,
               "Invalid Mode value specified !.The valid values are (0 -2)");
}

TEST_F(Vorinhex, CountersAndPwmOnPageThree) {
  BoardInfo *b = vorinhex(1);
  VORINHEXCOUNTER c{};
  c.CounterNumber = 2;
  // The four bytes differ, so the expected writes 4, 3, 2, 1 to registers 0 to 3 prove the low
  // byte goes first. Command3Data 5 appears in the command 0x35.
  c.CounterData = 0x01020304;
  c.CountDirection = 1;
  c.Reload = 1;
  c.ClockSource = 2;
  c.Command3Data = 5;
  c.OutputEnable = 1;
  model_->keep_log(true);
  ASSERT_EQ(VORINHEXCounterConfig(b, &c), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{Pg(0x80, 3), Wr(3, 0, 4), Wr(3, 1, 3), Wr(3, 2, 2),
                                        Wr(3, 3, 1), Wr(3, 4, 2), Wr(3, 5, 0x10), Wr(3, 5, 0x21),
                                        Wr(3, 5, 0x71), Wr(3, 5, 0x62), Wr(3, 5, 0x35),
                                        Wr(3, 5, 0x82), Wr(3, 5, 0x41), Pg(3, 0)}));
  uint32_t count = 0;
  ASSERT_EQ(VORINHEXCounterRead(b, 2, &count), 0);
  EXPECT_GE(count, 0x01020304u); // counting up from the load value
  // Logging stays on from above, so clearing the log leaves just the writes of the stop.
  model_->clear_log();
  // 0xFF stops all PWMs with one write of 0 to register 11.
  ASSERT_EQ(VORINHEXPWMStop(b, 0xFF), 0);
  EXPECT_EQ(writes(), (std::vector<Reg>{Pg(0, 3), Wr(3, 11, 0), Pg(3, 0)}));
  expect_error(VORINHEXPWMStop(b, 4), 5, "VALID PWM NO : 0-3 or 0xFF to stop All PWMs");
  VORINHEXPWM p{1, 1000.0f, 50.0f, 0, 1, 1, 0, 0, 0};
  ASSERT_EQ(VORINHEXPWMConfig(b, &p), 0);
  // The configuration writes the divisor it derived back into the caller's struct: 50 MHz / 1000
  // Hz = 50000.
  EXPECT_EQ(p.Divisor, 50000u);
  EXPECT_TRUE(model_->pwm(1).running);
}

} // namespace
} // namespace brdtest

namespace brdtest {
namespace {

TEST_F(Vorinhex, BusyBitsThatNeverClearEndTheOperation) {
  BoardInfo *b = vorinhex(2);
  // Holds the converters' busy bit set, so the wait inside the conversion has to run into its time
  // limit.
  analog().stick(sim::DirectBoardAnalog::Busy::Da);
  EXPECT_EQ(VORINHEXDAConvert(b, 5, 0x1234), 2);
  EXPECT_EQ(brd::last_error_code(), 20); // the wait's error stays the last one
  EXPECT_STREQ(brd::last_error_text(), "OPERATION TIMED OUT");
  // The converter bit is released first, so the failures below can come only from the EEPROM's
  // busy bit.
  analog().stick(sim::DirectBoardAnalog::Busy::Da, false);
  model_->stick(sim::DirectBoard::Busy::Eeprom);
  uint32_t value = 0;
  expect_error(VORINHEXEEPROMRead(b, 3, &value), 20, "EEPROM IS BUSY ");
  expect_error(VORINHEXEEPROMWrite(b, 3, 1), 20, "EEPROM IS BUSY ");
  uint8_t byte = 0;
  // The raw EEPROM calls report the same code 20 as the checked ones but with their own texts, one
  // for reading and one for writing.
  expect_error(VORINHEXGetEEPROM(b, 3, &byte), 20, "EEPROM READ TIMED OUT");
  expect_error(VORINHEXSetEEPROM(b, 3, 1), 20, "EEPROM WRITE TIMED OUT");
}

} // namespace
} // namespace brdtest
