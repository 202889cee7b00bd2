// native_service_concurrency_test.cpp - the native service thread: a UIO-style node
// (pipes standing in for /dev/uioN) gives one routine run and one re-enable per event;
// the thread starts and stops with connections of both kinds; the polled service asks
// the family's work question at its interval and stops with the board.
#include "native_fixture.h"

#include "hw/driver.h"
#include "hw/platform/native_interrupts.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/routines.h"
#include "hw/service/service.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kTestFamily = 201; // no board of the library's has it
constexpr uint8_t kBoard = 3;

std::atomic<int> g_runs{0};
std::atomic<int> g_questions{0};

bool counting_routine(brd::service::Service &, uint8_t board) {
  if (board == kBoard) g_runs.fetch_add(1);
  return true;
}

bool never_pending(brd::service::Service &, uint8_t) {
  g_questions.fetch_add(1);
  return false;
}

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
};

// Waits up to a bound for `fd` to have something to read.
bool readable(int fd, int ms = 5000) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

class NativeServiceThread : public ::testing::Test {
protected:
  void SetUp() override {
    g_runs = 0;
    g_questions = 0;
    brd::service::set_routine(kTestFamily, counting_routine);
    brd::BRDPLUG_BOARD_INFO info{};
    info.Board = kBoard;
    info.Family = kTestFamily;
    ASSERT_EQ(service_.call(brd::plugin_message(brd::BRDPLUG_SET_BOARD_INFO, kBoard), &info), 0u);
  }
  void TearDown() override { brd::service::set_routine(kTestFamily, nullptr); }

  brd::service::Service service_;
};

TEST_F(NativeServiceThread, OneRoutineRunAndOneReenablePerEvent) {
  Pipe events, enables;
  brd::native::NativeInterrupts source(service_, 100);
  ASSERT_TRUE(source.connect_uio(1, {events.reader(), enables.writer(), false}, kBoard));
  constexpr int kEvents = 5;
  for (int i = 1; i <= kEvents; ++i) {
    int32_t count = i; // the node's read gives the interrupt count
    ASSERT_EQ(write(events.writer(), &count, sizeof count), 4);
    ASSERT_TRUE(readable(enables.reader())) << "no re-enable for event " << i;
    int32_t enable = 0;
    ASSERT_EQ(read(enables.reader(), &enable, sizeof enable), 4);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(g_runs.load(), i);
  }
  source.disconnect(1);
  int32_t count = 99;
  ASSERT_EQ(write(events.writer(), &count, sizeof count), 4);
  EXPECT_FALSE(readable(enables.reader(), 20)); // gone with the disconnect
  EXPECT_EQ(g_runs.load(), kEvents);
}

// A node that ends (its writer gone) is no longer waited on; the others are still served.
TEST_F(NativeServiceThread, ANodeThatEndsIsLetGoAndTheOthersServed) {
  brdtest::ScopedEnv quiet("BRDLIB_QUIET", "1");
  Pipe ended, events, enables;
  brd::native::NativeInterrupts source(service_, 100);
  ASSERT_TRUE(source.connect_uio(1, {ended.reader(), enables.writer(), false}, kBoard));
  ASSERT_TRUE(source.connect_uio(2, {events.reader(), enables.writer(), false}, kBoard));
  close(ended.fds[1]);
  ended.fds[1] = -1;
  int32_t count = 1;
  ASSERT_EQ(write(events.writer(), &count, sizeof count), 4);
  ASSERT_TRUE(readable(enables.reader()));
  int32_t enable = 0;
  ASSERT_EQ(read(enables.reader(), &enable, sizeof enable), 4);
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_FALSE(readable(enables.reader(), 20)); // the ended node gave no event
}

TEST_F(NativeServiceThread, StartsAndStopsWithConnectionsOfBothKinds) {
  for (int round = 0; round < 20; ++round) {
    Pipe events, enables;
    brd::native::NativeInterrupts source(service_, 50);
    ASSERT_TRUE(source.connect_uio(1, {events.reader(), enables.writer(), false}, kBoard));
    source.connect_polled(2, kBoard);
    int32_t count = 1;
    ASSERT_EQ(write(events.writer(), &count, sizeof count), 4);
    if (round % 2) source.disconnect(2);
    // The source goes with an event perhaps still under way.
  }
  SUCCEED();
}

// Through the library: a raw board on the /dev/port stand-in, polled, its family given
// a work question that counts itself.
class NativePolled : public brdtest::NativeTest {
protected:
  void SetUp() override {
    NativeTest::SetUp();
    g_questions = 0;
    brd::service::register_family_pending(127, never_pending);
    use_stand_ins();
    setenv("BRDLIB_POLL_US", "200", 1);
    install();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0);
  }
  void TearDown() override {
    NativeTest::TearDown();
    brd::service::register_family_pending(127, nullptr);
    unsetenv("BRDLIB_POLL_US");
  }
};

TEST_F(NativePolled, TheWorkQuestionIsAskedWhileTheBoardRunsAndNotAfter) {
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 7;
  params.RangeLength = 8;
  BRDHANDLE handle = 0;
  ASSERT_EQ(brdInitBoard(BRDTYPE_RAW, &params, &handle), 0);
  // The question is asked only of a board with an operation enabled.
  auto *source = static_cast<brd::NativePlatform *>(brd::installed_platform())->interrupts();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->poll_us(), 200u);
  uint32_t word = 0; // the user interrupt's type (mask 0x100), as its start would send it
  ASSERT_EQ(brd::PluginCall(brd::plugin_message(brd::BRDPLUG_INT_ENABLE, handle, 0x100), &word), 0u);
  for (int i = 0; i < 2000 && g_questions.load() < 5; ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_GE(g_questions.load(), 5);
  ASSERT_EQ(brdFreeBoard(handle), 0);
  int after = g_questions.load();
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(g_questions.load(), after);
}

} // namespace
