// sbc_cal_test.cpp - the calibration access of the single-board computers on page 1:
// trim DAC write, EEPROM write and read, calibration multiplexer, each as the trace of
// the board's registers it makes, with MIRADAIII's sequences and VANTIS's own, their
// waits and pauses, and the time-outs that leave page 0 selected.
#include "sbc_fixture.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using brdtest::expect_error;

class SbcCal : public brdtest::SbcTest {
public:
  using SbcTest::command;

protected:
  std::string trace() {
    std::string out, last;
    for (const auto &a : io().log()) {
      if (a.port < base() || a.port >= base() + 16) continue;
      if (!a.write && a.port == base() + 3) continue; // a page selection's read of the gain
      char token[16];
      if (a.write)
        std::snprintf(token, sizeof token, "w%u=%x", a.port - base(), a.value);
      else
        std::snprintf(token, sizeof token, "r%u", a.port - base());
      if (!a.write && last == token) continue;
      last = token;
      out += (out.empty() ? "" : " ") + last;
    }
    return out;
  }
};

struct Case {
  std::string name;
  uint8_t type;
  std::function<BRDERROR(SbcCal &)> run;
  uint32_t status; // what offset 14 reads: bit 4 the multiplexer, bit 5 and 6 busy
  BRDERROR rc;
  std::string trace; // w<offset>=<hex value>, r<offset>; repeated reads shown once, and
                     // the page selections' reads of offset 3 not at all
  uint32_t min_ms, max_ms;
};

BRDERROR trim(SbcCal &t, uint32_t number, uint8_t value) {
  BRDADDRDATA r{number, value};
  return t.command(BRDCMD_SETTRIMDAC, &r);
}
BRDERROR eeprom_write(SbcCal &t, uint32_t address, uint8_t value) {
  BRDADDRDATA r{address, value};
  return t.command(BRDCMD_SETEEPROM, &r);
}
BRDERROR eeprom_read(SbcCal &t, uint32_t address) {
  BRDADDRDATA r{address, 0};
  BRDERROR rc = t.command(BRDCMD_GETEEPROM, &r);
  if (rc == 0) {
    EXPECT_EQ(uint8_t{r.Data}, 0x99); // what offset 12 reads
  }
  return rc;
}
BRDERROR mux(SbcCal &t, uint32_t value) {
  return t.command(BRDCMD_SETCALMUX, &value);
}

constexpr uint32_t kIdle = 0x10; // the multiplexer on, nothing busy

const Case kCases[] = {
    // Waits for a write still busy, sends the value, waits, starts, waits.
    {"trim DAC", BRD_MIRADAIII, [](auto &t) { return trim(t, 5, 0x77); }, kIdle, 0,
     "w3=11 r14 w12=77 w13=5 r14 w14=18 r14 w3=1", 0, 1},
    {"EEPROM write", BRD_MIRADAIII, [](auto &t) { return eeprom_write(t, 0x21, 0x42); }, kIdle, 0,
     "w3=11 w15=5a w12=42 w13=21 r14 w14=90 r14 w3=1", 0, 1},
    {"EEPROM read", BRD_MIRADAIII, [](auto &t) { return eeprom_read(t, 0x21); }, kIdle, 0,
     "w3=11 w15=5a w13=21 r14 w14=d0 r14 r12 w3=1", 10, 11},
    {"multiplexer on", BRD_MIRADAIII, [](auto &t) { return mux(t, 1); }, kIdle, 0,
     "w3=11 w14=10 w3=1", 10, 11},
    {"multiplexer off", BRD_MIRADAII, [](auto &t) { return mux(t, 0); }, 0, 0,
     "w1=a5 w3=11 w14=0 w1=a5 w3=1", 20, 21},
    // VANTIS: the trim write takes the key, starts at once and waits only after.
    {"VANTIS trim DAC", BRD_VANTIS, [](auto &t) { return trim(t, 5, 0x77); }, kIdle, 0,
     "w3=11 w15=5a w12=77 w13=5 r14 w14=18 r14 w3=1", 0, 1},
    {"VANTIS EEPROM read", BRD_VANTIS, [](auto &t) { return eeprom_read(t, 0x21); }, 0, 0,
     "w3=11 w15=5a w13=21 r14 w14=c0 r14 r12 w3=1", 0, 1},
    // Busy for good: 20 after the wait, page 0 again, no command.
    {"trim DAC busy", BRD_MIRADAIII, [](auto &t) { return trim(t, 5, 0x77); }, 0x40, 20,
     "w3=11 r14 w12=77 w13=5 r14 w3=1", 4000, 4100},
    {"EEPROM write busy", BRD_MIRADAIII, [](auto &t) { return eeprom_write(t, 1, 2); }, 0x20, 20,
     "w3=11 w15=5a w12=2 w13=1 r14 w3=1", 2000, 2100},
    {"EEPROM read busy", BRD_MIRADAII, [](auto &t) { return eeprom_read(t, 1); }, 0x20, 20,
     "w1=a5 w3=11 w15=5a w13=1 r14 w1=a5 w3=1", 2020, 2120},
    {"VANTIS EEPROM write busy", BRD_VANTIS, [](auto &t) { return eeprom_write(t, 1, 2); }, 0x20,
     20, "w3=11 w15=5a w12=2 w13=1 r14 w3=1", 6000, 6100},
    // VANTIS does not hear of a trim DAC that stays busy.
    {"VANTIS trim DAC busy", BRD_VANTIS, [](auto &t) { return trim(t, 5, 0x77); }, 0x40, 0,
     "w3=11 w15=5a w12=77 w13=5 r14 w14=8 r14 w3=1", 6000, 6100},
};

TEST_F(SbcCal, TracesWaitsAndTimeOuts) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    init(c.type);
    set_reg(3, 0x01);
    const uint32_t status = c.status;
    io().on_read(base() + 14, [status](uint32_t) { return status; });
    io().set(base() + 12, 0x99);
    io().clear_log();
    const uint32_t before = machine().clock().read_ms();
    BRDERROR rc = c.run(*this);
    const uint32_t took = machine().clock().read_ms() - before;
    if (c.rc)
      expect_error(rc, c.rc, "OPERATION TIMED OUT");
    else
      EXPECT_EQ(rc, 0) << brd::last_error_text();
    EXPECT_EQ(trace(), c.trace);
    EXPECT_GE(took, c.min_ms);
    EXPECT_LE(took, c.max_ms);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// The address register has eight bits: a larger address would reach another cell.
TEST_F(SbcCal, EepromAddressesAbove255AreRefused) {
  init(BRD_MIRADAIII);
  for (auto op : {BRDCMD_GETEEPROM, BRDCMD_SETEEPROM}) {
    BRDADDRDATA r{0x100, 1};
    expect_error(command(op, &r), 5, "INVALID EEPROM ADDRESS SPECIFIED");
  }
  EXPECT_TRUE(reg_writes().empty());
}

} // namespace
