// fifo_cal_test.cpp - the FIFO family's calibration against the board model with analog
// errors of its own: reference voltages stored and read back, the mode checks, which
// codes a calibration writes and copies, what the library refuses to run, the
// failures on the way (busy trim DACs, a dead reference) and the progress reports.
#include "boards_fixture.h"
#include "core/api_records.h"
#include "core/progress.h"
#include "sim/devices/fifo_board.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using brdtest::BoardTest;
using brdtest::expect_error;
using sim::FifoBoard;
using sim::FifoMember;

constexpr const char *kNotSupported = "OPERATION NOT SUPPORTED BY SOFTWARE";

class FifoCal : public BoardTest {
protected:
  void TearDown() override {
    brd::set_progress_function(nullptr, nullptr);
    BoardTest::TearDown();
  }
  uint16_t start(uint8_t type, FifoMember member, std::optional<uint8_t> revision = {},
                 bool da_span_trimmed = false) {
    sim::FifoBoardConfig config{member, revision};
    config.seed = 12;
    config.da_span_trimmed = da_span_trimmed;
    model_ = &machine().add_device<FifoBoard>(0x300, FifoBoard::kLength, machine().clock(), config);
    BRDINITPARAMS params = block(0x300, 5);
    EXPECT_EQ(init(type, params), 0) << brd::last_error_text();
    return params.Handle;
  }
  bool mux_on() { return model_->read(0, sim::Width::W8) & 0x10; }

  FifoBoard *model_ = nullptr;
};

// Entry bytes worked out by hand: sign, six integer bits, the fraction in 0.00001 units.
TEST_F(FifoCal, ReferenceVoltagesAreStoredRoundedAndReadBack) {
  struct Case {
    double volts;
    uint8_t bytes[3];
  };
  static const Case cases[] = {
      {9.87654, {0x13, 0x56, 0x66}},   // 9 << 17 | 87654
      {9.5, {0x12, 0xC3, 0x50}},       // 9 << 17 | 50000
      {0.29, {0x00, 0x71, 0x48}},      // 29000, not the 28999 that m x 100000 truncates to
      {-2.25, {0x84, 0x61, 0xA8}},     // sign, 2 << 17 | 25000
      {63.999994, {0x7F, 0x86, 0x9F}}, // 63 << 17 | 99999
      {0.0, {0x00, 0x00, 0x00}},       {1.000004, {0x02, 0x00, 0x00}}, // rounds to 1.00000
  };
  for (auto [type, member, first] : {std::tuple{BRD_KORMANE, FifoMember::Kormane, 32},
                                     std::tuple{BRD_ARGOLA, FifoMember::Argola, 8}}) {
    uint16_t h = start(type, member);
    for (const Case &c : cases) {
      double set[7] = {1, 1, 1, c.volts, 1, 1, 1};
      ASSERT_EQ(command(h, BRDCMD_SETREFERENCEVOLTAGES, set), 0) << c.volts;
      for (int b = 0; b < 3; ++b)
        EXPECT_EQ(model_->eeprom(first + 9 + b), c.bytes[b]) << c.volts << " byte " << b;
      double got[7] = {};
      ASSERT_EQ(command(h, BRDCMD_GETREFERENCEVOLTAGES, got), 0);
      EXPECT_NEAR(got[3], c.volts, 0.5e-5) << c.volts;
      EXPECT_EQ(got[3], std::round(c.volts * 1e5) / 1e5) << c.volts;
    }
    free_all();
  }
}

// A magnitude that rounds to 64 or more does not fit the six integer bits; nothing of
// the seven is stored then.
TEST_F(FifoCal, ReferenceVoltagesThatDoNotFitAreRefusedWhole) {
  uint16_t h = start(BRD_KORMANI, FifoMember::Kormani);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int index;
    double volts;
  };
  static const Case cases[] = {{0, 64.0}, {6, -64.0}, {2, 63.999996}, {4, nan}, {5, inf}, {1, 1e9}};
  std::vector<uint8_t> before;
  for (int a = 32; a < 53; ++a)
    before.push_back(model_->eeprom(a));
  for (const Case &c : cases) {
    double set[7] = {1, 2, 3, 4, 5, 6, 7};
    set[c.index] = c.volts;
    std::string text = "INVALID REFERENCE VOLTAGE " + std::to_string(c.index) +
                       " SPECIFIED (MAGNITUDE MUST BE BELOW 64 V)";
    expect_error(command(h, BRDCMD_SETREFERENCEVOLTAGES, set), 5, text.c_str());
    for (int a = 32; a < 53; ++a)
      EXPECT_EQ(model_->eeprom(a), before[a - 32]) << a;
  }
}

TEST_F(FifoCal, ModesOutsideTheTableAreRefused) {
  uint16_t h = start(BRD_KORMANE, FifoMember::Kormane);
  for (uint8_t mode : {4, 5, 7, 16, 100, 254}) {
    BRDAUTOCAL cal{};
    cal.AdMode = mode;
    expect_error(command(h, BRDCMD_ADAUTOCAL, &cal), 5, "INVALID MODE SPECIFIED");
  }
  for (uint8_t mode : {4, 7, 16, 20, 255}) {
    BRDADCALPARAMS v{};
    v.AdMode = mode;
    expect_error(command(h, BRDCMD_ADCALVERIFY, &v), 5, "INVALID AD MODE SPECIFIED");
  }
  for (double range : {10.5, 10.0001, std::numeric_limits<double>::quiet_NaN()}) {
    BRDAUTOCAL cal{};
    cal.DaRange = range;
    expect_error(command(h, BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DARANGE SPECIFIED");
  }
  EXPECT_FALSE(mux_on());
  BRDAUTOCAL cal{};
  cal.DaRange = 10.0; // the limit itself is a range
  EXPECT_EQ(command(h, BRDCMD_DAAUTOCAL, &cal), 0) << brd::last_error_text();
  BRDDACALPARAMS v{};
  v.DaRange = 0;
  EXPECT_EQ(command(h, BRDCMD_DACALVERIFY, &v), 0);
  EXPECT_EQ(v.DaRangeMeasured, 1u); // 0 asks for the range to be measured
  EXPECT_FALSE(mux_on());
}

// One mode: its block is written; the power-up values 0-3 take it only when it is the
// boot mode.
TEST_F(FifoCal, OneModeWritesItsBlockAndCopiesOnlyTheBootMode) {
  uint16_t h = start(BRD_KORMANE, FifoMember::Kormane);
  struct Case {
    uint8_t boot;
    bool copies;
  };
  for (Case c : {Case{8, false}, Case{9, true}, Case{5, false}}) {
    for (int a = 0; a < 4; ++a)
      model_->set_eeprom(a, static_cast<uint8_t>(11 * (a + 1)));
    for (int a = 100; a < 104; ++a)
      model_->set_eeprom(a, 128);
    for (int a = 96; a < 100; ++a)
      model_->set_eeprom(a, 7); // code 8's block, not calibrated here
    BRDAUTOCAL cal{};
    cal.AdMode = 9;
    cal.BootMode = c.boot;
    ASSERT_EQ(command(h, BRDCMD_ADAUTOCAL, &cal), 0) << brd::last_error_text();
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
      moved = moved || model_->eeprom(100 + i) != 128;
      EXPECT_EQ(model_->eeprom(96 + i), 7);
      EXPECT_EQ(model_->eeprom(i), c.copies ? model_->eeprom(100 + i) : 11 * (i + 1))
          << "boot " << int(c.boot) << " byte " << i;
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(mux_on());
    EXPECT_EQ(model_->page(), FifoBoard::kPageDio);
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(cal.References[i], model_->reference(i), 0.5e-5);
  }
}

TEST_F(FifoCal, OlderKormanAndSixteenBitKormaniDaAreNotRun) {
  struct Case {
    uint8_t type;
    FifoMember member;
    uint8_t revision;
    bool ad; // the A/D procedures are not run either
  };
  static const Case cases[] = {{BRD_KORMAN, FifoMember::Korman, 47, true},
                               {BRD_KORMANI, FifoMember::Kormani, 96, false}};
  for (const Case &c : cases) {
    uint16_t h = start(c.type, c.member, c.revision);
    BRDAUTOCAL cal{};
    cal.AdMode = 9;
    BRDADCALPARAMS v{};
    v.AdMode = 9;
    BRDDACALPARAMS dv{};
    if (c.ad) {
      expect_error(command(h, BRDCMD_ADAUTOCAL, &cal), 4, kNotSupported);
      expect_error(command(h, BRDCMD_ADCALVERIFY, &v), 4, kNotSupported);
    }
    cal = {};
    expect_error(command(h, BRDCMD_DAAUTOCAL, &cal), 4, kNotSupported);
    expect_error(command(h, BRDCMD_DACALVERIFY, &dv), 4, kNotSupported);
    EXPECT_FALSE(mux_on());
    free_all();
  }
}

// The trim DAC write leaves page 3; the digital commands select page 1 themselves.
TEST_F(FifoCal, TrimDacWriteLeavesPage3AndDigitalIoSelectsPage1) {
  uint16_t h = start(BRD_KORMANI, FifoMember::Kormani);
  BRDADDRDATA r{5, 0x6B};
  ASSERT_EQ(command(h, BRDCMD_SETTRIMDAC, &r), 0);
  EXPECT_EQ(model_->trim_dac(5), 0x6B);
  EXPECT_EQ(model_->page(), FifoBoard::kPageEeprom);
  model_->set_digital_input(0, 0xC3);
  BRDDIOPARAMS dio{};
  dio.Port = 0;
  ASSERT_EQ(command(h, BRDCMD_DIOINPUTBYTE, &dio), 0);
  EXPECT_EQ(dio.Value, 0xC3);
  EXPECT_EQ(model_->page(), FifoBoard::kPageDio);
}

TEST_F(FifoCal, ATrimDacThatStaysBusyEndsTheCalibrationAsASoftwareFailure) {
  uint16_t h = start(BRD_RUFEL, FifoMember::Rufel);
  model_->stick(FifoBoard::Busy::TrimDac);
  BRDAUTOCAL cal{};
  cal.AdMode = 8;
  expect_error(command(h, BRDCMD_ADAUTOCAL, &cal), 2, "OPERATION TIMED OUT");
  EXPECT_FALSE(mux_on());
  for (int a = 96; a < 100; ++a)
    EXPECT_EQ(model_->eeprom(a), 128); // nothing stored
}

// An erased reference (0xFF bytes decode to -64.31071 V) lies outside every span: there
// is no target to trim toward, and nothing is trimmed or stored.
TEST_F(FifoCal, ADeadReferenceIsRefusedBeforeAnythingIsTrimmed) {
  uint16_t h = start(BRD_KORMAN, FifoMember::Korman, 48);
  for (int a = 32; a < 35; ++a)
    model_->set_eeprom(a, 0xFF);
  model_->keep_log(true);
  for (uint8_t mode : {uint8_t{255}, uint8_t{9}}) {
    BRDAUTOCAL cal{};
    cal.AdMode = mode;
    expect_error(command(h, BRDCMD_ADAUTOCAL, &cal), 5,
                 mode == 255 ? "REFERENCE VOLTAGES DO NOT FIT AD MODE 0"
                             : "REFERENCE VOLTAGES DO NOT FIT AD MODE 9");
    EXPECT_DOUBLE_EQ(cal.References[0], -64.31071);
  }
  for (const FifoBoard::Access &a : model_->log())
    EXPECT_FALSE(a.write && a.page == FifoBoard::kPageEeprom && a.offset == 14 && (a.value & 0x18))
        << "a trim DAC write or the multiplexer";
  BRDADCALPARAMS v{};
  v.AdMode = 13; // its gain reference is reference 0
  expect_error(command(h, BRDCMD_ADCALVERIFY, &v), 5, "REFERENCE VOLTAGES DO NOT FIT AD MODE 13");
}

// Without span jumpers trim DAC 4 sets the D/A span: the calibration sees it move the
// output, takes the caller's range and searches trim DAC 4 too; without a range it
// refuses, and the stored D/A values stay as they were.
TEST_F(FifoCal, DaSpanSetByTrimDac4TakesTheCallersRange) {
  uint16_t h = start(BRD_KORMANE, FifoMember::Kormane, std::nullopt, true);
  BRDAUTOCAL ad{};
  ad.AdMode = 8; // the D/A is measured on this setting
  ASSERT_EQ(command(h, BRDCMD_ADAUTOCAL, &ad), 0);
  for (int d = 4; d < 8; ++d)
    model_->set_eeprom(d, static_cast<uint8_t>(100 + d));
  BRDAUTOCAL cal{};
  cal.DaRange = 0;
  expect_error(command(h, BRDCMD_DAAUTOCAL, &cal), 5, "INVALID DARANGE SPECIFIED");
  EXPECT_EQ(cal.DaRangeMeasured, 0u);
  for (int d = 4; d < 8; ++d) {
    EXPECT_EQ(model_->eeprom(d), 100 + d);
    EXPECT_EQ(model_->trim_dac(d), 100 + d);
  }
  EXPECT_FALSE(mux_on());

  cal.DaRange = 10.0;
  ASSERT_EQ(command(h, BRDCMD_DAAUTOCAL, &cal), 0) << brd::last_error_text();
  EXPECT_EQ(cal.DaRangeMeasured, 0u);
  EXPECT_NE(model_->eeprom(4), 128);
  BRDDACALPARAMS v{};
  v.DaRange = 10.0;
  ASSERT_EQ(command(h, BRDCMD_DACALVERIFY, &v), 0);
  EXPECT_EQ(v.DaRangeMeasured, 0u);
  EXPECT_LE(std::fabs(v.GainError), 0.1);
  EXPECT_LE(std::fabs(v.OffsetError), 0.1);
  constexpr double kCode = 20.0 / 4096; // +-10 V in 12 bits
  for (uint32_t code : {5u, 4091u}) {
    brd::DaConvertRecord r{0, code};
    ASSERT_EQ(command(h, BRDCMD_DACONVERT, &r), 0);
    EXPECT_NEAR(model_->da_volts(0), -10 + code * kCode, kCode) << code;
  }
}

TEST_F(FifoCal, DaConverterThatStaysBusyLeavesTheStoredValues) {
  uint16_t h = start(BRD_ARGOLA, FifoMember::Argola);
  for (int d = 4; d < 8; ++d)
    model_->set_eeprom(d, static_cast<uint8_t>(90 + d));
  model_->stick(FifoBoard::Busy::DacBusy);
  BRDAUTOCAL cal{};
  expect_error(command(h, BRDCMD_DAAUTOCAL, &cal), 20, "DACBUSY BIT TIMED OUT");
  for (int d = 4; d < 8; ++d)
    EXPECT_EQ(model_->eeprom(d), 90 + d);
  EXPECT_FALSE(mux_on());
  BRDDACALPARAMS v{};
  EXPECT_EQ(command(h, BRDCMD_DACALVERIFY, &v), 0); // its failures are only recorded
  EXPECT_EQ(brd::last_error_code(), 20);
  EXPECT_FALSE(mux_on());
}

struct Report {
  int operation, step, steps;
  bool operator==(const Report &) const = default;
};
void record_report(int operation, int step, int steps, void *context) {
  static_cast<std::vector<Report> *>(context)->push_back({operation, step, steps});
}

TEST_F(FifoCal, EachCalibrationReportsItsSteps) {
  uint16_t h = start(BRD_KORMANE, FifoMember::Kormane);
  std::vector<Report> reports;
  brd::set_progress_function(record_report, &reports);
  BRDAUTOCAL cal{};
  cal.AdMode = 10;
  ASSERT_EQ(command(h, BRDCMD_ADAUTOCAL, &cal), 0);
  BRDADCALPARAMS v{};
  v.AdMode = 10;
  ASSERT_EQ(command(h, BRDCMD_ADCALVERIFY, &v), 0);
  BRDAUTOCAL da{};
  ASSERT_EQ(command(h, BRDCMD_DAAUTOCAL, &da), 0);
  BRDDACALPARAMS dv{};
  ASSERT_EQ(command(h, BRDCMD_DACALVERIFY, &dv), 0);
  const std::vector<Report> expected = {
      {1, 0, 1}, {1, 1, 1},                                  // one mode
      {2, 0, 2}, {2, 1, 2}, {2, 2, 2},                       // offset, gain
      {3, 0, 4}, {3, 1, 4}, {3, 2, 4}, {3, 3, 4}, {3, 4, 4}, // four end searches
      {4, 0, 2}, {4, 1, 2}, {4, 2, 2},                       // gain, offset
  };
  EXPECT_EQ(reports, expected);
}

} // namespace
