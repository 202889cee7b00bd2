// sbc_board_calibration_test.cpp - the single-board computer model's calibration side
// on page 1: EEPROM reads and writes with their key and busy bit, trim DAC writes with
// theirs, the calibration multiplexer, MIRADAII's enhanced features, and an EEPROM kept
// in a file.
#include "sbc_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace sbctest;

class SbcCalibration : public SbcTest {
protected:
  /// Polls page-1 offset 14 until `bit` reads 0; the virtual time it took.
  uint64_t wait_clear(uint8_t bit) {
    uint64_t start = now();
    for (int polls = 0; polls < 100000 && (r(14) & bit); ++polls)
      later(10 * kUs);
    EXPECT_EQ(r(14) & bit, 0);
    return now() - start;
  }
  void eeprom_write(uint8_t address, uint8_t value) {
    page(1);
    w(15, 0x5A);
    w(12, value);
    w(13, address);
    uint8_t s = r(14);
    w(14, static_cast<uint8_t>((s & 0x10) + 0x80));
  }
  uint8_t eeprom_read(uint8_t address) {
    page(1);
    w(15, 0x5A);
    w(13, address);
    uint8_t s = r(14);
    w(14, static_cast<uint8_t>((s & 0x10) + 0xC0));
    wait_clear(0x20);
    return r(12);
  }
};

TEST_F(SbcCalibration, EepromWriteIsBusyForItsCycleThenHoldsTheByte) {
  eeprom_write(200, 0x3C);
  EXPECT_EQ(r(14) & 0x20, 0x20);
  EXPECT_EQ(wait_clear(0x20), SbcBoard::kEepromWriteNs);
  EXPECT_EQ(board->eeprom(200), 0x3C);
  EXPECT_EQ(eeprom_read(200), 0x3C);
  EXPECT_EQ(board->access_key(), 0x5A);
}

TEST_F(SbcCalibration, FactoryReferencesReadAsTheirThreeByteEntries) {
  // 1.125 V at 35: integer 1 in bits 22-17, 12500 in bits 16-0: 0x0230D4.
  EXPECT_EQ(eeprom_read(35), 0x02);
  EXPECT_EQ(eeprom_read(36), 0x30);
  EXPECT_EQ(eeprom_read(37), 0xD4);
  EXPECT_EQ(eeprom_read(32), 0x00); // 0 V
  EXPECT_EQ(eeprom_read(0), 128);   // power-up trims at mid-scale
  EXPECT_EQ(eeprom_read(64), 128);  // and those of each calibration mode
}

TEST_F(SbcCalibration, EepromCommandWithoutTheKeyIsRefused) {
  page(1);
  w(12, 0x77);
  w(13, 9);
  w(14, 0x80);
  EXPECT_EQ(r(14) & 0x20, 0);
  EXPECT_NE(board->eeprom(9), 0x77);
  ASSERT_EQ(board->faults().size(), 1u);
  EXPECT_EQ(board->faults()[0].fault, SbcBoard::Fault::Locked);
  w(15, 0x01); // any key opens one command
  w(14, 0x80);
  EXPECT_EQ(board->eeprom(9), 0x77);
  w(14, 0x80);
  EXPECT_EQ(board->faults().size(), 2u);
}

TEST_F(SbcCalibration, TrimDacWriteIsBusyAndKeepsTheMultiplexerBit) {
  page(1);
  w(14, 0x10); // multiplexer on
  w(12, 0x9B);
  w(13, 6);
  uint8_t s = r(14);
  EXPECT_EQ(s, 0x10);
  w(14, static_cast<uint8_t>((s & 0x10) + 0x08));
  EXPECT_EQ(r(14), 0x10 | 0x40);
  EXPECT_EQ(wait_clear(0x40), SbcBoard::kTrimNs);
  EXPECT_EQ(board->trim_dac(6), 0x9B);
  EXPECT_TRUE(board->cal_mux());
}

TEST_F(SbcCalibration, StuckBusyBitsNeverClear) {
  board->stick(SbcBoard::Busy::TrimDac);
  board->stick(SbcBoard::Busy::Eeprom);
  page(1);
  later(10 * kMs);
  EXPECT_EQ(r(14) & 0x60, 0x60);
  board->stick(SbcBoard::Busy::TrimDac, false);
  EXPECT_EQ(r(14) & 0x60, 0x20);
}

TEST_F(SbcCalibration, MultiplexerRoutesReferencesAndTheDaLoopBack) {
  board->set_input(1, sim::Signal::constant(-5.0));
  page(1);
  w(14, 1 * 16);
  page(0);
  settings(0, false, true);
  EXPECT_EQ(sample(1), 3686);  // reference 1, 1.125/10 x 32768 = 3686.4
  EXPECT_EQ(sample(3), 14746); // reference 3, 4.5/10 x 32768 = 14745.6
  w(6, 0x00);
  w(7, 0x08); // D/A 0 code 2048: 5 V unipolar
  settings(0, false, false);
  EXPECT_EQ(sample(0), 16384); // differential channel 0: D/A output 0
  page(1);
  w(14, 0);
  page(0);
  settings(0, false, true);
  EXPECT_EQ(sample(1), 0xC000); // the input again: -5/10 x 32768
}

TEST_F(SbcCalibration, MiradaIIWindowPagesNeedTheEnhancedFeatures) {
  use(SbcMember::MiradaII);
  page(1);
  w(13, 5);
  EXPECT_EQ(r(13), 0xFF);
  page(0);
  w(12, 0x11); // page 0 needs nothing
  EXPECT_EQ(r(12), 0x11);
  w(1, 0xA5);
  EXPECT_TRUE(board->enhanced());
  page(1);
  w(13, 5);
  EXPECT_EQ(r(13), 5);
  w(1, 0xA6);
  EXPECT_EQ(r(13), 0xFF);
  auto faults = board->faults();
  ASSERT_EQ(faults.size(), 3u);
  for (const auto &f : faults)
    EXPECT_EQ(f.fault, SbcBoard::Fault::Disabled);
}

TEST_F(SbcCalibration, EepromFileKeepsWritesForTheNextBoard) {
  auto path = std::filesystem::temp_directory_path() / "sbc_eeprom_test.bin";
  std::filesystem::remove(path);
  sim::SbcBoardConfig config;
  config.eeprom_path = path.string();
  use(SbcMember::MiradaIII, config);
  EXPECT_EQ(board->eeprom_error(), "");
  eeprom_write(77, 0xE1);
  use(SbcMember::MiradaIII, config);
  EXPECT_EQ(board->eeprom(77), 0xE1);
  EXPECT_EQ(board->eeprom(35), 0x02); // the rest as the factory left it
  std::ofstream(path, std::ios::trunc) << "short";
  use(SbcMember::MiradaIII, config);
  EXPECT_NE(board->eeprom_error(), "");
  std::filesystem::remove(path);
}

} // namespace
