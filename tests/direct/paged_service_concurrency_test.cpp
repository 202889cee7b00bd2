// paged_service_concurrency_test.cpp - the service routine of the paged boards selects
// page 7 while the program is in the middle of its own paged accesses: with service and
// event threads running, the program's reads always reach the page it selected, and
// every request is acknowledged.
#include "direct_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace brdtest {
namespace {

std::atomic<int> g_calls{0};
void count_call(void *) {
  g_calls.fetch_add(1);
}

class PagedServiceThreads : public SimTest {
protected:
  void SetUp() override {
    SimTest::SetUp();
    brd::clear_registry();
    ASSERT_EQ(brd::DriverOpen(), 0);
  }
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h)
      if (brd::board_info(h)->InUse) TAVORFreeBoard(h);
    brd::DriverShutdown();
    SimTest::TearDown();
  }
};

TEST_F(PagedServiceThreads, ProgramPagesSurviveTheServiceRoutine) {
  sim::DirectBoardConfig c = tavor_config();
  auto &model = machine().add_device<sim::DirectBoard>(
      0x300, sim::DirectBoard::kLength, machine().clock(), c, &machine().irq_line(5));
  model.set_digital_input(2, 0x5A);
  BRDINITPARAMS params{};
  params.BoardType = BRDTYPE_TAVOR;
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  TAVORINFO info{};
  ASSERT_EQ(TAVORInitBoard(&params, &info), 0);
  BoardInfo *board = BRDGetBoardInfo(params.Handle);
  g_calls = 0;
  TAVORUSERINT u{};
  u.UserFunc = count_call;
  u.Source = 2;
  ASSERT_EQ(TAVORUserInterruptConfig(board, &u), 0);
  ASSERT_EQ(TAVORUserInterruptRun(board, 2, 0, 0), 0);

  std::atomic<bool> done{false};
  std::thread source([&] {
    for (int i = 0; i < 300 && !done.load(); ++i) {
      model.pulse_source(2);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  int wrong = 0;
  for (int i = 0; i < 3000; ++i) {
    uint8_t byte = 0;
    TAVORDIOInputByte(board, 2, &byte); // page 2
    uint32_t id = 0;
    BRDRegisterRead(board, 0, 15, &id); // the page register itself: page 0 again
    if (byte != 0x5A || id != 0) ++wrong;
  }
  done = true;
  source.join();
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < 5000 && model.irq_asserted(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(model.irq_asserted());
  EXPECT_GT(g_calls.load(), 0);
  ASSERT_EQ(TAVORUserInterruptCancel(board, 2), 0);
}

} // namespace
} // namespace brdtest
