// fifo_family_test.cpp - the FIFO family's initialisation results and its commands that
// need no later operation: enhanced features, pause, and refusals.
#include "boards_fixture.h"

#include <vector>

namespace {

using brdtest::BoardTest;
using brdtest::expect_error;
using brdtest::W;
using brdtest::wr;

// Each test gets its board from board(), which leaves an empty access log, so whatever the log
// holds later came from the commands under test. The fixture keeps only a pointer to the register
// file, which add_register_file() hands out by reference.
class FifoFamily : public BoardTest {
protected:
  // A board whose offset 11 answers the detection, FPGA revision 0x42.
  uint16_t board(uint8_t type) {
    file_ = &add_register_file(0x300, 16);
    file_->set(15, 0x42);
    BRDINITPARAMS params = block(0x300, 5);
    params.Settings56[4] = 0xFF; // block bytes 60 and 61: not the revision's high byte
    params.Settings56[5] = 0xFF;
    EXPECT_EQ(init(type, params), 0) << brd::last_error_text();
    file_->clear_log();
    return params.Handle;
  }
  sim::RegisterFile *file_ = nullptr;
};

TEST_F(FifoFamily, FpgaRevisionIsTheLowByteOfPage3Offset15) {
  uint16_t h = board(BRD_KORMAN);
  // A 0xFF taken from the parameter block as the high byte would make this 0xFF42.
  EXPECT_EQ(+brd::board_info(h)->Config.FpgaRevision, 0x0042);
}

TEST_F(FifoFamily, CallersClockReads10MHzAfterAFailedDetection) {
  sim::RegisterFile &file = add_register_file(0x300, 16);
  file.script(11, {0x00, 0x05});
  BRDINITPARAMS params = block(0x300, 5);
  // Differs from 10 MHz, so the last check proves that init wrote to the caller's record although
  // it failed.
  params.ClockFrequency = 8000000;
  expect_error(init(BRD_KORMANI, params), 1, "HARDWARE FAILURE");
  EXPECT_EQ(+params.ClockFrequency, 10000000u);
}

TEST_F(FifoFamily, EnhancedFeaturesCommandOnTheMembersThatHaveThem) {
  for (uint8_t type : {BRD_KORMANE, BRD_RUFEL, BRD_KORMANI, BRD_ARGOLA}) {
    SCOPED_TRACE(int(type));
    uint16_t h = board(type);
    // Zero must write 0xA7 and nonzero 0xA6; 5 shows that the value need not be 1.
    uint32_t off = 0, on = 5;
    EXPECT_EQ(command(h, BRDCMD_ENHANCEDFEATURESENABLE, &off), 0);
    EXPECT_EQ(command(h, BRDCMD_ENHANCEDFEATURESENABLE, &on), 0);
    EXPECT_EQ(file_->log(), (std::vector{wr(W::W8, 0x308, 3), wr(W::W8, 0x30F, 0xA7),
                                         wr(W::W8, 0x308, 3), wr(W::W8, 0x30F, 0xA6)}));
    // The board is freed while its registers are still attached; detaching them then clears 0x300
    // for the next member's board().
    free_all();
    machine().io().detach(*file_);
  }
}

TEST_F(FifoFamily, KormanRefusesWhatItHasNot) {
  uint16_t h = board(BRD_KORMAN);
  uint32_t on = 1;
  expect_error(command(h, BRDCMD_ENHANCEDFEATURESENABLE, &on), 4,
               "OPERATION NOT SUPPORTED BY SOFTWARE");
  expect_error(command(h, BRDCMD_DASETSETTINGS), 4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  // One check covers both refusals, since nothing clears the log between them.
  EXPECT_TRUE(file_->log().empty());
}

TEST_F(FifoFamily, PauseAndResumeAnswerZeroAndTouchNothing) {
  uint16_t h = board(BRD_KORMAN);
  // Planted so that the last check can tell an untouched error record from one that a successful
  // command cleared.
  brd::set_error(9, "EARLIER");
  EXPECT_EQ(command(h, BRDCMD_PAUSEOP), 0);
  EXPECT_EQ(command(h, BRDCMD_RESUMEOP), 0);
  EXPECT_TRUE(file_->log().empty());
  EXPECT_STREQ(brd::last_error_text(), "EARLIER");
}

} // namespace
