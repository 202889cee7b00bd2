// counter_8254_test.cpp - the 82C54 counters at register level: the divisor-pair search
// on numbers that stress it, counter 0's clock choice, the cascaded pair, PacerRate, the
// rates at both ends and beyond the clock, direct set, read-back, and the other modules'
// clocks and counter numbers.
#include "boards/counter_8254.h"
#include "core/api_records.h"
#include "regs_fixture.h"

namespace {

using brdtest::expect_error;
using brdtest::Writes;

// Checks how a requested rate becomes counter values, first in the divisor search alone and then
// through board commands. The commands go through the fixture's helpers, and the tests compare the
// logged port writes in exact order, the resulting PacerRate, or the error code and text. Loops
// that reuse the fixture clear the log before a command, so that set-up and earlier cases do not
// count as its writes.
TEST(DivisorPair, FactorsOrTheNearestSmallerNumberWithFactors) {
  struct Case {
    uint32_t n;
    uint16_t d;
  };
  // d is one factor and the other is the factored number divided by it: 100000 / 250 = 400,
  // 10000000 / 3125 = 3200. Both have to fit a 16-bit counter, so 65537 cannot be kept as 1 x
  // 65537.
  const Case cases[] = {
      {100000, 250},   {10000000, 3125}, {200000, 400}, {10000, 100}, {7, 3}, // 6 = 3 x 2
      {65537, 256},    // prime: 65536 = 256 x 256
      {65521, 252},    // prime below 65536: 65520 = 252 x 260, never 1 x 65521
      {1428571, 1170}, // 1428570 = 1170 x 1221
      {0, 1},          {1, 1},           {2, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(brd::i8254::divisor_pair(c.n), c.d) << c.n;
}

class Counter : public brdtest::RegsTest {
protected:
  // The number selects an operation rather than just a chip counter: 8 is the cascaded pair on the
  // boards that use it here, while BRD_FENDA takes 4 for it.
  BRDERROR single(float rate, uint32_t counter) {
    brd::CounterRateRecord r{rate, counter};
    return command(BRDCMD_COUNTERSETRATESINGLE, &r);
  }
  BRDERROR both(float rate) { return command(BRDCMD_COUNTERSETRATE, &rate); }
  // Reads slot 0, so the board under test must be the one in that slot.
  float pacer() const { return brd::board_info(0)->PacerRate; }
};

TEST_F(Counter, CounterZeroTakesTheSlowClockBeyond32000FastCounts) {
  struct Case {
    float rate;
    Writes writes; // offset 10 then page 0, control word, count low, count high
    float pacer;
  };
  // The fast clock is 10 MHz: 1000 Hz needs 10000 counts, 0x2710. 100 Hz would need 100000, beyond
  // 32000, so bit 6 of offset 10 selects 10 kHz and the count is 100. At 3000 Hz the count is cut
  // to 3333, and PacerRate holds the rate really reached, not the one asked for.
  const Case cases[] = {
      {1000.0f, {{10, 0x01}, {8, 0}, {15, 0x34}, {12, 0x10}, {12, 0x27}}, 1000.0f},
      {100.0f, {{10, 0x41}, {8, 0}, {15, 0x34}, {12, 0x64}, {12, 0x00}}, 100.0f},
      {312.5f, {{10, 0x01}, {8, 0}, {15, 0x34}, {12, 0x00}, {12, 0x7D}}, 312.5f}, // t = 32000
      {1.0f, {{10, 0x41}, {8, 0}, {15, 0x34}, {12, 0x10}, {12, 0x27}}, 1.0f},     // lowest
      {1e7f, {{10, 0x01}, {8, 0}, {15, 0x34}, {12, 0x01}, {12, 0x00}}, 1e7f},     // highest
      {3000.0f, {{10, 0x01}, {8, 0}, {15, 0x34}, {12, 0x05}, {12, 0x0D}}, 10000000.0f / 3333},
  };
  for (const Case &c : cases) {
    board(BRD_KORMAN);
    // Bit 6 starts set as well, so the fast cases also prove that an earlier choice of the slow
    // clock is cleared.
    regs().set(10, 0x41); // bit 0 belongs to the interrupt set-up and is kept
    regs().clear_log();
    ASSERT_EQ(single(c.rate, 0), 0) << c.rate;
    EXPECT_EQ(written(), c.writes) << c.rate;
    EXPECT_FLOAT_EQ(pacer(), c.pacer);
  }
}

TEST_F(Counter, CascadeSplitsTheDivisorOverCounters2And1) {
  struct Case {
    float rate;
    uint16_t q, d; // counter 2, counter 1
  };
  // q times d is the divisor of 10 MHz: 100 Hz needs 100000 = 400 x 250. Counter 2 is loaded
  // before counter 1, each low byte first and after its own page selection.
  const Case cases[] = {
      {100.0f, 400, 250}, {7.0f, 1221, 1170}, // 1428571 has no pair: 1428570
      {1.0f, 3200, 3125}, {1000.0f, 100, 100}, {1e7f, 1, 1},
  };
  for (const Case &c : cases) {
    board(BRD_KORMANI);
    regs().clear_log();
    const uint32_t reads = reads_of(10);
    ASSERT_EQ(single(c.rate, 8), 0) << c.rate;
    EXPECT_EQ(written(), (Writes{{8, 0},
                                 {15, 0xB4},
                                 {14, c.q & 0xFFu},
                                 {14, c.q >> 8u},
                                 {8, 0},
                                 {15, 0x74},
                                 {13, c.d & 0xFFu},
                                 {13, c.d >> 8u}}))
        << c.rate;
    EXPECT_EQ(reads_of(10) - reads, 1u); // read, not used
  }
}

TEST_F(Counter, CascadeSetsPacerRateOnlyWhenTheAdOperationRunsAlone) {
  BoardInfo *b = board(BRD_KORMANE);
  b->PacerRate = 5.0f;
  ASSERT_EQ(single(100.0f, 8), 0);
  EXPECT_EQ(pacer(), 5.0f);
  // Of the values tried, only 1 lets the pair change PacerRate. With 0 the old 5.0 stays, and with
  // 3 the figure from the 7 Hz call stays although 100 Hz is programmed.
  b->ActiveInts = 1;
  ASSERT_EQ(single(7.0f, 8), 0);
  EXPECT_FLOAT_EQ(pacer(), 10000000.0f / 1428570);
  b->ActiveInts = 3;
  ASSERT_EQ(single(100.0f, 8), 0);
  EXPECT_FLOAT_EQ(pacer(), 10000000.0f / 1428570);
}

TEST_F(Counter, SetRateProgramsCounterZeroThenThePair) {
  board(BRD_ARGOLA);
  // Both halves reach 1000 Hz from 10 MHz: counter 0 with 10000 counts, the pair with 100 x 100.
  ASSERT_EQ(both(1000.0f), 0);
  EXPECT_EQ(written(), (Writes{{10, 0x00},
                               {8, 0},
                               {15, 0x34},
                               {12, 0x10},
                               {12, 0x27},
                               {8, 0},
                               {15, 0xB4},
                               {14, 100},
                               {14, 0},
                               {8, 0},
                               {15, 0x74},
                               {13, 100},
                               {13, 0}}));
  EXPECT_FLOAT_EQ(pacer(), 1000.0f);
}

TEST_F(Counter, RatesBelowOneOrBeyondTheClockAreRefusedBeforeAnyAccess) {
  board(BRD_KORMAN);
  for (float rate : {0.5f, 0.0f, -3.0f, 2e7f}) {
    expect_error(both(rate), 5, "INVALID CLOCK RATE SPECIFIED");
    expect_error(single(rate, 8), 5, "INVALID CLOCK RATE SPECIFIED");
  }
  // Checked once after the loop, so a port access by any of the refused calls would show.
  EXPECT_TRUE(regs().log().empty());
}

TEST_F(Counter, OtherCounterNumbersDoNothing) {
  board(BRD_KORMAN);
  // These numbers are ignored with a result of 0, so a caller gets no sign that nothing was
  // programmed.
  for (uint32_t counter : {1u, 2u, 3u, 4u, 9u})
    EXPECT_EQ(single(1000.0f, counter), 0);
  EXPECT_TRUE(regs().log().empty());
}

TEST_F(Counter, DirectSetAndItsCounterCheck) {
  board(BRD_RUFEL);
  // Only the low 16 bits of the count are written: 0x12345 goes out as 0x45, then 0x23. The
  // control byte 0xB0 is passed on as given, and counter 2 sits at offset 14.
  BRDCR cr = brd::counter_record(0xB0, 2, 0x12345);
  ASSERT_EQ(command(BRDCMD_COUNTERDIRECTSET, &cr), 0);
  EXPECT_EQ(written(), (Writes{{8, 0}, {15, 0xB0}, {14, 0x45}, {14, 0x23}}));
  cr.CtrNum = 3;
  expect_error(command(BRDCMD_COUNTERDIRECTSET, &cr), 5, "INVALID COUNTER NUMBER SPECIFIED");
}

TEST_F(Counter, ReadBackLatchesAllThreeWithOneCommand) {
  board(BRD_KORMAN);
  // Each counter gives its status first, then the count low byte first: 0x34, then 0x10 and 0x27
  // for 0x2710 = 10000. The single 0xCE latches status and count of all three, so the values
  // belong to one moment.
  regs().script(12, {0x34, 0x10, 0x27});
  regs().script(13, {0x74, 0x02, 0x01});
  regs().script(14, {0xB4, 0xFF, 0xFF});
  BRDCR cr{};
  ASSERT_EQ(command(BRDCMD_COUNTERREAD, &cr), 0);
  EXPECT_EQ(written(), (Writes{{8, 0}, {15, 0xCE}}));
  EXPECT_EQ(cr.Counter[0].CtrStatus, 0x34);
  EXPECT_EQ(uint32_t{cr.Counter[0].CtrValue}, 10000u);
  EXPECT_EQ(cr.Counter[1].CtrStatus, 0x74);
  EXPECT_EQ(uint32_t{cr.Counter[1].CtrValue}, 0x0102u);
  EXPECT_EQ(uint32_t{cr.Counter[2].CtrValue}, 0xFFFFu);
  BRDCR *none = nullptr;
  expect_error(command(BRDCMD_COUNTERREAD, none), 5, "ARGUMENT CANNOT BE NULL!");
}

TEST_F(Counter, FifoCounterFunctionIsNotSupported) {
  board(BRD_KORMAN);
  BRDCR cr{};
  expect_error(command(BRDCMD_COUNTERFUNCTION, &cr), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

// The other modules: counters unpaged at their own offsets, counter 0 on their own clock.
TEST_F(Counter, KorvaCounterZeroRunsAt100KhzWithoutARateCheck) {
  for (uint8_t type : {BRD_KORVA, BRD_KORVAB, BRD_KORVELB}) {
    board(type);
    regs().clear_log();
    ASSERT_EQ(single(1000.0f, 0), 0);
    EXPECT_EQ(written(), (Writes{{15, 0x34}, {12, 100}, {12, 0}}));
    EXPECT_FLOAT_EQ(pacer(), 1000.0f);
    regs().clear_log();
    ASSERT_EQ(single(0.5f, 0), 0); // 200000: the low 16 bits, 3392
    EXPECT_EQ(written(), (Writes{{15, 0x34}, {12, 0x40}, {12, 0x0D}}));
    regs().clear_log();
    ASSERT_EQ(single(100.0f, 8), 0); // the pair on ClockFrequency
    // 0x190 is 400, and 400 x 250 = 100000 counts for 100 Hz: the pair divides 10 MHz while
    // counter 0 divides 100 kHz.
    EXPECT_EQ(written(),
              (Writes{{15, 0xB4}, {14, 0x90}, {14, 0x01}, {15, 0x74}, {13, 250}, {13, 0}}));
    EXPECT_EQ(reads_of(10), 0u);
  }
}

TEST_F(Counter, HaskoCounterZeroDividesItsBoardClock) {
  board(BRD_HASKO)->Config.ClockFrequency = 4000000;
  // 4000000 / 1000 = 4000 = 0x0FA0. Unlike on the Korva types, a rate below 1 is refused for
  // counter 0 here.
  ASSERT_EQ(single(1000.0f, 0), 0);
  EXPECT_EQ(written(), (Writes{{15, 0x34}, {12, 0xA0}, {12, 0x0F}}));
  expect_error(single(0.9f, 0), 5, "INVALID CLOCK RATE SPECIFIED");
}

TEST_F(Counter, FendaSetsCountersOneAndTwoAloneAndFourIsThePair) {
  board(BRD_FENDA)->Config.ClockFrequency = 4000000;
  // 4 MHz gives 4000 counts for counter 1 and 2000 for counter 2. Each call sets PacerRate, so the
  // later 2000 Hz remains.
  ASSERT_EQ(single(1000.0f, 1), 0);
  ASSERT_EQ(single(2000.0f, 2), 0);
  EXPECT_EQ(written(),
            (Writes{{11, 0x74}, {9, 0xA0}, {9, 0x0F}, {11, 0xB4}, {10, 0xD0}, {10, 0x07}}));
  EXPECT_FLOAT_EQ(pacer(), 2000.0f);
  regs().clear_log();
  ASSERT_EQ(single(100.0f, 4), 0); // 40000 = 200 x 200
  EXPECT_EQ(written(), (Writes{{11, 0xB4}, {10, 200}, {10, 0}, {11, 0x74}, {9, 200}, {9, 0}}));
  regs().clear_log();
  // 4 MHz / 5 MHz is 0.8, cut to 0. An 82C54 would count a loaded 0 as 65536, far from the rate
  // asked for; the call still returns 0.
  EXPECT_EQ(single(5e6f, 1), 0); // a divisor of 0 is not written
  EXPECT_TRUE(regs().log().empty());
}

} // namespace
