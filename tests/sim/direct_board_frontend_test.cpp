// direct_board_frontend_test.cpp - the analog front end of the TAVOR and PELLAR model at
// its ports: the references the factory stored in the EEPROM, power-up trims from it,
// the A/D's own errors and the trims that move them, the D/A groups' ends, and a start
// while the clock paces the converter.
#include "sim/devices/direct_board.h"
#include "sim/devices/direct_board_analog.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sim::DirectBoard;
using sim::Signal;

class DirectFrontEndModel : public ::testing::Test {
protected:
  DirectBoard &add(sim::DirectModel model, std::optional<uint64_t> seed) {
    sim::DirectBoardConfig c;
    c.model = model;
    c.seed = seed;
    board_ = &machine_.add_device<DirectBoard>(kBase, DirectBoard::kLength, machine_.clock(), c);
    board_->analog().set_input(0, Signal::constant(3.3));
    return *board_;
  }
  uint8_t in(uint8_t page, uint32_t reg) {
    machine_.io().out8(kBase + 15, page);
    return machine_.io().in8(kBase + reg);
  }
  void out(uint8_t page, uint32_t reg, uint8_t value) {
    machine_.io().out8(kBase + 15, page);
    machine_.io().out8(kBase + reg, value);
  }
  /// One software-started conversion of the selected channel.
  int16_t convert() {
    out(0, 0, 0x80);
    while (in(0, 3) & 0x80) {
    }
    uint8_t low = in(0, 0);
    return static_cast<int16_t>(low | in(0, 1) << 8);
  }
  void trim(int index, uint8_t value) {
    out(5, 0, static_cast<uint8_t>(index));
    out(5, 4, value);
    out(5, 6, 0x08);
    machine_.clock().advance_ns(1000000);
  }
  /// The reference entry i as the EEPROM holds it, decoded by hand.
  double entry(int i) {
    int a = 32 + 3 * i;
    uint32_t bits = board_->eeprom(a) << 16 | board_->eeprom(a + 1) << 8 | board_->eeprom(a + 2);
    double v = ((bits >> 17) & 63) + (bits & 0x1FFFF) / 100000.0;
    return bits & 0x800000 ? -v : v;
  }

  static constexpr uint32_t kBase = 0x300;
  sim::Machine machine_;
  DirectBoard *board_ = nullptr;
};

TEST_F(DirectFrontEndModel, TheFactoryStoredTheReferencesAndMidScalePowerUpTrims) {
  add(sim::DirectModel::Pellar, 7);
  static const double kNominal[16] = {0, 1.2, 2.4, 4.8, 9.6, 0.6, 0, 0,
                                      0, -1.2, -2.4, -4.8, -9.6, -0.6, 0, 0};
  for (int i = 0; i < 16; ++i) {
    if (i == 6 || i == 7 || i == 14 || i == 15) {
      EXPECT_EQ(board_->eeprom(32 + 3 * i), 0xFF) << i; // not stored
      continue;
    }
    EXPECT_NEAR(entry(i), kNominal[i], std::fabs(kNominal[i]) * 0.002 + 1e-9) << i;
  }
  EXPECT_EQ(entry(0), 0.0);
  for (int t = 0; t < 12; ++t)
    EXPECT_EQ(board_->eeprom(t), 128) << t;
  // The multiplexer carries them: channel 4, and inverted.
  out(0, 4, 0); // +-10 V
  out(5, 7, 0x02);
  out(0, 2, 0x44);
  EXPECT_NEAR(convert(), entry(4) / 10 * 32768, 300);
  out(5, 7, 0x03);
  EXPECT_NEAR(convert(), entry(12) / 10 * 32768, 300);
}

TEST_F(DirectFrontEndModel, PowerUpTrimsComeFromTheEeprom) {
  add(sim::DirectModel::Tavor, 7);
  for (int t = 0; t < 12; ++t)
    board_->set_eeprom(t, static_cast<uint8_t>(100 + t));
  board_->reset();
  for (int t = 0; t < 12; ++t)
    EXPECT_EQ(board_->trim_dac(t), 100 + t) << t;
}

TEST_F(DirectFrontEndModel, OwnErrorsAndTheTrimsThatMoveThem) {
  add(sim::DirectModel::Tavor, 7);
  out(0, 4, 0); // +-10 V, channel 0: 3.3 V is ideally 10813
  out(0, 2, 0x00);
  int16_t mid = convert();
  EXPECT_GT(std::abs(mid - 10813), 2); // a board of its own
  trim(0, 255); // offset coarse up: the reading rises
  int16_t raised = convert();
  EXPECT_GT(raised, mid + 8);
  trim(0, 128);
  trim(2, 255); // full scale coarse up: the reading falls
  EXPECT_LT(convert(), mid - 40);
  // A unipolar range's zero never lies below its lowest code.
  trim(2, 128);
  out(0, 4, 4); // 0-10 V
  out(5, 7, 0x02);
  out(0, 2, 0x00); // the zero reference
  EXPECT_GT(convert(), -32768);
}

TEST_F(DirectFrontEndModel, WithoutASeedTheBoardIsIdealAndTrimsDoNothing) {
  add(sim::DirectModel::Tavor, std::nullopt);
  out(0, 4, 0);
  out(0, 2, 0x00);
  EXPECT_EQ(convert(), 10813);
  trim(0, 0);
  trim(2, 255);
  EXPECT_EQ(convert(), 10813);
}

TEST_F(DirectFrontEndModel, DaTrimsLowerTheirEndOfTheirGroupOnly) {
  add(sim::DirectModel::Pellar, 7);
  // +-10 V on both groups (range 0, bipolar), outputs 1 and 5 at code 0x051F.
  out(1, 5, 0);
  auto word = [&](uint16_t data, uint8_t command) {
    out(1, 0, data & 0xFF);
    out(1, 1, data >> 8);
    out(1, 4, command);
    while (in(1, 7) & 0x80) {
    }
  };
  word(0x2000, 2);
  word(0x2000, 3);
  word(0x051F, 0xC8 + 1);
  word(0x051F, 0xCC + 5);
  machine_.sync();
  double a = board_->analog().da_output(1), b = board_->analog().da_output(5);
  EXPECT_NEAR(a, -9.6, 0.03);
  trim(6, 255); // group A offset coarse up: group A's low end falls
  machine_.sync();
  EXPECT_LT(board_->analog().da_output(1), a - 0.005);
  EXPECT_DOUBLE_EQ(board_->analog().da_output(5), b);
}

TEST_F(DirectFrontEndModel, AStartWhileTheClockRunsReadsAWordConvertedAfterIt) {
  add(sim::DirectModel::Tavor, std::nullopt);
  out(0, 4, 0);
  out(0, 2, 0x00);
  out(0, 5, 0x04); // internal clock running: the converter never rests
  machine_.clock().advance_ns(1000000);
  board_->analog().set_input(0, Signal::constant(-5.0));
  EXPECT_EQ(convert(), -16384);
  board_->analog().set_input(0, Signal::constant(2.5));
  EXPECT_EQ(convert(), 8192);
}

} // namespace
