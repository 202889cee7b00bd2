// sbc_init_test.cpp - the single-board computers' initialisations on a scripted register
// file: the register traffic of a board that answers and of one that does not, whose
// slot is free afterwards; MIRADAII's pauses; the type-40 board, which touches no port
// until it is released and then stops both watchdog timers.
#include "sbc_fixture.h"

#include "boards/sbc_int.h"

#include <string>

namespace {

using brdtest::expect_error;
using brdtest::PortWrites;
using brdtest::rd;
using brdtest::W;
using brdtest::wr;
using Log = std::vector<sim::RegisterFile::Access>;

Log operator+(Log a, const Log &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Offset 2 holds 0x12 and echoes the test bytes; offset 3 reads 0xF5 (gain 1, scan on,
// busy bits); the FPGA revision is 0x21. Init block bytes 46 and 48 set: options 0xA0.
Log presence(uint32_t b) {
  return {wr(W::W8, b, 6),        rd(W::W8, b + 2, 0x12), wr(W::W8, b + 2, 0x55),
          rd(W::W8, b + 2, 0x55), wr(W::W8, b + 2, 0xAA), rd(W::W8, b + 2, 0xAA),
          wr(W::W8, b + 2, 0x12)};
}
Log defaults(uint32_t b, Log before_page = {}) {
  return Log{wr(W::W8, b, 6), wr(W::W8, b + 4, 0xA0)} + before_page +
         Log{rd(W::W8, b + 3, 0xF5), wr(W::W8, b + 3, 0x05), rd(W::W8, b + 15, 0x21),
             wr(W::W8, b, 0x10)};
}
Log refused(uint32_t b) {
  return {wr(W::W8, b, 6), rd(W::W8, b + 2, 0x12), wr(W::W8, b + 2, 0x55), rd(W::W8, b + 2, 0x54)};
}

struct Case {
  std::string name;
  uint8_t type;
  uint16_t base;
  std::vector<uint32_t> scratch, threshold; // scripted reads of offsets 2 and 5
  Log log;
  bool detected;
  uint32_t min_ms, max_ms; // the time the initialisation takes
};

const Case kCases[] = {
    {"MIRADAIII", BRD_MIRADAIII, 0x280, {}, {}, presence(0x280) + defaults(0x280), true, 0, 2},
    // MIRADAII switches its enhanced features on before it selects a page.
    {"MIRADAII", BRD_MIRADAII, 0x280, {}, {},
     presence(0x280) + defaults(0x280, {wr(W::W8, 0x281, 0xA5)}), true, 25, 40},
    {"MIRADA", BRD_MIRADA, 0x300, {}, {},
     presence(0x300) + Log{wr(W::W8, 0x305, 0), rd(W::W8, 0x305, 0)} + defaults(0x300), true, 0,
     2},
    {"MIRADAIII refused", BRD_MIRADAIII, 0x280, {0x12, 0x54}, {}, refused(0x280), false, 0, 2},
    {"MIRADAII refused", BRD_MIRADAII, 0x280, {0x12, 0x54}, {}, refused(0x280), false, 10, 20},
    {"MIRADA without the threshold echo", BRD_MIRADA, 0x300, {}, {1},
     presence(0x300) + Log{wr(W::W8, 0x305, 0), rd(W::W8, 0x305, 1)}, false, 0, 2},
};

class SbcInit : public brdtest::SbcTest {};

TEST_F(SbcInit, RegisterTrafficTimeAndOutcome) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    io().set(c.base + 2, 0x12);
    io().set(c.base + 3, 0xF5);
    io().set(c.base + 15, 0x21);
    if (!c.scratch.empty()) io().script(c.base + 2, c.scratch);
    if (!c.threshold.empty()) io().script(c.base + 5, c.threshold);
    io().clear_log();
    BRDINITPARAMS params{};
    params.BaseAddress = c.base;
    params.IntLevel = 5;
    params.Settings[46 - 6] = 1;
    params.Settings[48 - 6] = 1;
    params.BoardType = c.type;
    const uint32_t before = machine().clock().read_ms();
    BRDERROR rc = brd::router_for(c.type)(0, BRDCMD_INITBOARD, &params);
    const uint32_t took = machine().clock().read_ms() - before;
    EXPECT_EQ(io().log(), c.log);
    EXPECT_GE(took, c.min_ms);
    EXPECT_LE(took, c.max_ms);
    BoardInfo *board = brd::board_info(params.Handle);
    ASSERT_NE(board, nullptr);
    board->Reserved = 0;
    if (c.detected) {
      ASSERT_EQ(rc, 0) << brd::last_error_text();
      EXPECT_EQ(board->InUse, 1);
      EXPECT_EQ(board->LowChannel, 199);
      EXPECT_EQ(board->HighChannel, 199);
      EXPECT_EQ(board->Config.FpgaRevision, 0x21);
      EXPECT_EQ(board->IntEnableHook, &brd::sbc::enable_hook);
      ASSERT_EQ(brd::router_for(c.type)(params.Handle, BRDCMD_FREEBOARD, nullptr), 0);
    } else {
      expect_error(rc, 1, "HARDWARE FAILURE");
      EXPECT_EQ(board->InUse, 0);
      EXPECT_EQ(board->DriverContext, nullptr); // the registration is released
    }
    EXPECT_EQ(brd::allocate_slot(), +params.Handle); // the slot is free again
    brd::board_info(params.Handle)->Reserved = 0;
  }
}

// Its BaseAddress and IntLevel are not looked at; its release stops both timers.
TEST_F(SbcInit, Type40TouchesNoPortUntilItsReleaseStopsTheWatchdog) {
  BRDINITPARAMS params{};
  params.BoardType = 40;
  params.BaseAddress = 0x1234;
  params.IntLevel = 200;
  ASSERT_EQ(brd::router_for(40)(0, BRDCMD_INITBOARD, &params), 0) << brd::last_error_text();
  board_ = brd::board_info(params.Handle);
  handle_ = params.Handle;
  board_->Reserved = 0;
  EXPECT_TRUE(io().log().empty());
  EXPECT_EQ(board_->InUse, 1);
  EXPECT_EQ(board_->DioShadow[0], 0);
  EXPECT_EQ(board_->DioShadow[1], 0);
  int16_t sample = 0;
  expect_error(command(BRDCMD_ADSAMPLE, &sample), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");

  ASSERT_EQ(command(BRDCMD_FREEBOARD), 0);
  EXPECT_EQ(writes(), (PortWrites{{0x22, 0x13},
                                  {0x23, 0xC5},
                                  {0x22, 0x37},
                                  {0x23, 0xBF},
                                  {0x22, 0x13},
                                  {0x23, 0},
                                  {0x68, 0xBF}}));
  EXPECT_EQ(board_->InUse, 0);
  EXPECT_EQ(board_->DriverContext, nullptr);
}

} // namespace
