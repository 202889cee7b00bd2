// direct_paged_api_test.cpp - TAVOR and PELLAR boards of the machine file through the
// C API only: initialisation edge cases, pages, LED, EEPROM rules, reference voltages,
// digital shadows and a user interrupt that calls back until cancelled.
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Paged boards from kMachine are exercised through the library's exported calls, with raw port
// accesses used to see which page and register values a call leaves behind. The fixture puts the
// machine text in a file before brdInit and releases the library after each test. Most tests open
// the TAVOR at 0x300 through tavor(), and some pass its BoardInfo to PELLAR calls as well. The
// PELLAR at 0x200 and the TAVOR at 0x240 are there to make initialisation fail after a slot has
// been taken.
constexpr const char *kMachine = "TAVOR 0x300 irq=5 din2=0x5A\n"
                                 "PELLAR 0x200 irq=7 id=0xC0\n"
                                 "TAVOR 0x240 irq=9 ad=0 da=0\n"
                                 "PELLAR 0x280 irq=15\n";

std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

std::string last_text() {
  BRDLASTERROR last{};
  brdGetLastError(&last);
  return last.Text ? last.Text : "";
}

// The page register is at offset 15. The port result is not checked, but 0xEE matches no page the
// tests expect, so a read that stores nothing still fails the comparison.
uint8_t page_of(uint32_t base) {
  uint8_t page = 0xEE;
  brdInp(base + 15, &page);
  return page;
}

// The handle is preset to 0x1234 so that a test can tell an init that refused its arguments,
// leaving it alone, from one that took a slot and wrote a handle.
BRDINITPARAMS block(uint8_t type, uint16_t base, uint8_t level) {
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  params.BoardType = type;
  params.BaseAddress = base;
  params.IntLevel = level;
  params.Handle = 0x1234;
  return params;
}

class DirectPagedApi : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = brdtest::use_machine_file("direct_paged", kMachine);
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
  }
  void TearDown() override {
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_CLOCK");
    std::remove(path_.c_str());
  }

  // EXPECT is used because ASSERT cannot leave a function that returns a value; the text of a
  // failed init is printed with the failure.
  BoardInfo *tavor(uint16_t base = 0x300, uint8_t level = 5) {
    BRDINITPARAMS params = block(BRDTYPE_TAVOR, base, level);
    TAVORINFO info{};
    EXPECT_EQ(TAVORInitBoard(&params, &info), 0) << last_text();
    return BRDGetBoardInfo(params.Handle);
  }

  std::string path_;
};

TEST_F(DirectPagedApi, InitialisationEdgeCases) {
  struct Case {
    bool pellar;
    uint16_t base;
    uint8_t level;
    BRDERROR code;
    const char *text;
    bool slot_taken; // the block names a slot to free
  };
  // The first three rows fail on the base address or interrupt level and take no slot. The last
  // two name boards that are in kMachine, one refused for its id=0xC0 and one for having ad=0 and
  // da=0, and both keep a slot.
  static const Case kCases[] = {
      {false, 0x220, 5, 5, "INVALID BASE ADDRESS : Valid address are 0x200,0x240,0x280 and 0x300",
       false},
      {true, 0x220, 5, 5, "INVALID BASE ADDRESS", false},
      {false, 0x300, 10, 5,
       "Invalid Interrupt number specified. The valid values are 5,7,9 and 15 ", false},
      {true, 0x200, 7, 1, "Could not perform Read operation to the Board", true},
      {false, 0x240, 9, 3, "The DAQ circuit is not present in this Tavor board", true},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.text);
    BRDINITPARAMS params = block(c.pellar ? BRD_PELLAR : BRDTYPE_TAVOR, c.base, c.level);
    TAVORINFO tinfo{};
    PELLARINFO pinfo{};
    BRDERROR rc = c.pellar ? PELLARInitBoard(&params, &pinfo) : TAVORInitBoard(&params, &tinfo);
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(last_text(), c.text);
    uint16_t handle = params.Handle;
    if (!c.slot_taken) {
      EXPECT_EQ(handle, 0x1234);
      continue;
    }
    // Handle 0 is expected in both slot-taking rows, which holds only because each row frees its
    // slot before the next one.
    EXPECT_EQ(handle, 0);
    if (c.code == 3) {
      // Although this init fails, it must leave the board on page 0.
      EXPECT_EQ(page_of(c.base), 0);
    }
    EXPECT_EQ(c.pellar ? PELLARFreeBoard(handle) : TAVORFreeBoard(handle), 0);
  }
  // Every slot came back: the next board is in slot 0.
  BRDINITPARAMS params = block(BRD_PELLAR, 0x280, 15);
  PELLARINFO info{};
  ASSERT_EQ(PELLARInitBoard(&params, &info), 0) << last_text();
  EXPECT_EQ(+params.Handle, 0);
  EXPECT_EQ(+info.BoardId, 0xD0u);
  EXPECT_EQ(page_of(0x280), 0);
  EXPECT_EQ(PELLARFreeBoard(params.Handle), 0);
}

TEST_F(DirectPagedApi, PagesAndLed) {
  BoardInfo *board = tavor();
  EXPECT_EQ(TAVORSetPage(board, 16), 0);
  EXPECT_EQ(page_of(0x300), 16);
  // The refused LED call puts a known text in the error record, so the check after the next call
  // can show that SetPage left it untouched.
  EXPECT_EQ(TAVORLED(board, 99), 5); // recorded
  EXPECT_EQ(TAVORSetPage(board, 17), 5);
  EXPECT_EQ(last_text(), "Valid values are Enable=0 or Enable=1"); // 17 records nothing
  EXPECT_EQ(page_of(0x300), 16);

  struct Case {
    uint32_t enable;
    uint8_t reg4;
  };
  // The register bit is the inverse of the argument: enable 1 reads back as 0, and enable 0 as 1.
  static const Case kCases[] = {{1, 0}, {0, 1}};
  for (const Case &c : kCases) {
    ASSERT_EQ(PELLARLED(board, c.enable), 0);
    EXPECT_EQ(page_of(0x300), 0);
    uint8_t value = 0xEE;
    // The LED register is read on page 7 at offset 4. Leaving page 7 selected also means that the
    // second round's page check passes only if the LED call itself goes back to page 0.
    brdOutp(0x300 + 15, 7);
    brdInp(0x300 + 4, &value);
    EXPECT_EQ(value, c.reg4);
  }
}

TEST_F(DirectPagedApi, EepromAddressRules) {
  BoardInfo *board = tavor();
  struct Case {
    int op; // 0 write, 1 extended write, 2 read
    // Signed 64 bits hold both -1 and 0xFFFFFFFF, which are cast to the parameter type of each
    // call only when it is made.
    int64_t address;
    BRDERROR code;
  };
  // The plain write refuses 200, though it takes 127 and 256, and the extended write takes 200.
  // Address 511 is the last one accepted and 512 is refused by all three calls.
  static const Case kCases[] = {
      {0, 200, 5}, {1, 200, 0}, {0, 512, 5}, {1, 512, 5}, {0, -1, 5},  {2, 0xFFFFFFFF, 5},
      {0, 127, 0}, {0, 256, 0}, {1, 511, 0}, {2, 511, 0}, {2, 512, 5},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.address);
    // The value depends on the address, so data left from another row is unlikely to match: 200
    // gives 1403, whose low byte is 0x7B, and 127 gives 0x7C.
    uint8_t value = static_cast<uint8_t>(c.address * 7 + 3);
    uint32_t data = 0;
    BRDERROR rc = c.op == 0   ? TAVOREEPROMWrite(board, static_cast<int32_t>(c.address), value)
                  : c.op == 1 ? TAVOREEPROMWriteX(board, static_cast<uint32_t>(c.address), value)
                              : TAVOREEPROMRead(board, static_cast<uint32_t>(c.address), &data);
    EXPECT_EQ(rc, c.code) << last_text();
    if (rc || c.op == 2) continue;
    // The board took the write: its unlock was the right one for the address.
    ASSERT_EQ(PELLAREEPROMRead(board, static_cast<uint32_t>(c.address), &data), 0);
    EXPECT_EQ(data, value);
  }
}

TEST_F(DirectPagedApi, ReferenceVoltages) {
  BoardInfo *board = tavor();
  float volts[16];
  for (int i = 0; i < 16; ++i)
    volts[i] = 0.5f * i;
  volts[0] = -2.5f;
  ASSERT_EQ(TAVORSetReferenceVoltages(board, volts), 0);
  // Comparing raw EEPROM bytes 32 to 34 pins the stored format, which a write and read back
  // through the library alone would not.
  static const uint32_t kBytes[] = {0x84, 0xC3, 0x50};
  for (uint32_t b = 0; b < 3; ++b) {
    uint32_t data = 0;
    ASSERT_EQ(TAVOREEPROMRead(board, 32 + b, &data), 0);
    EXPECT_EQ(data, kBytes[b]);
  }
  float back[16];
  // -99 lies outside the voltages written, so entries that the read call skips can be recognised.
  for (float &v : back)
    v = -99.0f;
  ASSERT_EQ(TAVORGetReferenceVoltages(board, back), 0);
  EXPECT_EQ(back[0], -2.5f);
  for (int i = 1; i < 16; ++i) {
    if (i == 6 || i == 7 || i == 14 || i == 15)
      EXPECT_EQ(back[i], -99.0f) << i; // not stored: left as they were
    else
      EXPECT_FLOAT_EQ(back[i], 0.5f * i) << i;
  }
}

TEST_F(DirectPagedApi, DigitalDirectionsShadowsAndBits) {
  BoardInfo *board = tavor();
  uint8_t byte = 0;
  ASSERT_EQ(TAVORDIOInputByte(board, 2, &byte), 0);
  EXPECT_EQ(byte, 0x5A); // din2 of the machine file
  uint32_t bit = 0;
  ASSERT_EQ(TAVORDIOInputBit(board, 2, 1, &bit), 0);
  EXPECT_EQ(bit, 1u);

  // Port 1 an input, its latch written; the bit output starts from that byte.
  ASSERT_EQ(TAVORDIOOutputByte(board, 1, 0x0F), 0);
  ASSERT_EQ(TAVORDIOInputByte(board, 1, &byte), 0);
  EXPECT_EQ(byte, 0x00); // the lines, not driven
  ASSERT_EQ(TAVORDIOOutputBit(board, 1, 7, 1), 0);
  ASSERT_EQ(TAVORDIOConfig(board, 1, 0xFF), 0);
  // The latch collected both writes while the port was an input: 0x0F with bit 7 set is 0x8F, and
  // it reaches the lines only now that they are driven.
  ASSERT_EQ(TAVORDIOInputByte(board, 1, &byte), 0);
  EXPECT_EQ(byte, 0x8F);

  EXPECT_EQ(TAVORDIOConfig(board, 0, 2), 5);
  EXPECT_EQ(last_text(), "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 or 1 for Port 0");
  // The value 2 that port 0 refuses is accepted for port 1.
  EXPECT_EQ(TAVORDIOConfig(board, 1, 2), 0);
}

TEST_F(DirectPagedApi, UserInterruptCallsBackUntilCancelled) {
  BoardInfo *board = tavor();
  // The fixture does not clear the counter, so the test does it before arming anything.
  g_calls = 0;
  ASSERT_EQ(TAVORDIOConfig(board, 1, 0xFF), 0);
  TAVORUSERINT u{};
  u.Enable = 1;
  u.UserFunc = count_call;
  u.Mode = 0;
  u.Source = 4;
  // Bits are numbered across ports, eight to a port: 1 * 8 + 0 = 8.
  u.BitSelect = 8; // port 1 bit 0
  u.Edge = 1;
  ASSERT_EQ(TAVORUserInterruptConfig(board, &u), 0) << last_text();
  ASSERT_EQ(TAVORUserInterruptRun(board, 4, 8, 1), 0);

  // brdSleep moves the virtual clock, while the real sleep gives the thread that delivers the
  // callback time to run. The limit of 5000 passes turns a missing interrupt into a failed count.
  auto wait_for = [](int calls) {
    for (int i = 0; i < 5000 && g_calls.load() < calls; ++i) {
      brdSleep(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return g_calls.load();
  };
  for (int edge = 1; edge <= 3; ++edge) {
    ASSERT_EQ(TAVORDIOOutputBit(board, 1, 0, 1), 0);
    EXPECT_EQ(wait_for(edge), edge);
    // The line has to go low again to make the next rising edge; this falling edge must not count.
    ASSERT_EQ(TAVORDIOOutputBit(board, 1, 0, 0), 0);
  }
  ASSERT_EQ(TAVORUserInterruptCancel(board, 4), 0);
  // A rising edge after the cancel: both waits below give a late callback the chance to show
  // before the count is checked.
  ASSERT_EQ(TAVORDIOOutputBit(board, 1, 0, 1), 0);
  for (int i = 0; i < 20; ++i)
    brdSleep(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_calls.load(), 3);
  // The flag is clear again: another configuration is taken.
  u.Source = 2;
  ASSERT_EQ(TAVORUserInterruptConfig(board, &u), 0);
  ASSERT_EQ(TAVORUserInterruptCancel(board, 2), 0);
}

} // namespace
