// sbc_calibration_test.cpp - the calibration procedures of the single-board computers
// on a scripted register file: the reference-voltage entries, the trims a search
// tries, the EEPROM blocks an auto-calibration writes and copies, the refused modes,
// the D/A verify's targets, and QUILLA's page register, D/A settings, 16-bit codes and
// D/A modes. The file answers EEPROM reads from an image of the test's and A/D samples
// from a function of what was last written.
#include "sbc_fixture.h"

#include "core/api_records.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

using brdtest::expect_error;

// The four factory references 0, 1.125, 2.25 and 4.5 V, three bytes each from 32.
constexpr uint8_t kReferenceBytes[12] = {0x00, 0x00, 0x00, 0x02, 0x30, 0xD4,
                                         0x04, 0x61, 0xA8, 0x08, 0xC3, 0x50};

class SbcCalibration : public brdtest::SbcTest {
protected:
  // The board with its EEPROM image: factory references, 0x11 elsewhere.
  void start(uint8_t type, uint8_t setting51 = 0) {
    if (setting51) {
      BRDINITPARAMS params{};
      params.BoardType = type;
      params.BaseAddress = base_of(type);
      params.IntLevel = 5;
      params.Setting51 = setting51;
      ASSERT_EQ(brd::router_for(type)(0, BRDCMD_INITBOARD, &params), 0);
      handle_ = params.Handle;
      board_ = brd::board_info(handle_);
    } else {
      init(type);
    }
    image_.fill(0x11);
    for (int i = 0; i < 12; ++i)
      image_[32 + i] = kReferenceBytes[i];
    const uint32_t b = base();
    const bool quilla = type == BRD_QUILLA;
    written_.fill(0);
    page2_14_ = page_ = 0;
    eeprom_writes_.clear();
    trim_writes_.clear();
    for (uint32_t offset : {2u, 6u, 7u, 12u, 13u})
      io().on_write(b + offset, [this, offset](uint32_t v) { written_[offset] = v; });
    io().on_write(b + (quilla ? 1 : 3),
                  [this, quilla](uint32_t v) { page_ = quilla ? v : v >> 4 & 7; });
    // Page 1's commands act on the image; page 2's offset 14 is kept.
    io().on_write(b + 14, [this](uint32_t v) {
      if (page_ == 2) page2_14_ = v;
      if (page_ != 1) return;
      const Access a{uint8_t(written_[13]), uint8_t(written_[12])};
      if ((v & 0xC0) == 0x80) {
        eeprom_writes_.push_back(a);
        image_[a.address] = a.value;
      }
      if ((v & 0x88) == 0x08) trim_writes_.push_back(a);
    });
    io().on_read(b + 12, [this](uint32_t) { return uint32_t{image_[written_[13] & 0xFF]}; });
    // Nothing busy, nothing settling; the multiplexer reads on.
    io().on_read(b + 3, [](uint32_t) { return 0u; });
    io().on_read(b + 14, [this](uint32_t) { return page_ == 2 ? page2_14_ : 0x10u; });
    sample_ = [] { return 0; };
    io().on_read(b + 0, [this](uint32_t) { return static_cast<uint16_t>(sample_()); });
    io().clear_log();
  }

  // The D/A code last written: the low byte with bits 11-8 of offset 7.
  int da_code() const { return static_cast<int>(written_[6] | (written_[7] & 15) << 8); }
  // The value last written to offset 12, which a trim DAC write leaves there.
  int trim_value() const { return static_cast<int>(written_[12]); }

  struct Access {
    uint8_t address, value;
  };
  std::vector<uint8_t> eeprom_addresses() const {
    std::vector<uint8_t> out;
    for (const Access &a : eeprom_writes_)
      out.push_back(a.address);
    return out;
  }
  std::vector<uint8_t> trim_values(uint8_t number) const {
    std::vector<uint8_t> out;
    for (const Access &a : trim_writes_)
      if (a.address == number) out.push_back(a.value);
    return out;
  }

  std::array<uint8_t, 256> image_{};
  std::array<uint32_t, 16> written_{}; // the last value written to each offset
  uint32_t page_ = 0, page2_14_ = 0;
  std::vector<Access> eeprom_writes_, trim_writes_; // the EEPROM and trim DAC commands
  std::function<int()> sample_;
};

std::vector<uint8_t> range(int from, int to) { // from..to inclusive
  std::vector<uint8_t> out;
  for (int a = from; a <= to; ++a)
    out.push_back(static_cast<uint8_t>(a));
  return out;
}

// --- reference voltages --------------------------------------------------------------------

TEST_F(SbcCalibration, ReferenceVoltagesAreStoredRoundedAndReadBack) {
  start(BRD_MIRADAIII);
  // 9.87654: integer 9, fraction 87654; 9.5: 9 and 50000; 0.29 is 29000 units (not the
  // 28999 of a truncation); -1.125 has the sign bit.
  double refs[7] = {9.87654, 9.5, 0.29, -1.125, 7, 7, 7};
  ASSERT_EQ(command(BRDCMD_SETREFERENCEVOLTAGES, refs), 0) << brd::last_error_text();
  const std::vector<Access> writes = eeprom_writes_;
  const uint8_t expected[12] = {0x13, 0x56, 0x66, 0x12, 0xC3, 0x50,
                                0x00, 0x71, 0x48, 0x82, 0x30, 0xD4};
  ASSERT_EQ(writes.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(writes[i].address, 32 + i);
    EXPECT_EQ(writes[i].value, expected[i]) << "byte " << i;
    image_[32 + i] = expected[i];
  }
  double back[7] = {0, 0, 0, 0, -3, -3, -3};
  ASSERT_EQ(command(BRDCMD_GETREFERENCEVOLTAGES, back), 0);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(back[k], refs[k], 1e-9) << k;
  EXPECT_EQ(back[4], -3); // the entries past the board's four are not touched
}

TEST_F(SbcCalibration, ReferenceVoltagesWithoutAnEntryAreRefusedBeforeAnyWrite) {
  start(BRD_QUILLA);
  for (double bad : {64.0, -64.0, 63.999996, 100.0, std::nan("")}) {
    double refs[7] = {1, 2, bad, 3, 0, 0, 0};
    expect_error(command(BRDCMD_SETREFERENCEVOLTAGES, refs), 5,
                 "INVALID REFERENCE VOLTAGE 2 SPECIFIED (MAGNITUDE MUST BE BELOW 64 V)");
    EXPECT_TRUE(reg_writes().empty()) << bad;
  }
  double fits[7] = {63.99999, -63.99999, 0, 0, 0, 0, 0};
  EXPECT_EQ(command(BRDCMD_SETREFERENCEVOLTAGES, fits), 0);
}

// --- A/D auto-calibration ------------------------------------------------------------------

// Every reading of mode 0's offset reference (0 V, ideal code 0) lies above it, less so
// the lower the trim: direction 1 halves its way down and keeps the last.
TEST_F(SbcCalibration, SearchAboveTheTargetTriesEachHalfStepDown) {
  start(BRD_MIRADAIII);
  sample_ = [this] { return 1000 + trim_value(); };
  BRDAUTOCAL cal{};
  cal.AdMode = 0;
  cal.BootMode = 9;
  ASSERT_EQ(command(BRDCMD_ADAUTOCAL, &cal), 0) << brd::last_error_text();
  std::vector<uint8_t> tried = trim_values(0);
  tried.resize(10);
  // 128 at the start of the mode, then the search's eight values and its pick.
  EXPECT_EQ(tried, (std::vector<uint8_t>{128, 128, 64, 32, 16, 8, 4, 2, 1, 1}));
  const double ref3 = cal.References[3];
  EXPECT_EQ(ref3, 4.5);
  EXPECT_EQ(eeprom_addresses(), range(64, 67)); // BootMode 9 is no mode calibrated
}

// Ideal codes of (v - low) / (high - low) x 65536 - 32768: 5.0 V in mode 0 (+-10 V) is
// 16384 and 2.5 V in mode 5 (0-5 V) is 0; 0 V is 0 and -32768. Readings at those codes
// verify with no error.
TEST_F(SbcCalibration, VerifyMeasuresAgainstTheIdealCodesOfTheReferences) {
  const struct {
    uint8_t mode;
    uint8_t ref3[3]; // the gain reference's entry
    int offset_code, gain_code;
  } cases[] = {
      {0, {0x0A, 0x00, 0x00}, 0, 16384},  // 5.0 V
      {5, {0x04, 0xC3, 0x50}, -32768, 0}, // 2.5 V
  };
  for (const auto &c : cases) {
    start(BRD_MIRADAIII);
    for (int i = 0; i < 3; ++i)
      image_[41 + i] = c.ref3[i];
    sample_ = [this, &c] { return (written_[2] & 15) == 3 ? c.gain_code : c.offset_code; };
    BRDADCALPARAMS v{};
    v.AdMode = c.mode;
    ASSERT_EQ(command(BRDCMD_ADCALVERIFY, &v), 0);
    const float offset = v.OffsetError, gain = v.GainError; // packed fields
    EXPECT_EQ(offset, 0.0f) << +c.mode;
    EXPECT_EQ(gain, 0.0f) << +c.mode;
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

struct ModeCase {
  const char *name;
  uint8_t type, ad_mode, boot_mode;
  std::vector<uint8_t> written; // EEPROM addresses, in order
};

const ModeCase kModeCases[] = {
    // Every mode's block, then block 3 (76-79) copied to the power-up values 0-3.
    {"all, boot 3", BRD_MIRADAIII, 255, 3,
     [] {
       auto v = range(64, 95);
       for (uint8_t a : range(0, 3))
         v.push_back(a);
       return v;
     }()},
    {"mode 6, boot 2", BRD_MIRADAIII, 6, 2, range(88, 91)},
    {"QUILLA mode 6, boot 6", BRD_QUILLA, 6, 6,
     [] {
       auto v = range(88, 91);
       for (uint8_t a : range(0, 3))
         v.push_back(a);
       return v;
     }()},
    // MIRADAII and VANTIS have no mode 4.
    {"MIRADAII all", BRD_MIRADAII, 255, 4,
     [] {
       auto v = range(64, 79);
       for (uint8_t a : range(84, 95))
         v.push_back(a);
       return v;
     }()},
    {"VANTIS all, boot 7", BRD_VANTIS, 255, 7,
     [] {
       auto v = range(64, 79);
       for (uint8_t a : range(84, 95))
         v.push_back(a);
       for (uint8_t a : range(0, 3))
         v.push_back(a);
       return v;
     }()},
};

TEST_F(SbcCalibration, AutoCalWritesEachModesBlockAndCopiesTheBootModes) {
  for (const ModeCase &c : kModeCases) {
    SCOPED_TRACE(c.name);
    start(c.type);
    // Readings at the ideal codes: every check passes in the first round.
    sample_ = [] { return 0; };
    BRDAUTOCAL cal{};
    cal.AdMode = c.ad_mode;
    cal.BootMode = c.boot_mode;
    ASSERT_EQ(command(BRDCMD_ADAUTOCAL, &cal), 0) << brd::last_error_text();
    EXPECT_EQ(eeprom_addresses(), c.written);
    const std::vector<Access> &writes = eeprom_writes_;
    if (c.written.back() == 3) { // the copy writes what the boot block holds
      const int block = 64 + 4 * c.boot_mode;
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(writes[writes.size() - 4 + i].value, image_[block + i]);
    }
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// An erased EEPROM's entries (0xFF: -64.31071 V) lie outside every span: no code to aim
// for, so nothing is trimmed, stored or switched on.
TEST_F(SbcCalibration, DeadReferencesAreRefusedBeforeTheCalibrationStarts) {
  start(BRD_MIRADAIII);
  for (int i = 32; i < 44; ++i)
    image_[i] = 0xFF;
  BRDAUTOCAL cal{};
  cal.AdMode = 255;
  expect_error(command(BRDCMD_ADAUTOCAL, &cal), 5, "REFERENCE VOLTAGES DO NOT FIT AD MODE 0");
  BRDADCALPARAMS v{};
  v.AdMode = 3;
  expect_error(command(BRDCMD_ADCALVERIFY, &v), 5, "REFERENCE VOLTAGES DO NOT FIT AD MODE 3");
  EXPECT_TRUE(eeprom_writes_.empty());
  EXPECT_TRUE(trim_writes_.size() == 4); // only the verify's loading of mode 3's trims
  for (uint32_t value : writes_to(14))   // the multiplexer's 1 x 16 (commands add bits)
    EXPECT_NE(value, 0x10u) << "the multiplexer went on";
}

struct Refusal {
  uint8_t type;
  uint16_t command;
  uint8_t mode;
};
const Refusal kRefusals[] = {
    {BRD_MIRADAIII, BRDCMD_ADAUTOCAL, 8},   {BRD_MIRADAIII, BRDCMD_ADAUTOCAL, 254},
    {BRD_MIRADAIII, BRDCMD_ADCALVERIFY, 8}, {BRD_MIRADAII, BRDCMD_ADAUTOCAL, 4},
    {BRD_MIRADAII, BRDCMD_ADCALVERIFY, 4},  {BRD_VANTIS, BRDCMD_ADAUTOCAL, 4},
    {BRD_VANTIS, BRDCMD_ADCALVERIFY, 4},    {BRD_QUILLA, BRDCMD_ADCALVERIFY, 255},
};

TEST_F(SbcCalibration, InvalidAdModesAreRefusedBeforeTheMultiplexerGoesOn) {
  for (const Refusal &r : kRefusals) {
    SCOPED_TRACE(testing::Message() << +r.type << " " << r.command << " " << +r.mode);
    start(r.type);
    BRDAUTOCAL cal{};
    BRDADCALPARAMS verify{};
    cal.AdMode = verify.AdMode = r.mode;
    void *record = r.command == BRDCMD_ADAUTOCAL ? static_cast<void *>(&cal) : &verify;
    expect_error(command(r.command, record), 5, "INVALID AD MODE SPECIFIED");
    EXPECT_TRUE(reg_writes().empty());
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// --- D/A verify and auto-calibration ---------------------------------------------------------

// Each reading is the D/A code written: the errors are (code - target) / 16 with the
// targets worked out by hand.
TEST_F(SbcCalibration, DaVerifyMeasuresBothEndsAndTheMiddleAgainstTheirTargets) {
  const struct {
    uint32_t unipolar;
    float gain, offset;
  } cases[] = {
      // Bipolar: T_high 32608 at 4086, T_low -32608 at 10, mid 0 at 2048.
      {0, ((4086 - 32608) + (10 + 32608)) / 32.0f, 2048 / 16.0f},
      // Unipolar: 32688, 80 and 16384.
      {1, ((4086 - 32688) + (10 - 80)) / 32.0f, (2048 - 16384) / 16.0f},
  };
  for (const auto &c : cases) {
    start(BRD_MIRADAIII);
    sample_ = [this] { return da_code(); };
    BRDDACALPARAMS v{};
    v.DaUnipolar = c.unipolar;
    ASSERT_EQ(command(BRDCMD_DACALVERIFY, &v), 0);
    EXPECT_EQ(v.DaRangeMeasured, 1u);
    EXPECT_FLOAT_EQ(v.GainError, c.gain);
    EXPECT_FLOAT_EQ(v.OffsetError, c.offset);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// Outputs that read their targets at both ends meet them in the first round: four
// searches of eight values and a pick after the four mid-scale starts, EEPROM 4-7 once
// (a target missed would take all three rounds).
// Unipolar (code 0 reads above -20000): code 20 toward 160, 4055 toward 32440; bipolar:
// 2048 toward 0, 4055 toward 32112.
TEST_F(SbcCalibration, DaAutoCalAimsAtTheTargetsOfThePolarityItMeasures) {
  for (bool unipolar : {true, false}) {
    SCOPED_TRACE(unipolar);
    start(BRD_MIRADAIII);
    sample_ = [this, unipolar] { return unipolar ? da_code() * 8 : (da_code() - 2048) * 16; };
    BRDAUTOCAL cal{};
    cal.DaRangeMeasured = 1;
    ASSERT_EQ(command(BRDCMD_DAAUTOCAL, &cal), 0);
    // The A/D settings at the start and the end load trims 0-3 each time.
    EXPECT_EQ(trim_writes_.size(), 4u + 4 + 4 * 9 + 4);
    EXPECT_EQ(eeprom_addresses(), range(4, 7));
    const auto low_writes = trim_values(4);
    EXPECT_EQ(low_writes.size(), 10u);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// MIRADAII and VANTIS program no D/A polarity: 5 on page-2 offset 13 makes the
// measuring input differential, which puts D/A output 0 on channel 0.
TEST_F(SbcCalibration, DaProceduresWithoutDaSettingsWriteTheirConfiguration) {
  for (uint8_t type : {BRD_MIRADAII, BRD_VANTIS}) {
    for (uint16_t code : {BRDCMD_DAAUTOCAL, BRDCMD_DACALVERIFY}) {
      SCOPED_TRACE(testing::Message() << +type << " " << code);
      start(type);
      BRDAUTOCAL cal{};
      cal.DaRangeMeasured = 1;
      BRDDACALPARAMS v{};
      ASSERT_EQ(command(code, code == BRDCMD_DAAUTOCAL ? static_cast<void *>(&cal) : &v), 0);
      // The page-2 writes of offset 13 (the A/D settings' 7, then the 5).
      std::vector<uint32_t> config;
      uint32_t page = 0;
      for (const auto &[offset, value] : reg_writes()) {
        if (offset == 3) page = value >> 4 & 7;
        if (offset == 13 && page == 2) config.push_back(value);
      }
      ASSERT_GE(config.size(), 2u);
      EXPECT_EQ(config[0], 7u);
      EXPECT_EQ(config[1], 5u);
      ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
    }
  }
}

TEST_F(SbcCalibration, DaRangeBeyondTheMeasuringSpanIsRefused) {
  start(BRD_MIRADAIII);
  BRDAUTOCAL cal{};
  cal.DaRange = 10.5;
  expect_error(command(BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DARANGE SPECIFIED");
  cal.DaRange = std::nan("");
  expect_error(command(BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DARANGE SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());
  cal.DaRange = 10.0;
  EXPECT_EQ(command(BRDCMD_DAAUTOCAL, &cal), 0);
  // The searches store each trim DAC's value at its own address.
  auto written = eeprom_addresses();
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), range(4, 7));
}

// --- QUILLA --------------------------------------------------------------------------------

TEST_F(SbcCalibration, QuillaSelectsItsPagesThroughOffset1) {
  start(BRD_QUILLA);
  set_reg(3, 0x07);
  io().clear_log();
  BRDADDRDATA r{5, 0x77};
  ASSERT_EQ(command(BRDCMD_SETTRIMDAC, &r), 0);
  BRDCR counters{};
  ASSERT_EQ(command(BRDCMD_COUNTERREAD, &counters), 0);
  EXPECT_TRUE(writes_to(3).empty()); // the gain and scan bits stay
  EXPECT_EQ(writes_to(1), (std::vector<uint32_t>{1, 0, 0}));
}

TEST_F(SbcCalibration, QuillaDaSettingsLoadTheModesTrimsAndConfigure) {
  start(BRD_QUILLA);
  for (int j = 0; j < 4; ++j)
    image_[152 + j] = static_cast<uint8_t>(0x40 + j); // D/A mode 6 (polarity 1, range 2)
  BRDDASETTINGS s{};
  s.Polarity = 1;
  s.Range = 2;
  s.LoadCal = 1;
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  const std::vector<Access> trims = trim_writes_;
  ASSERT_EQ(trims.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(trims[j].address, 4 + j);
    EXPECT_EQ(trims[j].value, 0x40 + j);
  }
  EXPECT_EQ(writes_to(14).back(), 0x0Au);
  s.LoadCal = 0;
  s.Setting6 = 1;
  s.Setting7 = 5;
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  EXPECT_EQ(writes_to(14).back(), 0xDAu);
  s.Range = 4;
  expect_error(command(BRDCMD_DASETSETTINGS, &s), 5, "INVALID GAIN SPECIFIED");
}

TEST_F(SbcCalibration, QuillaConvertsSixteenBitCodesThroughPage2) {
  start(BRD_QUILLA, 1); // the init block's byte 51: 16-bit codes
  BRDDASETTINGS s{};
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  EXPECT_EQ(io().value(base() + 11) & 0x40, 0x40u);
  io().clear_log();
  brd::DaConvertRecord convert{2, 0x1234};
  ASSERT_EQ(command(BRDCMD_DACONVERT, &convert), 0);
  EXPECT_EQ(reg_writes(), (brdtest::PortWrites{{6, 0x34}, {1, 2}, {15, 0x12}, {7, 0x80}, {1, 0}}));

  start(BRD_QUILLA); // 12-bit codes
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  io().clear_log();
  expect_error(command(BRDCMD_DACONVERT, &convert), 5, "INVALID OUTPUT CODE SPECIFIED");
  // Only the page of the width's read, and page 0 again.
  EXPECT_EQ(reg_writes(), (brdtest::PortWrites{{1, 2}, {1, 0}}));
}

TEST_F(SbcCalibration, QuillaScanUpdatesOutputsTogetherOnce) {
  start(BRD_QUILLA);
  BRDDASETTINGS s{};
  s.Setting4 = 1; // outputs updated together
  ASSERT_EQ(command(BRDCMD_DASETSETTINGS, &s), 0);
  io().clear_log();
  const uint32_t updates = io().read_count(base() + 15);
  uint32_t codes[4] = {1, 2, 3, 4};
  BRDDASCAN scan{};
  scan.ChannelEnable[0] = scan.ChannelEnable[3] = 1;
  scan.OutputCodes = codes;
  ASSERT_EQ(command(BRDCMD_DACONVERTSCAN, &scan), 0);
  EXPECT_EQ(writes_to(7), (std::vector<uint32_t>{0x00, 0xC0}));
  EXPECT_EQ(io().read_count(base() + 15), updates + 1);
}

TEST_F(SbcCalibration, QuillaAdSettingsWriteItsInputConfiguration) {
  start(BRD_QUILLA);
  BRDADSETTINGS s{};
  s.Polarity = 1;
  s.AdDiff = 1;
  s.ScanInterval = 5;
  ASSERT_EQ(command(BRDCMD_ADSETSETTINGS, &s), 0);
  EXPECT_EQ(writes_to(13), (std::vector<uint32_t>{0x0A, 0x3A}));
}

TEST_F(SbcCalibration, QuillaExtendedDepthRuleHoldsWithoutFifo) {
  start(BRD_QUILLA);
  uint16_t buffer[104] = {};
  BRDINTXFER x{};
  x.NumConversions = 104;
  x.ConversionRate = 1000;
  x.SampleBuffer = buffer;
  x.FifoDepth = 52;
  expect_error(command(BRDCMD_ADSAMPLEINT, &x), 5,
               "INVALID FIFO THRESHOLD SPECIFIED; EXTENDED FIFO THRESHOLD MUST BE 48-2048 AND A "
               "MULTIPLE OF 8 or 0-47 FOR NON-EXTENDED MODE");
}

TEST_F(SbcCalibration, QuillaDaAutoCalOfEveryModeStoresTheirBlocksAndTheBootValues) {
  start(BRD_QUILLA);
  // Each mode's outputs read their targets at both end codes (the range and polarity
  // from page-2 offset 14).
  sample_ = [this] {
    static const double low[8] = {40, 80, 0, 0, 40, 80, 160, 0};
    static const double high[8] = {16220, 32440, 0, 0, 8152, 16304, 32608, 0};
    const int mode = (page2_14_ & 8 ? 4 : 0) + (page2_14_ & 3);
    const double low_code = mode < 4 ? 10 : 2058, high_code = mode < 4 ? 4055 : 4086;
    return static_cast<int>(std::lround(
        low[mode] + (da_code() - low_code) * (high[mode] - low[mode]) / (high_code - low_code)));
  };
  BRDAUTOCAL cal{};
  cal.DaMode = 255;
  cal.DaBootMode = 5;
  ASSERT_EQ(command(BRDCMD_DAAUTOCAL, &cal), 0) << brd::last_error_text();
  auto expected = range(128, 135);
  for (uint8_t a : range(144, 155))
    expected.push_back(a);
  for (uint8_t a : range(4, 7))
    expected.push_back(a);
  EXPECT_EQ(eeprom_addresses(), expected);
  const std::vector<Access> &writes = eeprom_writes_;
  ASSERT_EQ(writes.size(), expected.size());
  for (int j = 0; j < 4; ++j) // mode 5's values (148-151) become the power-up values
    EXPECT_EQ(writes[writes.size() - 4 + j].value, writes[12 + j].value);
  for (int k = 0; k < 5; ++k) // each mode met its targets in its first round
    EXPECT_EQ(cal.DaRounds[k], 0) << k;

  for (uint8_t bad : {2, 3, 7, 8}) {
    cal.DaMode = bad;
    expect_error(command(BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DA MODE SPECIFIED");
  }
  cal.DaMode = 1;
  cal.DaBootMode = 3;
  expect_error(command(BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DA BOOT MODE SPECIFIED");
}

// Mode 6: code 2048 for the offset, code 4086 against 32608 for the gain.
TEST_F(SbcCalibration, QuillaDaVerifyMeasuresTheModesCodes) {
  start(BRD_QUILLA);
  sample_ = [this] { return da_code() * 8; };
  BRDDACALPARAMS v{};
  v.DaMode = 6;
  ASSERT_EQ(command(BRDCMD_DACALVERIFY, &v), 0);
  EXPECT_FLOAT_EQ(v.OffsetError, 2048 * 8);
  EXPECT_FLOAT_EQ(v.GainError, 4086 * 8 - 32608);
  v.DaMode = 2;
  expect_error(command(BRDCMD_DACALVERIFY, &v), 5, "INVALID DA MODE SPECIFIED");
}

} // namespace
