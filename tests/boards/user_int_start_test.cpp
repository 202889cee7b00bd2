// user_int_start_test.cpp - the user-interrupt start of every board family as a table:
// the checks and their texts, the type chosen by IntSource, the ServiceCode the
// interrupt service is given, the callback in mode 2 and whether the source is armed.
#include "user_int_fixture.h"

#include "boards/user_int_table.h"
#include "hw/service/plugin_messages.h"

#include <cmath>
#include <limits>

namespace {

using brdtest::user_int;
using brdtest::UserIntTest;

constexpr const char *kHertz = "INVALID HERTZ SPECIFIED";
constexpr const char *kDaOrUser = "D/A OR USER INTERRUPT ALREADY IN PROGRESS";
constexpr const char *kUserBusy = "USER INTERRUPT ALREADY IN PROGRESS";
constexpr const char *kFendaSource = "INVALID CLK or INT SOURCE";
constexpr const char *kTessinRate = "INVALID FREQUENCY SPECIFIED..MAX = 50MHZ";
constexpr const char *kTessinClock =
    "Invalid Clock Source specified. Valid values are 0=50Mhz,1=5Mhz or 2 = EXTERNAL";
constexpr const char *kTessinCounter = "CounterSetRateSingle in Userint failed!!";

float above(float hz) {
  return std::nextafter(hz, std::numeric_limits<float>::infinity());
}

struct Case {
  uint8_t type;
  brd::Operation direct; // types without a module: the family's start, run directly
  uint8_t source, clock;
  float rate;
  uint32_t running;  // ActiveInts before the start
  uint32_t int_type; // the caller's IntType before the start
  BRDERROR rc;       // expected
  const char *text;  // on failure
  uint32_t chosen;   // IntType afterwards, on success
  uint8_t service;   // ServiceCode given to the service
  bool armed;        // IntEnableHook called with the chosen type
  bool null_func = false;
};

constexpr brd::Operation kSbc = brd::user_int_op<brd::kSbcUserInt>;

std::vector<Case> cases() {
  std::vector<Case> all;
  // The single-board computers: 0 -> 16, else 4; ServiceCode 0; armed.
  for (uint8_t type : {19, 25, 28, 33, 35, 42}) {
    brd::Operation direct = (type == 25 || type == 33 || type == 42) ? kSbc : nullptr;
    all.push_back({type, direct, 0, 1, 0, 0, 0, 0, nullptr, 16, 0, true});
    all.push_back({type, direct, 5, 1, 100000, 0, 0, 0, nullptr, 4, 0, true});
    all.push_back({type, direct, 0, 1, above(100000), 0, 0, 5, kHertz, 0, 0, false});
    all.push_back({type, direct, 1, 1, 0, 2, 0, 6, kDaOrUser, 0, 0, false});
    all.push_back({type, direct, 0, 1, 0, 16, 0, 6, kDaOrUser, 0, 0, false});
  }
  // The FIFO family: 1 -> 4, else 16; ServiceCode 8; armed.
  for (uint8_t type : {12, 27, 32, 34, 36}) {
    all.push_back({type, nullptr, 0, 1, 0, 0, 0, 0, nullptr, 16, 8, true});
    all.push_back({type, nullptr, 7, 1, 0, 0, 0, 0, nullptr, 16, 8, true});
    all.push_back({type, nullptr, 1, 1, 0, 2 | 16, 0, 0, nullptr, 4, 8, true});
    all.push_back({type, nullptr, 0, 1, 0, 2, 0, 6, kDaOrUser, 0, 0, false});
    all.push_back({type, nullptr, 3, 1, 0, 16, 0, 6, kDaOrUser, 0, 0, false});
    all.push_back({type, nullptr, 0, 1, above(10000000), 0, 0, 5, kHertz, 0, 0, false});
    all.push_back({type, nullptr, 0, 1, 10000000, 0, 0, 0, nullptr, 16, 8, true});
  }
  const Case others[] = {
      // KORVAB: always 16.
      {15, nullptr, 1, 0, 100000, 0, 0, 0, nullptr, 16, 8, true},
      {15, nullptr, 0, 0, above(100000), 0, 0, 5, kHertz, 0, 0, false},
      {15, nullptr, 0, 0, 0, 2, 0, 6, kDaOrUser, 0, 0, false},
      // KORVELB: no limit with ClockSource 1, its own busy text.
      {16, nullptr, 0, 1, 2e5f, 0, 0, 0, nullptr, 16, 8, true},
      {16, nullptr, 0, 0, above(100000), 0, 0, 5, kHertz, 0, 0, false},
      {16, nullptr, 0, 1, 0, 16, 0, 6, "D/A INTERRUPT OR USER INTERRUPT ALREADY IN PROGRESS", 0, 0,
       false},
      // JANTOR: 0 -> 16, 1 -> 4, others keep IntType; busy only for source 0.
      {20, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 16, 15, true},
      {20, nullptr, 1, 0, 0, 16, 0, 0, nullptr, 4, 15, true},
      {20, nullptr, 2, 0, 0, 0, 32, 0, nullptr, 32, 15, true},
      {20, nullptr, 0, 0, 0, 2, 0, 6, kDaOrUser, 0, 0, false},
      {20, nullptr, 1, 0, above(10000000), 0, 0, 5, kHertz, 0, 0, false},
      // KORSIL: 1 -> 4, 2 -> 64, else 16; limit only for source 0 on clock 0; no busy test.
      {22, nullptr, 0, 0, 0, 2 | 16, 0, 0, nullptr, 16, 11, true},
      {22, nullptr, 1, 0, 0, 0, 0, 0, nullptr, 4, 11, true},
      {22, nullptr, 2, 0, 0, 0, 0, 0, nullptr, 64, 11, true},
      {22, nullptr, 3, 0, 0, 0, 0, 0, nullptr, 16, 11, true},
      {22, nullptr, 0, 0, above(100000), 0, 0, 5, kHertz, 0, 0, false},
      {22, nullptr, 0, 1, above(100000), 0, 0, 0, nullptr, 16, 11, true},
      // FENDA: always 8; rate, then sources, then busy.
      {10, nullptr, 8, 2, 4000000, 0, 0, 0, nullptr, 8, 0, true},
      {10, nullptr, 9, 0, above(4000000), 0, 0, 5, kHertz, 0, 0, false},
      {10, nullptr, 9, 0, 0, 8, 0, 5, kFendaSource, 0, 0, false},
      {10, nullptr, 0, 3, 0, 0, 0, 5, kFendaSource, 0, 0, false},
      {10, nullptr, 0, 0, 0, 8, 0, 6, kUserBusy, 0, 0, false},
      // TESSIN: always 8, ServiceCode 0x71, not armed; the busy test is on type 16. A
      // rate within the limit needs the board's counter, which cannot be programmed.
      {37, nullptr, 0, 2, 0, 8, 0, 0, nullptr, 8, 0x71, false},
      {37, nullptr, 0, 2, 50000000, 8, 0, 5, kTessinCounter, 0, 0, false},
      {37, nullptr, 1, 0, 1000, 0, 0, 5, kTessinCounter, 0, 0, false},
      {37, nullptr, 0, 3, above(50000000), 0, 0, 5, kTessinRate, 0, 0, false},
      {37, nullptr, 0, 3, 0, 16, 0, 5, kTessinClock, 0, 0, false},
      {37, nullptr, 0, 0, 0, 16, 0, 6, kUserBusy, 0, 0, false},
      // NEDRAHEX: null function, rate, then the caller's IntType.
      {39, nullptr, 0, 0, 50000000, 0, 0, 0, nullptr, 8, 3, false},
      {39, nullptr, 0, 0, above(50000000), 0, 8, 5, "USER FUNCTION IS NULL!", 0, 0, false, true},
      {39, nullptr, 0, 0, above(50000000), 0, 8, 5,
       "INVALID FREQUENCY SPECIFIED! Max rate: 50000000 Hz (50MHz)", 0, 0, false},
      {39, nullptr, 0, 0, 0, 0, 8, 6, "USER INTERRUPT ALREADY IN PROGRESS!", 0, 0, false},
      // No checks: type and ServiceCode only.
      {1, nullptr, 3, 0, 0, 0, 0, 0, nullptr, 8, 9, true},
      {7, nullptr, 0, 0, 0, 8, 0, 0, nullptr, 8, 6, true},
      {29, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 8, 6, true},
      {26, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 8, 6, false},
      {26, nullptr, 3, 1, 1000, 0, 0, 0, nullptr, 8, 6, false},
      {6, nullptr, 1, 0, 0, 0, 0, 0, nullptr, 4, 0, false},
      {30, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 4, 0, false},
      {13, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 8, 0, false},
      {127, nullptr, 2, 0, 0, 1, 0, 0, nullptr, 8, 0, false}, // type 8 claims ActiveInts
  };
  all.insert(all.end(), std::begin(others), std::end(others));
  return all;
}

std::string describe(const Case &c) {
  return "type " + std::to_string(c.type) + " source " + std::to_string(c.source) + " clock " +
         std::to_string(c.clock) + " rate " + std::to_string(c.rate) + " running " +
         std::to_string(c.running);
}

void PrintTo(const Case &c, std::ostream *os) {
  *os << describe(c);
}

class UserIntStartTable : public UserIntTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UserIntStartTable, ChecksTypeServiceCodeAndArming) {
  const Case &c = GetParam();
  SCOPED_TRACE(describe(c));
  BoardInfo *board = c.direct ? registered(c.type) : init(c.type);
  ASSERT_NE(board, nullptr);
  record_arming(board);
  board->ActiveInts = c.running;
  BRDUSERINT r = user_int(c.source, c.clock, c.rate, c.int_type);
  if (c.null_func) r.Func = nullptr;

  BRDERROR rc = c.direct ? c.direct(board, &r) : command(board, BRDCMD_USERINT, &r);
  if (c.rc) {
    brdtest::expect_error(rc, c.rc, c.text);
    EXPECT_EQ(uint32_t{r.IntType}, c.int_type);
    EXPECT_EQ(board->IntActive, 0);
    EXPECT_EQ(board->ActiveInts, c.running);
    EXPECT_TRUE(brdtest::UserIntTest::arms().empty());
    for (uint32_t i = 0; i < brd::kIntTypes; ++i)
      EXPECT_FALSE(service_type(board, i).enabled) << i;
    return;
  }
  ASSERT_EQ(rc, 0) << brd::last_error_text();
  ASSERT_EQ(uint32_t{r.IntType}, c.chosen);
  uint32_t index = static_cast<uint32_t>(__builtin_ctz(c.chosen));
  const brd::IntOperation &op = board->IntOperation[index];
  EXPECT_EQ(op.ServiceCode, c.service);
  EXPECT_EQ(op.UserMode, 2);
  EXPECT_EQ(op.UserFunc, brdtest::UserIntTest::callback);
  EXPECT_EQ(board->IntActive, 1);
  EXPECT_EQ(board->ActiveInts, c.type == 127 ? c.chosen : c.running | c.chosen);

  brd::service::TypeState service = service_type(board, index);
  EXPECT_TRUE(service.enabled);
  EXPECT_EQ(service.info.TypeMask, c.chosen);
  EXPECT_EQ(service.info.ServiceCode, c.service);
  EXPECT_EQ(service.info.CallbackOnly, 1); // mode 2 when the service was told
  EXPECT_EQ(service.info.TransferKind, brd::kTransferCallback);

  if (c.armed)
    EXPECT_EQ(brdtest::UserIntTest::arms(), std::vector<uint32_t>{c.chosen});
  else
    EXPECT_TRUE(brdtest::UserIntTest::arms().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, UserIntStartTable, ::testing::ValuesIn(cases()));

} // namespace
