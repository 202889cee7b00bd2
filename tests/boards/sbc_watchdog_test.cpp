// sbc_watchdog_test.cpp - the watchdog sequences of every board type that has one here,
// as one table of the ports each command writes: the watchdog at 0x25C of the MIRADAs and
// VANTIS, ZELD's behind its index port, the two-timer watchdog of types 40 and 35,
// JANTOR's and RUFEL's among their own registers; and the refusals, which write nothing.
#include "sbc_fixture.h"

#include <string>

namespace {

using brdtest::expect_error;
using brdtest::PortWrites;

constexpr uint32_t B = 0x300; // JANTOR, RUFEL

struct Case {
  std::string name;
  uint8_t type;
  uint16_t command;
  BRDWDPARAMS params;
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> reads; // scripted, by port
  PortWrites writes;
};

// ZELD's watchdog register r := v is the index r, then the value.
PortWrites zeld(std::initializer_list<std::pair<uint32_t, uint32_t>> regs) {
  PortWrites out;
  for (auto [r, v] : regs) {
    out.emplace_back(0x218, r);
    out.emplace_back(0x219, v);
  }
  return out;
}

// The two-timer watchdog's first timer enabled for 3 (128000 = 0x01F400) with options 2,
// its registers 0x38 and 0x37 reading 0xA5 and 0x12; the second for 1 (32000 = 0x7D00),
// port 0x68 reading 0x81.
const PortWrites kTwoTimerEnable = {
    {0x22, 0x13}, {0x23, 0xC5}, {0x22, 0x3B}, {0x23, 0x01}, {0x22, 0x3A}, {0x23, 0xF4},
    {0x22, 0x39}, {0x23, 0x00}, {0x22, 0x38}, {0x22, 0x38}, {0x23, 0x07}, {0x22, 0x37},
    {0x22, 0x37}, {0x23, 0x52}, {0x22, 0x13}, {0x23, 0x00}, {0x6C, 0x00}, {0x6B, 0x7D},
    {0x6A, 0x00}, {0x69, 0x02}, {0x68, 0xC1}};
const PortWrites kTwoTimerDisable = {{0x22, 0x13}, {0x23, 0xC5}, {0x22, 0x37}, {0x23, 0xBF},
                                     {0x22, 0x13}, {0x23, 0x00}, {0x68, 0xBF}};
const auto kTwoTimerReads = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>{
    {0x23, {0xA5, 0x12}}, {0x68, {0x81}}};

const PortWrites kMiradaEnable = {{0x25D, 0xF0}, {0x25E, 3}, {0x25F, 0x11}, {0x25C, 0x10}};

const Case kCases[] = {
    {"ZELD enable, one timer", BRD_ZELD, BRDCMD_WATCHDOGENABLE, {0x1234, 0, 1}, {},
     zeld({{12, 0x34}, {13, 0x12}, {14, 0}, {15, 0xFF}, {17, 9}, {16, 0}, {16, 0x10}, {16, 1}})},
    {"ZELD enable, two timers", BRD_ZELD, BRDCMD_WATCHDOGENABLE, {0x0102, 5, 0x20}, {},
     zeld({{12, 2}, {13, 1}, {14, 5}, {15, 0xFF}, {17, 0x20}, {16, 0}, {16, 0x30}, {16, 3}})},
    {"ZELD trigger", BRD_ZELD, BRDCMD_WATCHDOGTRIGGER, {}, {},
     zeld({{16, 0}, {16, 0x30}, {16, 3}})},
    {"ZELD disable", BRD_ZELD, BRDCMD_WATCHDOGDISABLE, {}, {}, zeld({{16, 0}})},

    {"type 40 enable", 40, BRDCMD_WATCHDOGENABLE, {3, 1, 2}, kTwoTimerReads, kTwoTimerEnable},
    {"QUILLA enable", BRD_QUILLA, BRDCMD_WATCHDOGENABLE, {3, 1, 2}, kTwoTimerReads,
     kTwoTimerEnable},
    {"type 40 enable, both timers off", 40, BRDCMD_WATCHDOGENABLE, {0, 0, 2}, {},
     {{0x22, 0x37}, {0x23, 0xBF}, {0x68, 0xBF}}},
    // Value 10 (512 x 32000 = 0xFA0000) is accepted; without options nothing runs, and
    // the first timer's registers are closed again.
    {"type 40 enable 10 without options", 40, BRDCMD_WATCHDOGENABLE, {10, 10, 0}, {},
     {{0x22, 0x13}, {0x23, 0xC5}, {0x22, 0x3B}, {0x23, 0xFA}, {0x22, 0x3A}, {0x23, 0x00},
      {0x22, 0x39}, {0x23, 0x00}, {0x22, 0x13}, {0x23, 0x00}, {0x6C, 0xFA}, {0x6B, 0x00},
      {0x6A, 0x00}}},
    {"type 40 trigger", 40, BRDCMD_WATCHDOGTRIGGER, {}, {{0x23, {0x01}}},
     {{0x22, 0x13}, {0x23, 0xC5}, {0x22, 0x3C}, {0x22, 0x3C}, {0x23, 0x41}, {0x22, 0x13},
      {0x23, 0x00}, {0x67, 0xAA}}},
    {"type 40 disable", 40, BRDCMD_WATCHDOGDISABLE, {}, {}, kTwoTimerDisable},

    {"JANTOR enable", BRD_JANTOR, BRDCMD_WATCHDOGENABLE, {0x1234, 0x56, 0x03}, {},
     {{B, 0}, {B + 28, 0x34}, {B + 29, 0x12}, {B + 30, 0x56}, {B + 31, 0x23}}},
    {"JANTOR disable", BRD_JANTOR, BRDCMD_WATCHDOGDISABLE, {}, {{B + 31, {0xE7}}},
     {{B, 0}, {B + 31, 0xC7}}},
    {"JANTOR trigger", BRD_JANTOR, BRDCMD_WATCHDOGTRIGGER, {}, {}, {{B, 0}, {B + 31, 0x80}}},

    {"RUFEL enable", BRD_RUFEL, BRDCMD_WATCHDOGENABLE, {0x13, 7, 7}, {},
     {{B + 5, 0x30}, {B + 7, 0x99}}},
    {"RUFEL disable", BRD_RUFEL, BRDCMD_WATCHDOGDISABLE, {}, {}, {{B + 7, 0}}},
    {"RUFEL trigger", BRD_RUFEL, BRDCMD_WATCHDOGTRIGGER, {}, {}, {{B + 4, 0x10}}},

    {"MIRADAIII enable", BRD_MIRADAIII, BRDCMD_WATCHDOGENABLE, {15, 0, 3}, {{0x25F, {0x01}}},
     kMiradaEnable},
    {"MIRADAII enable", BRD_MIRADAII, BRDCMD_WATCHDOGENABLE, {15, 0, 3}, {{0x25F, {0x01}}},
     kMiradaEnable},
    {"MIRADA enable", BRD_MIRADA, BRDCMD_WATCHDOGENABLE, {15, 0, 3}, {{0x25F, {0x01}}},
     kMiradaEnable},
    {"VANTIS enable", BRD_VANTIS, BRDCMD_WATCHDOGENABLE, {15, 0, 3}, {{0x25F, {0x01}}},
     kMiradaEnable},
    {"MIRADAIII disable", BRD_MIRADAIII, BRDCMD_WATCHDOGDISABLE, {}, {{0x25F, {0x13}}},
     {{0x25F, 0x03}}},
    {"MIRADAIII trigger", BRD_MIRADAIII, BRDCMD_WATCHDOGTRIGGER, {}, {}, {{0x25C, 0x10}}},
};

class SbcWatchdog : public brdtest::SbcTest {};

TEST_F(SbcWatchdog, EachCommandWritesItsSequence) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    init(c.type);
    for (const auto &[port, values] : c.reads)
      io().script(port, values);
    BRDWDPARAMS params = c.params;
    BRDERROR rc = c.command == BRDCMD_WATCHDOGENABLE ? command(c.command, &params)
                                                     : command(c.command);
    ASSERT_EQ(rc, 0) << brd::last_error_text();
    EXPECT_EQ(writes(), c.writes);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

TEST_F(SbcWatchdog, RefusalsWriteNothing) {
  const struct {
    uint8_t type;
    BRDWDPARAMS params;
    const char *text;
  } cases[] = {
      {BRD_MIRADAIII, {16, 0, 3}, "Watchdog timer value is 4 bit, cannot exceed 15"},
      {BRD_MIRADAIII, {15, 1, 3}, "Second watchdog timer not supported"},
      {BRD_VANTIS, {0x100, 0, 0}, "Watchdog timer value is 4 bit, cannot exceed 15"},
      {40, {11, 0, 2}, "Valid watchdog timer values are 0 through 9"},
      {40, {0, 11, 2}, "Valid watchdog timer values are 0 through 9"},
      {BRD_QUILLA, {11, 1, 2}, "Valid watchdog timer values are 0 through 9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int{c.type});
    init(c.type);
    BRDWDPARAMS params = c.params;
    expect_error(command(BRDCMD_WATCHDOGENABLE, &params), 5, c.text);
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// The watchdog runs on across a release; only the type-40 board stops it then.
TEST_F(SbcWatchdog, OnlyType40StopsItsWatchdogWhenReleased) {
  for (uint8_t type : {BRD_MIRADAIII, BRD_ZELD, BRD_JANTOR, BRD_RUFEL}) {
    init(type);
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
    for (const auto &[port, value] : writes())
      EXPECT_TRUE(port >= base() && port < base() + 32u)
          << "type " << int{type} << " wrote port " << std::hex << port;
  }
}

} // namespace
