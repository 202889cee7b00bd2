// fifo_int_checks_test.cpp - the FIFO family's interrupt set-ups refuse a request check
// by check in their order, each with its text, before touching the board: the A/D set-up
// of every member (FIFO size rule, rate limit, the place of the odd-depth check) and the
// D/A set-up.
#include "regs_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using brdtest::expect_error;

uint16_t g_samples[8];

class FifoIntChecks : public brdtest::RegsTest {
protected:
  void SetUp() override {
    RegsTest::SetUp();
    regs().set(8, 0x60); // status: all 32 inputs single-ended
  }
  /// Channels 0-2, FIFO of 4096 (too deep for any member), everything else wrong too.
  static BRDINTXFER broken() {
    BRDINTXFER x{};
    x.NumConversions = 1000;
    x.ConversionRate = 300000.0f;
    x.DumpThreshold = 2000;
    x.LowChannel = 0;
    x.HighChannel = 2;
    x.FifoEnable = 1;
    x.FifoDepth = 4096;
    return x;
  }
  BRDERROR ad(BRDINTXFER &x, bool scan = true) {
    return command(scan ? BRDCMD_ADSCANINT : BRDCMD_ADSAMPLEINT, &x);
  }
};

struct Step {
  const char *text; // what the request fails with
  std::function<void(BRDINTXFER &, BoardInfo *)> fix;
};

// Fixing one fault after another walks the checks in order.
std::vector<Step> ad_steps(bool korman, const char *limit) {
  std::vector<Step> steps;
  if (!korman) steps.push_back({limit, [](BRDINTXFER &x, BoardInfo *) { x.FifoDepth = 7; }});
  steps.push_back({"INVALID SAMPLE BUFFER POINTER",
                   [](BRDINTXFER &x, BoardInfo *) { x.SampleBuffer = g_samples; }});
  steps.push_back({"INVALID CONVERSION RATE SPECIFIED",
                   [](BRDINTXFER &x, BoardInfo *) { x.ConversionRate = 1000.0f; }});
  steps.push_back({"INVALID DUMP THRESHOLD SPECIFIED",
                   [](BRDINTXFER &x, BoardInfo *) { x.DumpThreshold = 102; }});
  steps.push_back({"NUMBER OF CONVERSIONS NOT A MULTIPLE OF FIFO DEPTH",
                   [](BRDINTXFER &x, BoardInfo *) { x.FifoDepth = 5; }}); // 1000 / 5
  steps.push_back({"NUM CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE",
                   [](BRDINTXFER &x, BoardInfo *) { x.NumConversions = 1500; }});
  steps.push_back({"DUMP THRESHOLD MUST BE A MULTIPLE OF FIFO DEPTH",
                   [](BRDINTXFER &x, BoardInfo *) { x.DumpThreshold = 105; }});
  steps.push_back({"NUM CONVERSIONS NOT A MULTIPLE OF DUMP THRESHOLD",
                   [](BRDINTXFER &x, BoardInfo *) { x.DumpThreshold = 150; }});
  Step odd{"FIFO DEPTH MUST BE A POSITIVE MULTIPLE OF TWO",
           [](BRDINTXFER &x, BoardInfo *) { x.FifoDepth = 6; }};
  Step busy{"A/D INTERRUPT ALREADY IN PROGRESS",
            [](BRDINTXFER &, BoardInfo *b) { b->ActiveInts = 0; }};
  if (korman) {
    steps.push_back(odd);
    steps.push_back(busy);
  } else {
    steps.push_back(busy);
    steps.push_back(odd);
  }
  return steps;
}

TEST_F(FifoIntChecks, AdChecksRunInTheirOrderAndTouchNothing) {
  struct Member {
    uint8_t type;
    uint16_t revision;
    const char *limit;
  };
  static const Member members[] = {
      {BRD_KORMAN, 0x30, nullptr},
      {BRD_KORMANE, 80, "FIFO DEPTH MUST BE LESS THAN 1024"},
      {BRD_RUFEL, 81, "FIFO DEPTH MUST BE LESS THAN 2048"},
      {BRD_KORMANI, 96, "FIFO DEPTH MUST BE LESS THAN 2048"},
      {BRD_ARGOLA, 80, "FIFO DEPTH MUST BE LESS THAN %d"}, // the ARGOLA's text is not formatted
  };
  for (const Member &m : members) {
    BoardInfo *b = board(m.type, m.revision);
    b->ActiveInts = 1; // an A/D operation runs
    BRDINTXFER x = broken();
    for (const Step &step : ad_steps(m.type == BRD_KORMAN, m.limit)) {
      regs().clear_log();
      BRDERROR code = std::string(step.text) == "A/D INTERRUPT ALREADY IN PROGRESS" ? 6 : 5;
      expect_error(ad(x), code, step.text);
      EXPECT_TRUE(regs().log().empty()) << int(m.type) << ": " << step.text;
      step.fix(x, b);
    }
  }
}

TEST_F(FifoIntChecks, ZeroDepthBecomesOneInTheCallersRecord) {
  board(BRD_KORMAN);
  BRDINTXFER x{};
  x.NumConversions = 1000;
  x.ConversionRate = 1000.0f;
  x.HighChannel = 3;
  x.FifoEnable = 1;
  x.SampleBuffer = g_samples;
  expect_error(ad(x), 5, "FIFO DEPTH MUST BE A POSITIVE MULTIPLE OF TWO");
  EXPECT_EQ(x.FifoDepth, 1);
}

TEST_F(FifoIntChecks, WithoutFifoTheThresholdMustCoverWholeScans) {
  board(BRD_KORMANI, 96);
  BRDINTXFER x{};
  x.NumConversions = 96;
  x.ConversionRate = 1000.0f;
  x.DumpThreshold = 16; // divides 96, not three channels
  x.HighChannel = 2;
  x.SampleBuffer = g_samples;
  // The channel count is taken from the record's channels with or without scan.
  expect_error(ad(x, false), 5, "DUMP THRESHOLD MUST BE A MULTIPLE OF THE NUMBER OF CHANNELS");
  x.DumpThreshold = 0; // no threshold: no threshold check
  x.HighChannel = 0;
  x.LowChannel = 1; // high just below low: no channels at all divide anything
  expect_error(ad(x), 5, "NUM CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE");
  x.DumpThreshold = 48;
  expect_error(ad(x, false), 5, "DUMP THRESHOLD MUST BE A MULTIPLE OF THE NUMBER OF CHANNELS");
}

// Past the checks the request goes on to the board (and here, without a registration,
// fails to start).
bool accepted(BRDERROR rc) {
  return rc == 0 || std::string(brd::last_error_text()) == "SOFTWARE FAILURE";
}

TEST_F(FifoIntChecks, FifoSizeAndRateLimitByMember) {
  struct Case {
    uint8_t type;
    uint16_t revision;
    uint16_t depth;
    float rate;
    const char *text; // null: accepted
  };
  static const Case cases[] = {
      {BRD_KORMANI, 80, 1024, 1000.0f, nullptr},
      {BRD_KORMANI, 80, 1026, 1000.0f, "FIFO DEPTH MUST BE LESS THAN 1024"},
      {BRD_KORMANI, 82, 2048, 1000.0f, nullptr},                             // from revision 81 on
      {BRD_KORMANE, 82, 1026, 1000.0f, "FIFO DEPTH MUST BE LESS THAN 1024"}, // at 81 only
      {BRD_KORMANE, 81, 2048, 1000.0f, nullptr},
      {BRD_KORMAN, 0x30, 4096, 1000.0f, "NUMBER OF CONVERSIONS NOT A MULTIPLE OF FIFO DEPTH"},
      {BRD_KORMAN, 0x30, 1024, 1000.0f, "FIFO DEPTH MUST BE LESS THAN 512"}, // 8-bit threshold
      {BRD_KORMAN, 0x30, 512, 200000.0f, nullptr},
      {BRD_KORMAN, 0x30, 512, 200000.5f, "INVALID CONVERSION RATE SPECIFIED"},
      {BRD_KORMANI, 96, 512, 250000.0f, nullptr},
      {BRD_KORMANI, 96, 512, 250000.5f, "INVALID CONVERSION RATE SPECIFIED"},
      {BRD_RUFEL, 80, 512, 200000.5f, "INVALID CONVERSION RATE SPECIFIED"},
      {BRD_ARGOLA, 80, 512, 250000.0f, nullptr},
  };
  for (const Case &c : cases) {
    board(c.type, c.revision);
    BRDINTXFER x{};
    x.NumConversions = 2048;
    x.ConversionRate = c.rate;
    x.FifoEnable = 1;
    x.FifoDepth = c.depth;
    x.SampleBuffer = g_samples;
    BRDERROR rc = ad(x, false);
    if (c.text)
      expect_error(rc, 5, c.text);
    else
      EXPECT_TRUE(accepted(rc)) << int(c.type) << " " << c.depth << ": " << brd::last_error_text();
  }
}

// The KORMAN's threshold register has 8 bits: 256 pairs, written as 0, at the most. A
// deeper block is refused with the family's text, after the odd-depth check and before
// the busy one, and nothing is written.
TEST_F(FifoIntChecks, KormanRefusesADepthItsThresholdRegisterCannotHold) {
  BoardInfo *b = board(BRD_KORMAN);
  b->ActiveInts = 1; // an A/D operation runs
  BRDINTXFER x{};
  x.ConversionRate = 1000.0f;
  x.FifoEnable = 1;
  x.SampleBuffer = g_samples;
  const std::pair<uint16_t, const char *> steps[] = {
      {1023, "FIFO DEPTH MUST BE A POSITIVE MULTIPLE OF TWO"},
      {1024, "FIFO DEPTH MUST BE LESS THAN 512"},
      {514, "FIFO DEPTH MUST BE LESS THAN 512"}, // would be 1 pair: 2 samples
      {512, "A/D INTERRUPT ALREADY IN PROGRESS"},
  };
  for (const auto &[depth, text] : steps) {
    x.FifoDepth = depth;
    x.NumConversions = depth * 2048u;
    regs().clear_log();
    expect_error(ad(x), depth == 512 ? 6 : 5, text);
    EXPECT_TRUE(regs().log().empty()) << depth;
  }
}

// Where the checks pass, the enhanced features are switched on first (page 3, 0xA6 to
// offset 15) for the large FIFO's revisions or a deep FIFO; never on the KORMAN.
TEST_F(FifoIntChecks, EnhancedFeaturesForTheLargeFifoOrADeepOne) {
  struct Case {
    uint8_t type;
    uint16_t revision;
    uint16_t depth;
    bool enhanced;
  };
  static const Case cases[] = {
      {BRD_KORMANE, 82, 256, false}, {BRD_KORMANE, 82, 512, true}, {BRD_KORMANE, 81, 2, true},
      {BRD_KORMANI, 82, 2, true},    {BRD_ARGOLA, 80, 256, false}, {BRD_KORMAN, 0x30, 512, false},
  };
  for (const Case &c : cases) {
    board(c.type, c.revision);
    regs().clear_log();
    BRDINTXFER x{};
    x.NumConversions = 2048;
    x.ConversionRate = 1000.0f;
    x.FifoEnable = 1;
    x.FifoDepth = c.depth;
    x.SampleBuffer = g_samples;
    ad(x, false);
    auto w = written();
    bool on = w.size() >= 2 && w[0] == std::make_pair(8u, 3u) && w[1] == std::make_pair(15u, 0xA6u);
    EXPECT_EQ(on, c.enhanced) << int(c.type) << " rev " << c.revision << " depth " << c.depth;
  }
}

TEST_F(FifoIntChecks, DaChecksRunInTheirOrder) {
  BoardInfo *b = board(BRD_KORMANE, 80);
  b->ActiveInts = 16; // a user interrupt of counter 0 runs
  BRDINTXFER x{};
  x.NumConversions = 10;
  x.ConversionRate = 10000001.0f; // the next float above 10 MHz
  x.LowChannel = 1;
  x.HighChannel = 4;
  const std::pair<const char *, std::function<void()>> steps[] = {
      {"INVALID SAMPLE BUFFER POINTER SPECIFIED", [&] { x.SampleBuffer = g_samples; }},
      {"D/A OR USER INTERRUPT ALREADY IN PROGRESS", [&] { b->ActiveInts = 2; }},
      {"D/A OR USER INTERRUPT ALREADY IN PROGRESS", [&] { b->ActiveInts = 5; }}, // A/D, type 4
      {"INVALID CONVERSION RATE SPECIFIED", [&] { x.ConversionRate = 10000000.0f; }},
      {"INVALID CHANNELS SPECIFIED", [&] { x.HighChannel = 3; }},
      {"NUMBER OF CONVERSIONS NOT A MULTIPLE OF NUMBER OF CHANNELS IN SCAN RANGE",
       [&] { x.NumConversions = 12; }},
  };
  for (const auto &[text, fix] : steps) {
    regs().clear_log();
    BRDERROR code = std::string(text).starts_with("D/A OR") ? 6 : 5;
    expect_error(command(BRDCMD_DACONVERTSCANINT, &x), code, text);
    EXPECT_TRUE(regs().log().empty()) << text;
    fix();
  }
  EXPECT_TRUE(accepted(command(BRDCMD_DACONVERTSCANINT, &x))) << brd::last_error_text();
}

// The threshold is half the depth: bits 7-0 at offset 6, bits 9-8 on page 2, which the
// KORMAN does not have.
TEST_F(FifoIntChecks, ThresholdWritesKormanAgainstTheOthers) {
  using brdtest::Writes;
  struct Case {
    uint8_t type;
    uint16_t revision;
    uint16_t depth;
    Writes writes; // to offsets 6 and 12 and the page-2 selection, in order
  };
  const Case cases[] = {
      {BRD_KORMAN, 0x30, 256, {{6, 128}}},
      {BRD_KORMAN, 0x30, 512, {{6, 0}}}, // the low 8 bits of 256
      {BRD_KORMANE, 82, 256, {{8, 2}, {12, 0}, {6, 128}}},
      {BRD_KORMANI, 96, 512, {{8, 2}, {12, 1}, {6, 0}}},
      {BRD_ARGOLA, 80, 1024, {{8, 2}, {12, 2}, {6, 0}}},
      {BRD_RUFEL, 81, 2048, {{8, 2}, {12, 0}, {6, 0}}},
      {BRD_KORMANI, 96, 1022, {{8, 2}, {12, 1}, {6, 255}}},
  };
  for (const Case &c : cases) {
    board(c.type, c.revision);
    regs().clear_log();
    BRDINTXFER x{};
    x.NumConversions = 2044UL * c.depth;
    x.ConversionRate = 1000.0f;
    x.FifoEnable = 1;
    x.FifoDepth = c.depth;
    x.SampleBuffer = g_samples;
    ad(x, false);
    Writes got;
    for (auto w : written())
      if (w.first == 6 || w.first == 12 || w == std::make_pair(8u, 2u)) got.push_back(w);
    EXPECT_EQ(got, c.writes) << int(c.type) << " depth " << c.depth;
  }
}

// The D/A set-up of all members but the KORMAN disarms types 2 and 16, resets the FIFO,
// sets the clock bits of offset 10 and switches the enhanced features on before the
// start; the KORMAN's goes straight to the start.
TEST_F(FifoIntChecks, DaSetUpPreparesTheBoardExceptOnTheKorman) {
  using brdtest::Writes;
  BRDINTXFER x{};
  x.NumConversions = 4;
  x.ConversionRate = 1000.0f;
  x.InternalClock = 1;
  x.ExternalControl2 = 1;
  x.HighChannel = 1;
  x.SampleBuffer = g_samples;
  BoardInfo *b = board(BRD_KORMAN);
  b->ActiveInts = 4; // type 4 runs: its enable stays
  regs().clear_log();
  EXPECT_TRUE(accepted(command(BRDCMD_DACONVERTSCANINT, &x)));
  EXPECT_TRUE(written().empty()); // the start then fails here: no registration

  b = board(BRD_KORMANE, 80);
  b->ActiveInts = 4;
  regs().set(10, 0x41);
  regs().clear_log();
  EXPECT_TRUE(accepted(command(BRDCMD_DACONVERTSCANINT, &x)));
  EXPECT_EQ(written(), (Writes{{9, 0x40}, {7, 0x02}, {10, 0x45}, {10, 0x47}, {8, 3}, {15, 0xA6}}));
}

} // namespace
