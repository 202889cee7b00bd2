// direct_analog2_api_test.cpp - HOLTAN and VORINHEX through the C API only, on a machine
// file and virtual time with the library's own threads: the PCI and ISA
// initialisations, HOLTAN's polled and interrupt-driven A/D of the file's inputs, and
// VORINHEX's outputs read back from its converter chips.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

namespace {

// +-10 V codes of the file's HOLTAN inputs 0-3.
const int16_t kCodes[4] = {4096, -8192, 16384, -2048};

class DirectAnalog2Api : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file(
        "direct_analog2", "HOLTAN 0xE800 irq=11 slot=6 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625\n"
                          "VORINHEX 0x280 irq=5 dacs=3\n"
                          "VORINHEX 0xEC00 irq=10 slot=7 dacs=4\n");
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }
  static BoardInfo *pci(BRDERROR (*init)(BRDINITPARAMS *), uint8_t type, uint8_t slot,
                        uint32_t *io_base = nullptr) {
    BRDPCIINITPARAMS pci{};
    pci.BoardType = type;
    pci.SlotSelector = slot;
    BRDINITPARAMS params;
    std::memcpy(&params, &pci, sizeof params);
    EXPECT_EQ(init(&params), 0);
    std::memcpy(&pci, &params, sizeof pci);
    if (io_base) *io_base = pci.IoBase[0];
    return BRDGetBoardInfo(pci.Handle);
  }
  std::string path_;
};

TEST_F(DirectAnalog2Api, HoltanSamplesAndAcquiresTheFilesInputs) {
  uint32_t io = 0;
  BoardInfo *b = pci(HOLTANInitBoard, BRDTYPE_HOLTAN, 6, &io);
  ASSERT_TRUE(b);
  EXPECT_EQ(io, 0xE800u);
  HOLTANADSETTINGS s{};
  s.Highch = 3;
  s.ScanEnable = 1;
  ASSERT_EQ(HOLTANADSetSettings(b, &s), 0);
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  uint32_t samples[4] = {};
  ASSERT_EQ(HOLTANADTrigger(b, samples), 0);
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(samples[ch], static_cast<uint16_t>(kCodes[ch])) << ch;

  std::vector<int16_t> buffer(2048 + 4, 0x5555);
  HOLTANADINT r{1, 512, 0, 2048, buffer.data()};
  ASSERT_EQ(HOLTANADInt(b, &r), 0);
  s.ADClock = 1; // the pacer
  ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
  HOLTANADINTSTATUS st{};
  for (int ms = 0; ms < 10000; ++ms) {
    ASSERT_EQ(HOLTANADIntStatus(b, &st), 0);
    if (st.TotalTransfers >= 2048) break;
    brdSleep(1);
  }
  EXPECT_EQ(st.TotalTransfers, 2048u);
  for (size_t i = 0; i < 2048; ++i)
    ASSERT_EQ(buffer[i], kCodes[i % 4]) << i;
  EXPECT_EQ(buffer[2048], 0x5555);
  EXPECT_EQ(HOLTANADIntCancel(b), 0);
  EXPECT_EQ(HOLTANFreeBoard(0), 0);
}

// With seed=N the HOLTAN's converter has errors of its own: the same inputs read some
// codes off their ideal ones, the same on every run of that seed.
TEST(DirectAnalog2Seeded, HoltanWithASeedReadsItsOwnErrors) {
  std::string path = brdtest::use_machine_file(
      "direct_analog2_seeded", "HOLTAN 0xE800 irq=11 slot=6 seed=7 ain0=1.25 ain1=-2.5 ain2=5 "
                               "ain3=-0.625\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  uint32_t runs[2][4] = {};
  for (auto &samples : runs) {
    ASSERT_EQ(brdInit(0x0700), 0);
    BRDPCIINITPARAMS pci{};
    pci.BoardType = BRDTYPE_HOLTAN;
    pci.SlotSelector = 6;
    BRDINITPARAMS params;
    std::memcpy(&params, &pci, sizeof params);
    ASSERT_EQ(HOLTANInitBoard(&params), 0);
    std::memcpy(&pci, &params, sizeof pci);
    BoardInfo *b = BRDGetBoardInfo(pci.Handle);
    HOLTANADSETTINGS s{};
    s.Highch = 3;
    s.ScanEnable = 1;
    ASSERT_EQ(HOLTANADSetSettings(b, &s), 0);
    ASSERT_EQ(HOLTANADSetTiming(b, &s), 0);
    ASSERT_EQ(HOLTANADTrigger(b, samples), 0);
    brdFree();
  }
  int worst = 0;
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(runs[0][ch], runs[1][ch]) << ch;
    int off = static_cast<int16_t>(runs[0][ch]) - kCodes[ch];
    worst = std::max(worst, off < 0 ? -off : off);
    EXPECT_LT(off < 0 ? -off : off, 200) << ch; // a few codes and tenths of a percent
  }
  EXPECT_GE(worst, 2);
  unsetenv("BRDLIB_SIM_MACHINE");
  unsetenv("BRDLIB_SIM_CLOCK");
  std::remove(path.c_str());
}

TEST_F(DirectAnalog2Api, VorinhexIsaAndPciBoardsDriveTheirChips) {
  BRDINITPARAMS params{};
  params.BoardType = BRD_VORINHEX;
  params.BaseAddress = 0x280;
  params.IntLevel = 5;
  ASSERT_EQ(VORINHEXISAInitBoard(&params), 0);
  BoardInfo *isa = BRDGetBoardInfo(params.Handle);
  ASSERT_TRUE(isa);
  // Three chips: channel 11 is the last; chip 3 is not there.
  ASSERT_EQ(VORINHEXDAConvert(isa, 11, 0xBEEF), 0);
  uint32_t value = 0;
  ASSERT_EQ(VORINHEXDARead(isa, 2, 3, &value), 0); // chip 2 register 3: channel 11's code
  EXPECT_EQ(value, 0xBEEFu);
  EXPECT_EQ(VORINHEXDARead(isa, 3, 0, &value), 5);

  BoardInfo *pcib = pci(VORINHEXPCIInitBoard, BRD_VORINHEXB, 7);
  ASSERT_TRUE(pcib);
  // The latest initialisation counts four chips, for both boards.
  ASSERT_EQ(VORINHEXDAConvert(pcib, 15, 0x1234), 0);
  ASSERT_EQ(VORINHEXDARead(pcib, 3, 3, &value), 0);
  EXPECT_EQ(value, 0x1234u);
  uint32_t cal[64];
  for (uint32_t i = 0; i < 64; ++i)
    cal[i] = 0x7F00 + i;
  ASSERT_EQ(VORINHEXStoreCalX(pcib, cal), 0);
  ASSERT_EQ(VORINHEXDASetSettings(pcib, 3, 0, 0, 0, 1), 0);
  ASSERT_EQ(VORINHEXDARead(pcib, 0, 0x0B, &value), 0); // chip 0 gain of channel 3
  EXPECT_EQ(value, cal[6]);
}

} // namespace
