// pty_line_concurrency_test.cpp - the serial line's thread against a client on the
// terminal, and stopped while requests and replies are still under way.
#include "sim/devices/nuvik_firmware.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

TEST(PtyLineConcurrency, RepliesComeBackInOrderWhileTestsSetTheInputs) {
  std::string error;
  std::unique_ptr<sim::NuvikBoard> board = sim::NuvikBoard::open(&error);
  ASSERT_NE(board, nullptr) << error;
  int fd = ::open(board->terminal().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done{false};
  std::thread setter([&] { // the other port, while the line's thread reads port 1
    for (uint8_t v = 0; !done.load(); ++v)
      board->firmware().set_input(0, v);
  });
  const uint8_t request[] = {0x32, 0x32, 0x0B, 0x01, 0x01};
  board->firmware().set_input(1, 0x40);
  int wrong = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(::write(fd, request, sizeof request), static_cast<ssize_t>(sizeof request));
    uint8_t reply[5] = {};
    size_t got = 0;
    while (got < sizeof reply) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      ssize_t n = ::read(fd, reply + got, sizeof reply - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != sizeof reply || reply[4] != 0x40) ++wrong;
  }
  done = true;
  setter.join();
  ::close(fd);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(board->firmware().frames(), 200u);
}

// The line goes while a client keeps writing to it and never reads its replies.
TEST(PtyLineConcurrency, StopsWhileTrafficIsUnderWay) {
  for (int round = 0; round < 20; ++round) {
    std::string error;
    std::unique_ptr<sim::NuvikBoard> board = sim::NuvikBoard::open(&error);
    ASSERT_NE(board, nullptr) << error;
    int fd = ::open(board->terminal().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::atomic<bool> stop{false};
    std::thread client([&] {
      const uint8_t request[] = {0x32, 0x32, 0x0B, 0x01, 0x00};
      while (!stop.load())
        if (::write(fd, request, sizeof request) < 0) std::this_thread::yield();
    });
    while (board->firmware().frames() < 10)
      std::this_thread::yield();
    board.reset(); // stops the line's thread while the client still writes
    stop = true;
    client.join();
    ::close(fd);
  }
}

// Replies that nobody reads fill the line until the firmware cannot send; the stop
// still ends its thread.
TEST(PtyLineConcurrency, StopsWhenItsRepliesFillTheLine) {
  std::string error;
  std::unique_ptr<sim::NuvikBoard> board = sim::NuvikBoard::open(&error);
  ASSERT_NE(board, nullptr) << error;
  int fd = ::open(board->terminal().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const uint8_t request[] = {0x32, 0x32, 0x0B, 0x01, 0x00};
  uint64_t seen = 0;
  for (int still = 0; still < 5;) { // until five looks in a row find no new frame
    for (int i = 0; i < 256 && ::write(fd, request, sizeof request) > 0; ++i) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    uint64_t now = board->firmware().frames();
    still = now == seen ? still + 1 : 0;
    seen = now;
  }
  board.reset();
  ::close(fd);
}

} // namespace
