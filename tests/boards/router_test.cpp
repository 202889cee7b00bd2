// router_test.cpp - the router every board type shares: init, free, lookup, the
// descriptor's command table, error 4 for the rest.
#include "boards/descriptor.h"
#include "core/errors.h"
#include "core/registry.h"

#include <gtest/gtest.h>

namespace {

// Builds a small board descriptor at compile time and sends commands straight to brd::route,
// without going through the board type lookup. The descriptor's table joins the lifecycle
// commands, two stub operations and one command marked as not built. The stubs store their
// arguments in these globals and return values of their own, so a test can tell which function ran
// and with what. Globals keep their values between tests, so a test that expects no call resets
// g_board first.
BoardInfo *g_board = nullptr;
void *g_record = nullptr;
uint16_t g_released = 0xFFFF;

// 42 and 43 differ from every error code expected from the router here, so a result names the stub
// that produced it.
BRDERROR remember(BoardInfo *board, void *record) {
  g_board = board;
  g_record = record;
  return 42;
}
BRDERROR other(BoardInfo *, void *) {
  return 43;
}
BRDERROR release(uint16_t handle) {
  g_released = handle;
  return 0;
}

// Two pieces, given out of order: the table is sorted and both are found.
constexpr auto kTable = brd::command_table(std::array{brd::Command{0x5002, other}},
                                           std::array{brd::Command{0x1001, remember}});
// Both checks run at compile time. The second table holds code 1 twice with different functions,
// and must be reported as not unique.
static_assert(brd::codes_unique(kTable));
static_assert(!brd::codes_unique(brd::command_table(std::array{brd::Command{1, other}},
                                                    std::array{brd::Command{1, remember}})));

// Base addresses start at 0x200, so 0x1FF is the highest value that is too low.
constexpr brd::BoardModule kModule{
    .base_low = 0x200, .base_high = 0x300, .irq = {brd::kAnyLevel}, .release = release};
// kTable is itself a finished table and is merged again here with the other pieces.
constexpr auto kCommands =
    brd::command_table(brd::kIsaLifecycle, kTable, brd::kNotBuilt<BRDCMD_DACONVERT>);
constexpr brd::BoardDescriptor kDescriptor{
    .type = 12, .router = brd::RouterKind::Routed, .module = &kModule, .commands = kCommands};

// Uses slot 3 with the descriptor's type 12. No TearDown is needed for lifetimes, as the slot is
// given no pointer to a fixture member.
class Router : public ::testing::Test {
protected:
  void SetUp() override {
    brd::clear_registry();
    board_ = brd::board_info(3);
    board_->InUse = 1;
    board_->Config.BoardType = 12;
  }
  BRDERROR route(uint16_t handle, uint16_t code, void *record = nullptr) {
    return brd::route(kDescriptor, handle, code, record);
  }
  BoardInfo *board_ = nullptr;
};

TEST_F(Router, TableOperationGetsTheBoardAndTheRecordAndItsResultIsReturned) {
  int16_t sample = 0;
  EXPECT_EQ(route(3, 0x1001, &sample), 42);
  EXPECT_EQ(g_board, board_);
  // The same address arrives, so an operation works directly on the caller's record.
  EXPECT_EQ(g_record, &sample);
  EXPECT_EQ(route(3, 0x5002), 43);
}

TEST_F(Router, CodeOutsideTheTableIsRefusedWithError4) {
  BRDERROR rc = route(3, 0x2004);
  EXPECT_EQ(rc, 4);
  EXPECT_EQ(brd::last_error_code(), 4);
  EXPECT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
}

TEST_F(Router, CommandAcceptedButNotBuiltIsRefusedWithError4) {
  g_board = nullptr;
  EXPECT_EQ(route(3, BRDCMD_DACONVERT), 4);
  // Still null: the code is in the table, but no stub was called for it.
  EXPECT_EQ(g_board, nullptr);
  EXPECT_STREQ(brd::last_error_text(), "OPERATION NOT SUPPORTED BY SOFTWARE");
}

TEST_F(Router, HandleWithoutRecordIsRefusedWith14BeforeTheTable) {
  g_board = nullptr;
  // 0x1001 is a valid code that would return 42, so 14 shows that the handle is checked first.
  EXPECT_EQ(route(16, 0x1001), 14);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD TYPE SPECIFIED");
  EXPECT_EQ(g_board, nullptr);
}

TEST_F(Router, FreeGoesToTheReleaseWithTheHandle) {
  EXPECT_EQ(route(3, BRDCMD_FREEBOARD), 0);
  // The release receives the handle, not the board pointer that table operations get.
  EXPECT_EQ(g_released, 3);
}

TEST_F(Router, InitGoesToTheModulesInitialisation) {
  BRDINITPARAMS params{};
  params.BaseAddress = 0x1FF; // below the module's range
  EXPECT_EQ(route(0, BRDCMD_INITBOARD, &params), 5);
  EXPECT_STREQ(brd::last_error_text(), "INVALID BASE ADDRESS SPECIFIED");
}

} // namespace
