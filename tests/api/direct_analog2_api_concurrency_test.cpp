// direct_analog2_api_concurrency_test.cpp - a HOLTAN acquisition drained by the service
// thread while the program drives the D/A outputs and the digital lines of the same
// board, and a VORINHEX on the same machine is read back: the buffer keeps its channel
// order and every read-back is the program's. Through the C API only, on a machine file.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(DirectAnalog2Threads, OutputsAndReadBacksStayRightWhileTheFifoIsDrained) {
  std::string path = brdtest::use_machine_file("direct_analog2_threads",
                                               "HOLTAN 0xE800 irq=11 slot=6 ain0=1.25 ain1=-2.5\n"
                                               "VORINHEX 0x280 irq=5 dacs=2\n");
  setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDPCIINITPARAMS pci{};
  pci.BoardType = BRDTYPE_HOLTAN;
  pci.SlotSelector = 6;
  BRDINITPARAMS params;
  std::memcpy(&params, &pci, sizeof params);
  ASSERT_EQ(HOLTANInitBoard(&params), 0);
  std::memcpy(&pci, &params, sizeof pci);
  BoardInfo *h = BRDGetBoardInfo(pci.Handle);
  BRDINITPARAMS isa{};
  isa.BoardType = BRD_VORINHEX;
  isa.BaseAddress = 0x280;
  isa.IntLevel = 5;
  ASSERT_EQ(VORINHEXISAInitBoard(&isa), 0);
  BoardInfo *v = BRDGetBoardInfo(isa.Handle);
  ASSERT_TRUE(h && v);

  HOLTANADSETTINGS s{};
  s.Highch = 1;
  s.ScanEnable = 1;
  ASSERT_EQ(HOLTANADSetSettings(h, &s), 0);
  std::vector<int16_t> buffer(1024);
  HOLTANADINT r{1, 64, 1, 1024, buffer.data()};
  ASSERT_EQ(HOLTANADInt(h, &r), 0);
  s.ADClock = 1;
  ASSERT_EQ(HOLTANADSetTiming(h, &s), 0);
  ASSERT_EQ(HOLTANDIOConfig(h, 3, 1), 0);

  for (uint32_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(HOLTANDAConvert(h, i & 3, i), 0);
    ASSERT_EQ(HOLTANDIOOutputBit(h, 3, i & 1), 0);
    uint32_t bit = 2;
    ASSERT_EQ(HOLTANDIOInputBit(h, 3, &bit), 0);
    ASSERT_EQ(bit, i & 1) << i;
    uint32_t value = 0;
    ASSERT_EQ(VORINHEXSetGain(v, 4 + (i & 3), i), 0);
    ASSERT_EQ(VORINHEXDARead(v, 1, 0x08 + (i & 3), &value), 0);
    ASSERT_EQ(value, i) << i;
  }
  HOLTANADINTSTATUS st{};
  ASSERT_EQ(HOLTANADIntStatus(h, &st), 0);
  EXPECT_GT(st.TotalTransfers, 2048u);
  ASSERT_EQ(HOLTANADIntCancel(h), 0);
  for (size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], i % 2 ? -8192 : 4096) << i;
  brdFree();
  unsetenv("BRDLIB_SIM_MACHINE");
  unsetenv("BRDLIB_SIM_CLOCK");
  std::remove(path.c_str());
}

} // namespace
