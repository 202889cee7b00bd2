// analog_frontend_test.cpp - the shared analog front end and its wiring into the FIFO
// board: errors of a board's own fixed by its seed, trims that move them (monotonic, fine
// steps well under a code), settling on the simulated clock, D/A ends, true references
// in the EEPROM, the machine-file keys and an EEPROM kept in a file.
#include "sim/devices/analog_frontend.h"
#include "sim/devices/fifo_board.h"
#include "sim/devices/fifo_board_config.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

using sim::FifoBoard;
using sim::FifoMember;
using sim::Width;
using sim::analog::FrontEnd;

constexpr uint64_t kLate = 1000000000; // long after every trim has settled

FrontEnd fifo_front_end(std::optional<uint64_t> seed, double noise = 0) {
  return FrontEnd(FifoBoard::front_end_design(noise), seed);
}

TEST(AnalogFrontEnd, WithoutASeedTheBoardIsIdeal) {
  FrontEnd fe = fifo_front_end(std::nullopt);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(fe.ad_code(r, 1234.5, kLate), 1234.5);
    EXPECT_EQ(fe.offset_error(r), 0);
  }
  fe.set_trim(0, 255, 0);
  EXPECT_EQ(fe.ad_code(3, -100, kLate), -100);
  EXPECT_EQ(fe.reference(0), 4.5);
  EXPECT_EQ(fe.da_volts(-10, 10, 0.75, kLate), 5.0);
}

TEST(AnalogFrontEnd, ASeedGivesEveryRangeErrorsOfItsOwnThatRepeat) {
  FrontEnd a = fifo_front_end(7), b = fifo_front_end(7), c = fifo_front_end(8);
  int differ = 0;
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(a.offset_error(r), b.offset_error(r));
    EXPECT_EQ(a.gain_error(r), b.gain_error(r));
    // A few codes of offset, a few tenths of a percent of gain.
    EXPECT_GE(std::fabs(a.offset_error(r)), 0.4 * 6.0);
    EXPECT_LE(std::fabs(a.offset_error(r)), 6.0);
    EXPECT_GE(std::fabs(a.gain_error(r)), 0.4 * 0.005);
    EXPECT_LE(std::fabs(a.gain_error(r)), 0.005);
    differ += a.offset_error(r) != c.offset_error(r);
    // At the unchanged mid-scale trims a reading is the ideal one moved by both errors.
    EXPECT_NEAR(a.ad_code(r, 20000, kLate), 20000 * (1 + a.gain_error(r)) + a.offset_error(r),
                1e-9);
  }
  EXPECT_EQ(differ, 16);
  EXPECT_NE(a.offset_error(0), a.offset_error(1));
}

// Each A/D trim moves its target one way over 0..255; the fine trims by well under a
// code per step at a reading near full scale.
TEST(AnalogFrontEnd, TrimsMoveTheirTargetsMonotonicallyAndFinelyEnough) {
  struct Case {
    int trim;
    int sense;
    double most_per_step; // codes at a reading of 29000
  };
  static const Case cases[] = {{0, 1, 0.5}, {1, 1, 0.03}, {2, -1, 5.0}, {3, -1, 0.1}};
  for (const Case &k : cases) {
    FrontEnd fe = fifo_front_end(3);
    double last = 0, largest = 0, swing_low = 0;
    for (int v = 0; v < 256; ++v) {
      fe.set_trim(k.trim, static_cast<uint8_t>(v), 0);
      double code = fe.ad_code(9, 29000, kLate);
      if (v == 0) swing_low = code;
      if (v > 0) {
        EXPECT_GT((code - last) * k.sense, 0) << "trim " << k.trim << " value " << v;
        largest = std::max(largest, std::fabs(code - last));
      }
      last = code;
    }
    EXPECT_LT(largest, k.most_per_step) << "trim " << k.trim;
    EXPECT_GT(std::fabs(last - swing_low), 3.0) << "trim " << k.trim; // covers the errors
  }
}

TEST(AnalogFrontEnd, ATrimSettlesOnTheSimulatedClock) {
  FrontEnd fe = fifo_front_end(5);
  double before = fe.ad_code(0, 0, kLate);
  fe.set_trim(0, 255, kLate);
  double after = fe.ad_code(0, 0, 2 * kLate);
  EXPECT_FALSE(fe.settled(kLate + FrontEnd::kTrimSettleNs));
  double midway = fe.ad_code(0, 0, kLate + FrontEnd::kTrimSettleNs);
  EXPECT_NEAR(midway, after + (before - after) * std::exp(-1.0), 1e-6);
  EXPECT_TRUE(fe.settled(kLate + 20 * FrontEnd::kTrimSettleNs));
}

TEST(AnalogFrontEnd, DaTrimsMoveTheEndsTheirWay) {
  FrontEnd fe = fifo_front_end(11);
  double high = fe.da_volts(-10, 10, 1.0, kLate), low = fe.da_volts(-10, 10, 0.0, kLate);
  EXPECT_NEAR(high, 10 + fe.da_high_error(), 1e-12);
  EXPECT_NEAR(low, -10 + fe.da_low_error(), 1e-12);
  static const std::pair<int, int> raise[] = {{5, -1}, {6, 1}, {7, 1}};
  for (auto [trim, sense] : raise) {
    FrontEnd t = fifo_front_end(11);
    t.set_trim(trim, 200, 0);
    double end = trim < 6 ? t.da_volts(-10, 10, 1.0, kLate) : t.da_volts(-10, 10, 0.0, kLate);
    EXPECT_GT((end - (trim < 6 ? high : low)) * sense, 0) << "trim " << trim;
  }
  FrontEnd span = fifo_front_end(11); // the jumpers set the span: trim DAC 4 moves nothing
  span.set_trim(4, 0, 0);
  EXPECT_EQ(span.da_volts(-10, 10, 1.0, kLate), high);
}

TEST(AnalogFrontEnd, NoiseHasTheRmsAsked) {
  FrontEnd fe = fifo_front_end(std::nullopt, 0.01);
  double sum = 0, squares = 0;
  for (uint64_t t = 0; t < 4000; ++t) {
    double v = fe.input(1.0, 3, t * 4000) - 1.0;
    sum += v;
    squares += v * v;
  }
  EXPECT_NEAR(sum / 4000, 0.0, 0.001);
  EXPECT_NEAR(std::sqrt(squares / 4000), 0.01, 0.001);
}

// The board converts through its front end and its EEPROM holds the true references.
TEST(AnalogFrontEnd, FifoBoardReadsItsErrorsAndStoresItsTrueReferences) {
  sim::Machine m;
  sim::FifoBoardConfig config{FifoMember::Korman, 48};
  config.seed = 21;
  auto &board = m.add_device<FifoBoard>(0x300, FifoBoard::kLength, m.clock(), config);
  const FrontEnd &fe = board.front_end();
  for (int i = 0; i < 7; ++i) {
    uint32_t bits =
        board.eeprom(32 + 3 * i) << 16 | board.eeprom(33 + 3 * i) << 8 | board.eeprom(34 + 3 * i);
    EXPECT_NEAR(sim::analog::decode_reference(bits), fe.reference(i), 0.5e-5);
    if (i < 5) {
      EXPECT_NE(fe.reference(i), FifoBoard::front_end_design(0).references[i]);
    }
  }
  board.set_input(4, sim::Signal::constant(2.5));
  auto w = [&](uint32_t o, uint8_t v) { board.write(o, Width::W8, v); };
  w(11, 0x09); // setting 9: -5..5 V
  w(2, 4);
  w(3, 4);
  w(0, 0);
  m.clock().advance_ns(100000);
  auto word = static_cast<int16_t>(board.read(0, Width::W16));
  double expected = 16384 * (1 + fe.gain_error(9)) + fe.offset_error(9);
  EXPECT_EQ(word, static_cast<int16_t>(std::floor(expected + 0.5)));
  EXPECT_GT(std::abs(word - 16384), 30); // measurably off
}

TEST(AnalogFrontEnd, MachineKeysSeedNoiseAndEeprom) {
  sim::FifoBoardSetup setup{{FifoMember::Kormani, std::nullopt}, {}, {}};
  std::string error;
  for (auto [key, value] : {std::pair{"seed", "42"}, {"noise", "0.002"}, {"eeprom", "/tmp/x"}})
    ASSERT_TRUE(sim::parse_fifo_key(setup, key, value, error)) << key << error;
  EXPECT_EQ(setup.config.seed, 42u);
  EXPECT_EQ(setup.config.noise_rms, 0.002);
  EXPECT_EQ(setup.config.eeprom_path, "/tmp/x");
  static const std::pair<const char *, const char *> bad[] = {
      {"seed", "x"}, {"seed", "-1"}, {"noise", "-0.1"}, {"noise", "nan"}, {"eeprom", ""}};
  for (auto [key, value] : bad)
    EXPECT_FALSE(sim::parse_fifo_key(setup, key, value, error)) << key << "=" << value;
}

TEST(AnalogFrontEnd, EepromFileKeepsWritesAcrossBoards) {
  auto path =
      std::filesystem::temp_directory_path() / ("brd_fe_eeprom_" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  sim::FifoBoardConfig config{FifoMember::Kormani, 96};
  config.seed = 9;
  config.eeprom_path = path.string();
  {
    sim::Machine m;
    auto &board = m.add_device<FifoBoard>(0x300, FifoBoard::kLength, m.clock(), config);
    board.set_eeprom(2, 99);
    board.set_eeprom(100, 17);
  }
  sim::Machine m;
  auto &board = m.add_device<FifoBoard>(0x300, FifoBoard::kLength, m.clock(), config);
  EXPECT_EQ(board.eeprom_error(), "");
  EXPECT_EQ(board.eeprom(100), 17);
  EXPECT_EQ(board.trim_dac(2), 99); // power-up trims from the kept EEPROM
  std::filesystem::remove(path);
}

} // namespace
