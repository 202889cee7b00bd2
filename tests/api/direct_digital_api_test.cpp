// direct_digital_api_test.cpp - NAVIMAX, ZANDER and WISPDIOQ boards of the machine file
// through the C API only: PCI and ISA initialisation with their texts, the active-flag
// rules, ports, counters counting at the requested rate, and a WISPDIOQ edge interrupt
// that calls back until cancelled.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Boards described in kMachine are initialised, driven and freed through the library's exported
// calls, and the outcome is checked against return codes, the last error text and raw port reads.
// The fixture hands the text over in a file that has to be in place before brdInit, and brdFree in
// TearDown ends each test. PCI boards are picked by slot and ISA boards by base address, so the
// numbers in the tests must match these lines. Slot 6 and base 0x380 carry ids that the tests
// expect to be refused.
constexpr const char *kMachine = "NAVIMAX 0xE000 slot=3 irq=10 din1=0x81\n"
                                 "ZANDER 0xE100 slot=5 irq=11\n"
                                 "ZANDER 0xE200 slot=6 irq=12 id=0x0A\n"
                                 "WISPDIOQ 0x300 irq=5 din3=0x5A\n"
                                 "WISPDIOQ 0x340 irq=7 caps=0xC0\n"
                                 "WISPDIOQ 0x380 id=0x11\n";

// Atomic because a test polls it while the library may be calling count_call from another thread.
std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

// Text may be null, and building a std::string from a null pointer is undefined, so an empty
// string is returned instead.
std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

// The init calls take a BRDINITPARAMS pointer for PCI boards too, so the PCI fields are laid over
// the generic block byte for byte. The memcpy avoids accessing one struct type through a pointer
// to another, and the static_assert stops the build if the sizes ever differ.
BRDINITPARAMS pci_block(uint8_t slot) {
  BRDPCIINITPARAMS pci;
  std::memset(&pci, 0, sizeof pci);
  pci.BoardType = BRDTYPE_NAVIMAX;
  pci.SlotSelector = slot;
  BRDINITPARAMS params;
  static_assert(sizeof params == sizeof pci);
  std::memcpy(&params, &pci, sizeof pci);
  return params;
}

// Init writes the handle and the PCI resources into the same bytes, so they are copied back to be
// read by their PCI names.
BRDPCIINITPARAMS pci_of(const BRDINITPARAMS &params) {
  BRDPCIINITPARAMS pci;
  std::memcpy(&pci, &params, sizeof pci);
  return pci;
}

BRDINITPARAMS isa_block(uint16_t base, uint8_t level) {
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  params.BoardType = BRDTYPE_WISPDIOQ;
  params.BaseAddress = base;
  params.IntLevel = level;
  return params;
}

class DirectDigitalApi : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, while TearDown still runs and cleans
  // up.
  void SetUp() override {
    path_ = brdtest::use_machine_file("direct_digital", kMachine);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
    g_calls = 0;
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }

  // The helpers use EXPECT because ASSERT macros return without a value and do not compile in a
  // function with a result. A failed init therefore does not stop the test; callers check the
  // pointer for null.
  BoardInfo *navimax() {
    BRDINITPARAMS params = pci_block(3);
    EXPECT_EQ(NAVIMAXInitBoard(&params), 0) << last_text();
    return BRDGetBoardInfo(params.Handle);
  }
  BoardInfo *zander() {
    BRDINITPARAMS params = pci_block(5);
    ZANDERINFO info{};
    EXPECT_EQ(ZANDERInitBoard(&params, &info), 0) << last_text();
    return BRDGetBoardInfo(params.Handle);
  }
  // A test that frees the board itself passes `handle`, since the returned pointer is not what
  // WISPDIOQFreeBoard takes.
  BoardInfo *wispdioq(uint16_t base, uint8_t level, uint16_t *handle = nullptr) {
    BRDINITPARAMS params = isa_block(base, level);
    WISPDIOQINFO info{};
    EXPECT_EQ(WISPDIOQInitBoard(&params, &info), 0) << last_text();
    if (handle) *handle = params.Handle;
    return BRDGetBoardInfo(params.Handle);
  }

  std::string path_;
};

TEST_F(DirectDigitalApi, PciInitialisation) {
  BRDINITPARAMS params = pci_block(3);
  ASSERT_EQ(NAVIMAXInitBoard(&params), 0) << last_text();
  BRDPCIINITPARAMS pci = pci_of(params);
  // The unary plus passes a temporary value, so the macro's reference parameter does not bind to
  // the struct field itself.
  EXPECT_EQ(+pci.VendorId, 0x6D2F);
  EXPECT_EQ(+pci.DeviceId, 0x0900);
  EXPECT_EQ(+pci.IoBase[0], 0xE000u);
  EXPECT_EQ(+pci.Interrupt[0], 10u);
  EXPECT_NE(BRDGetBoardInfo(pci.Handle), nullptr);
  uint8_t reg239 = 0;
  // After init, the register at offset 121 holds the interrupt number from the machine line,
  // irq=10.
  ASSERT_EQ(brdInp(0xE000 + 121, &reg239), 0);
  EXPECT_EQ(reg239, 10);

  struct Case {
    uint8_t slot;
    BRDERROR code;
    const char *text;
  };
  // Slot 6 has a ZANDER whose id=0x0A is refused, while slot 5 reports id 11. Slot 9 has no line
  // in kMachine at all.
  static const Case kCases[] = {
      {6, 1, "board not present or Could not perform Read operation to the Board"},
      {9, 14, "INVALID BOARD TYPE SPECIFIED"},
  };
  for (const Case &c : kCases) {
    BRDINITPARAMS z = pci_block(c.slot);
    ZANDERINFO info{};
    EXPECT_EQ(ZANDERInitBoard(&z, &info), c.code);
    EXPECT_EQ(last_text(), c.text);
    // A failed init still leaves a handle in the block that the free call accepts, so it is
    // released here.
    EXPECT_EQ(ZANDERFreeBoard(pci_of(z).Handle), 0);
  }
  BRDINITPARAMS z = pci_block(5);
  ZANDERINFO info{};
  ASSERT_EQ(ZANDERInitBoard(&z, &info), 0) << last_text();
  EXPECT_EQ(info.BaseAddress, 0xE100u);
  EXPECT_EQ(info.IntLevel, 11u);
  EXPECT_EQ(info.BoardId, 11u);
  EXPECT_EQ(NAVIMAXFreeBoard(pci.Handle), 0);
  EXPECT_EQ(ZANDERFreeBoard(pci_of(z).Handle), 0);
}

TEST_F(DirectDigitalApi, WispdioqInitialisation) {
  BRDINITPARAMS params = isa_block(0x380, 9);
  WISPDIOQINFO info{};
  // The id mismatch is also printed to stdout, so capturing has to start before the init call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(WISPDIOQInitBoard(&params, &info), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Expected Board ID value = 0x10 , Read value = 0x11 \n");
  EXPECT_EQ(last_text(), "Board not present or Could not perform Read operation with Board");
  EXPECT_EQ(WISPDIOQFreeBoard(params.Handle), 0);

  params = isa_block(0x340, 7);
  ASSERT_EQ(WISPDIOQInitBoard(&params, &info), 0) << last_text();
  EXPECT_EQ(info.BoardId, 0x10u);
  EXPECT_EQ(info.DioDirect, 0u);
  EXPECT_EQ(info.SerialConfig, 1u);
  EXPECT_EQ(info.SerialAddrConfig, 1u);
  // The generic API does not take the handle; the board's own free does.
  BRDOPSTATUS status{};
  EXPECT_NE(brdGetStatus(params.Handle, &status), 0);
  BoardInfo *board = BRDGetBoardInfo(params.Handle);
  ASSERT_NE(board, nullptr);

  // Without DioDirect the bytes are inverted on the port; the bits start from the caller's.
  ASSERT_EQ(WISPDIOQDIOOutputByte(board, 0, 0x0F), 0);
  uint32_t reg = 0;
  ASSERT_EQ(WISPDIOQRegisterRead(board, 0, 0, &reg), 0);
  EXPECT_EQ(reg, 0xF0u);
  // Worked through: 0x0F with bit 7 set is 0x8F, which the port holds inverted as 0x70. Had the
  // bit been applied to the inverted 0xF0, the register would not read 0x70. The input call
  // inverts again and gives 0x8F.
  ASSERT_EQ(WISPDIOQDIOOutputBit(board, 0, 7, 1), 0);
  ASSERT_EQ(WISPDIOQRegisterRead(board, 0, 0, &reg), 0);
  EXPECT_EQ(reg, 0x70u);
  uint32_t v = 0;
  ASSERT_EQ(WISPDIOQDIOInputByte(board, 0, &v), 0);
  EXPECT_EQ(v, 0x8Fu);
  EXPECT_EQ(WISPDIOQFreeBoard(params.Handle), 0);
}

TEST_F(DirectDigitalApi, PortsAndCounters) {
  BoardInfo *n = navimax();
  BoardInfo *z = zander();
  ASSERT_NE(n, nullptr);
  ASSERT_NE(z, nullptr);
  uint32_t bit = 0;
  ASSERT_EQ(NAVIMAXDIOInputBit(n, 1, 7, &bit), 0); // din1=0x81
  EXPECT_EQ(bit, 1u);
  ASSERT_EQ(NAVIMAXDIOConfig(n, 2, 0xFF), 0);
  uint8_t reg = 0;
  ASSERT_EQ(brdInp(0xE000 + 42, &reg), 0);
  EXPECT_EQ(reg, 3);
  // Ports run from 0 to 5, so 6 is the first number refused.
  EXPECT_EQ(ZANDERDIOInputBit(z, 6, 0, &bit), 5);
  EXPECT_EQ(last_text(),
            "INVALID PORT SPECIFIED. VALID VALUES: 0- A, 1 - B, 2 - C, 3 - D, 4- E, 5 - F");

  // A 2 Hz counter counts the 1 MHz clock down: 100 ms take 100000 counts.
  ASSERT_EQ(NAVIMAXCounterSetRate(n, 3, 2.0f, 0), 0);
  NAVIMAXCOUNTER c{};
  c.CounterNumber = 3;
  ASSERT_EQ(NAVIMAXCounterRead(n, &c), 0);
  uint32_t first = c.CounterData;
  brdSleep(100);
  ASSERT_EQ(NAVIMAXCounterRead(n, &c), 0);
  // The 2 Hz period is 500000 counts, so 100 ms cannot reach the reload and the difference stays
  // positive. The tolerance of 1000 counts is 1 ms of the clock.
  EXPECT_NEAR(double(first) - double(c.CounterData), 100000.0, 1000.0);

  ZANDERCOUNTER zc{};
  zc.CounterNumber = 0;
  zc.Rate = 1000.0f; // 50 MHz / 50000
  ASSERT_EQ(ZANDERCounterSetRate(z, &zc), 0);
  brdSleep(1);
  ASSERT_EQ(ZANDERCounterRead(z, &zc), 0);
  // At 1000 Hz a 1 ms sleep is one whole period, so the count may be anywhere in it; only the
  // upper bound is checked.
  EXPECT_LE(zc.CounterData, 50000u);

  // The PWM output makes its port-5 line an output.
  ZANDERPWM p{};
  p.PwmNumber = 3;
  p.Rate = 100.0f;
  p.DutyCycle = 50.0f;
  p.OutputEnable = 1;
  ASSERT_EQ(ZANDERPWMConfig(z, &p), 0);
  ASSERT_EQ(brdInp(0xE100 + 45, &reg), 0);
  // 0x08 is 1 << 3, the bit of PWM 3.
  EXPECT_EQ(reg, 0x08);
}

TEST_F(DirectDigitalApi, UserInterruptActiveFlag) {
  BoardInfo *n = navimax();
  ASSERT_NE(n, nullptr);
  NAVIMAXUSERINT u{count_call, 0, 1};
  ASSERT_EQ(NAVIMAXUserInterruptConfig(n, &u), 0);
  NAVIMAXUSERINT other{count_call, 0, 3};
  ASSERT_EQ(NAVIMAXUserInterruptConfig(n, &other), 0); // not armed: accepted
  ASSERT_EQ(NAVIMAXUserInterruptRun(n, 1), 0);
  uint8_t reg = 0;
  ASSERT_EQ(brdInp(0xE000 + 112, &reg), 0);
  EXPECT_EQ(reg, 0x08);
  // Only Run sets the active flag: the same configuration that was accepted before it is now
  // refused with 16.
  EXPECT_EQ(NAVIMAXUserInterruptConfig(n, &u), 16);
  EXPECT_EQ(last_text(), "Interrupt is already active, concurrent interrupts are not supported!");
  ASSERT_EQ(NAVIMAXUserInterruptCancel(n, 1), 0);
  // Interrupt 3 was configured but never run; cancelling it succeeds as well.
  ASSERT_EQ(NAVIMAXUserInterruptCancel(n, 3), 0);
  ASSERT_EQ(brdInp(0xE000 + 112, &reg), 0);
  EXPECT_EQ(reg, 0);
  EXPECT_EQ(NAVIMAXUserInterruptConfig(n, &u), 0);
  ASSERT_EQ(NAVIMAXUserInterruptCancel(n, 1), 0);
}

TEST_F(DirectDigitalApi, WispdioqEdgeInterruptCallsBackUntilCancelled) {
  uint16_t handle = 0, second = 0;
  BoardInfo *board = wispdioq(0x300, 5, &handle);
  BoardInfo *other = wispdioq(0x340, 7, &second);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(other, nullptr);
  // Port 1 is made an output so that the test can produce the edges itself by writing the port.
  ASSERT_EQ(WISPDIOQDIOConfig(board, 1, 0xFF), 0);
  WISPDIOQDINT d{};
  d.UserFunc = count_call;
  d.IntEnable[1] = 0x80;
  d.IntConfig[1] = 0x00; // falling edges
  // The line is raised before the interrupt is armed, so that the first write of 0 is a falling
  // edge.
  ASSERT_EQ(WISPDIOQDIOOutputByte(board, 1, 0x80), 0);
  ASSERT_EQ(WISPDIOQDigitalInterrupt(board, &d), 0) << last_text();
  // The second board is refused while the first has its interrupt armed, so the active flag is not
  // kept per board.
  EXPECT_EQ(WISPDIOQDigitalInterrupt(other, &d), 16);

  // The wait is bounded, so a missing interrupt shows as a count that is too low instead of a
  // hang.
  auto wait_for = [](int calls) {
    for (int i = 0; i < 5000 && g_calls.load() < calls; ++i)
      brdSleep(1);
    return g_calls.load();
  };
  for (int edge = 1; edge <= 3; ++edge) {
    ASSERT_EQ(WISPDIOQDIOOutputBit(board, 1, 7, 0), 0);
    EXPECT_EQ(wait_for(edge), edge);
    // Going back high prepares the next falling edge and must not call back itself; an extra call
    // would push the count past 3.
    ASSERT_EQ(WISPDIOQDIOOutputBit(board, 1, 7, 1), 0);
  }
  ASSERT_EQ(WISPDIOQDigitalInterruptCancel(board), 0);
  // Cancelling came while the line was high, so this write is a real falling edge that would have
  // counted before.
  ASSERT_EQ(WISPDIOQDIOOutputBit(board, 1, 7, 0), 0);
  for (int i = 0; i < 20; ++i)
    brdSleep(1);
  EXPECT_EQ(g_calls.load(), 3);

  // Lock, pull-up/down and EEPROM on the same board.
  EXPECT_EQ(WISPDIOQDIOLock(board, 0x3F), 0);
  // 0x3F sets the six low bits; 0x40 is the first bit beyond them and is refused.
  EXPECT_EQ(WISPDIOQDIOLock(board, 0x40), 5);
  ASSERT_EQ(WISPDIOQDIOLock(board, 0), 0);
  ASSERT_EQ(WISPDIOQDIOConfigPUD(board, 0x00), 0);
  // Starts non-zero so that the 0 expected below has to come from the call.
  uint32_t v = 0xFF;
  ASSERT_EQ(WISPDIOQDIOInputByte(board, 4, &v), 0); // undriven, pulled down
  EXPECT_EQ(v, 0u);
  ASSERT_EQ(WISPDIOQDIOInputByte(board, 3, &v), 0); // din3=0x5A
  EXPECT_EQ(v, 0x5Au);
  ASSERT_EQ(WISPDIOQEEPROMWrite(board, 17, 0xC3), 0) << last_text();
  ASSERT_EQ(WISPDIOQEEPROMRead(board, 17, &v), 0);
  EXPECT_EQ(v, 0xC3u);
  EXPECT_EQ(WISPDIOQFreeBoard(handle), 0);
  EXPECT_EQ(WISPDIOQFreeBoard(second), 0);
}

} // namespace
