// sbc_counter_test.cpp - the single-board computers' two counters at register level:
// the rate's divisor by the clock bits of offset 4, the 16-bit limit of counter 1 and
// the rates no divisor can make, refused before anything is written; direct set and
// read-back with each member's page selection.
#include "sbc_fixture.h"

#include "core/api_records.h"

#include <cmath>
#include <string>

namespace {

using brdtest::expect_error;
using brdtest::PortWrites;

constexpr const char *kClockRate = "INVALID CLOCK RATE SPECIFIED";

// Offset 3 reads 0x01 (gain 1): a page-0 selection writes it back as it is.
PortWrites rate_writes(uint8_t counter, uint32_t divisor, bool page0) {
  const uint32_t h = counter == 1 ? 0x80 : 0;
  PortWrites w;
  if (page0) w = {{3, 0x01}, {3, 0x01}}; // the rate's, then the counter access's
  PortWrites rest = {{15, h + 0x08}, {15, h + 0x20}, {15, h + 0x01}, {12, divisor & 0xFF},
                     {13, divisor >> 8 & 0xFF}};
  w.insert(w.end(), rest.begin(), rest.end());
  if (counter == 0) w.emplace_back(14, divisor >> 16);
  w.emplace_back(15, h + 0x02);
  return w;
}

class SbcCounter : public brdtest::SbcTest {};

TEST_F(SbcCounter, RateDivisorByClockBits) {
  const struct {
    uint8_t type;
    uint8_t counter;
    float rate;
    uint8_t clocks; // offset 4
    uint32_t divisor;
  } cases[] = {
      {BRD_MIRADAIII, 0, 1000, 0x00, 10000},    // 10 MHz
      {BRD_MIRADAIII, 0, 1000, 0x20, 1000},     // bit 5: 1 MHz
      {BRD_MIRADAIII, 0, 1, 0x00, 10000000},    // 24 bits hold it
      {BRD_MIRADAIII, 1, 1000, 0x00, 10000},    // 10 MHz
      {BRD_MIRADAIII, 1, 1000, 0x40, 100},      // bit 6: 100 kHz
      {BRD_MIRADAIII, 1, 153, 0x00, 65359},     // the slowest 16-bit rate on 10 MHz
      {BRD_MIRADAIII, 1, 2, 0x40, 50000},       // 100 kHz / 2
      {BRD_MIRADAIII, 0, 3000, 0x20, 333},      // truncated toward zero
      {BRD_MIRADA, 1, 1000, 0x40, 100},         // no page selection
      {BRD_VANTIS, 0, 1000, 0x00, 10000},       // page 0 for the rate only
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " counter " + std::to_string(c.counter) + " " +
                 std::to_string(c.rate));
    init(c.type);
    set_reg(3, 0x01);
    set_reg(4, c.clocks);
    io().clear_log();
    brd::CounterRateRecord r{c.rate, c.counter};
    ASSERT_EQ(command(BRDCMD_COUNTERSETRATESINGLE, &r), 0) << brd::last_error_text();
    PortWrites expected =
        rate_writes(c.counter, c.divisor, c.type == BRD_MIRADAIII || c.type == BRD_VANTIS);
    if (c.type == BRD_VANTIS) expected.erase(expected.begin() + 1); // one page selection
    EXPECT_EQ(reg_writes(), expected);
    const double clock = c.counter == 0 ? (c.clocks & 0x20 ? 1e6 : 1e7) : (c.clocks & 0x40 ? 1e5 : 1e7);
    EXPECT_FLOAT_EQ(board_->PacerRate, static_cast<float>(clock / c.divisor));
    ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  }
}

// A divisor above 65535 would be cut to 16 bits and run at another rate; a rate above
// the clock has no divisor. Both are refused before any register is written.
TEST_F(SbcCounter, RatesNoDivisorCanMakeAreRefusedBeforeAnyWrite) {
  const struct {
    uint32_t counter;
    float rate;
    uint8_t clocks;
    const char *text;
  } cases[] = {
      {1, 152, 0x00, kClockRate},      // 65789 on 10 MHz
      {1, 100, 0x00, kClockRate},      // 100000
      {1, 1, 0x40, kClockRate},        // 100000 on 100 kHz
      {1, 200000, 0x40, kClockRate},   // above 100 kHz
      {0, 2000000, 0x20, kClockRate},  // above 1 MHz
      {0, 2e7f, 0x00, kClockRate},     // above 10 MHz
      {0, 0.5f, 0x00, kClockRate},     // below 1 Hz
      {0, NAN, 0x00, kClockRate},      // no rate at all
      {2, 1000, 0x00, "INVALID COUNTER NUMBER SPECIFIED"},
      {0x100, 1000, 0x00, "INVALID COUNTER NUMBER SPECIFIED"}, // not counter 0 cut short
  };
  init(BRD_MIRADAIII);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.counter) + " " + std::to_string(c.rate));
    set_reg(4, c.clocks);
    io().clear_log();
    board_->PacerRate = 12.5f;
    brd::CounterRateRecord r{c.rate, c.counter};
    expect_error(command(BRDCMD_COUNTERSETRATESINGLE, &r), 5, c.text);
    EXPECT_TRUE(reg_writes().empty());
    EXPECT_EQ(board_->PacerRate, 12.5f);
  }
}

// Counter 0 then counter 1; the first refusal ends it.
TEST_F(SbcCounter, SetRateProgramsBothCountersInTurn) {
  init(BRD_MIRADA);
  set_reg(4, 0x00);
  float rate = 1000;
  ASSERT_EQ(command(BRDCMD_COUNTERSETRATE, &rate), 0);
  PortWrites both = rate_writes(0, 10000, false);
  PortWrites second = rate_writes(1, 10000, false);
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(reg_writes(), both);

  io().clear_log();
  rate = 100; // counter 0 divides by 100000; counter 1 cannot
  expect_error(command(BRDCMD_COUNTERSETRATE, &rate), 5, kClockRate);
  EXPECT_EQ(reg_writes(), rate_writes(0, 100000, false));
}

TEST_F(SbcCounter, DirectSetAndReadBack) {
  init(BRD_MIRADAIII);
  set_reg(3, 0x01);
  io().clear_log();
  BRDCR cr = brd::counter_record(0x34, 1, 0x123456);
  ASSERT_EQ(command(BRDCMD_COUNTERDIRECTSET, &cr), 0);
  EXPECT_EQ(reg_writes(), (PortWrites{{3, 0x01},
                                      {15, 0x88},
                                      {15, 0xA0},
                                      {15, 0x81},
                                      {12, 0x56},
                                      {13, 0x34},
                                      {15, 0xB4}}));
  io().clear_log();
  cr = brd::counter_record(0x02, 0, 0x123456);
  ASSERT_EQ(command(BRDCMD_COUNTERDIRECTSET, &cr), 0);
  EXPECT_EQ(writes_to(14), (std::vector<uint32_t>{0x12})); // counter 0's third byte
  io().clear_log();
  cr = brd::counter_record(0x02, 2, 1);
  expect_error(command(BRDCMD_COUNTERDIRECTSET, &cr), 5, "INVALID COUNTER NUMBER SPECIFIED");
  EXPECT_TRUE(reg_writes().empty());

  // Each latch is followed by 2 ms; counter 1's third byte is read and dropped.
  io().script(base() + 12, {0x11, 0x44});
  io().script(base() + 13, {0x22, 0x55});
  io().script(base() + 14, {0x33, 0x66});
  io().clear_log();
  BRDCR read{};
  const uint32_t before = machine().clock().read_ms();
  ASSERT_EQ(command(BRDCMD_COUNTERREAD, &read), 0);
  EXPECT_GE(machine().clock().read_ms() - before, 4u);
  EXPECT_EQ(reg_writes(), (PortWrites{{3, 0x01}, {15, 0x40}, {15, 0xC0}}));
  EXPECT_EQ(uint32_t{read.Counter[0].CtrValue}, 0x332211u);
  EXPECT_EQ(uint32_t{read.Counter[1].CtrValue}, 0x5544u);
  EXPECT_EQ(read.CtrNum, 2);
}

} // namespace
