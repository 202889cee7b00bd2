// serial_port_test.cpp - the serial line module on a pseudo-terminal of the test's
// own: the line settings it leaves, bytes that pass untouched both ways, the read
// time-out, dropping what came unasked, and devices that cannot be used.
#include "hw/serial_port.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using brd::SerialPort;
using Bytes = std::vector<uint8_t>;

// Runs SerialPort against one side of a pseudo-terminal while the test plays the remote device on
// the master side: what the port writes is read back from the master, and what the master sends
// waits for the port's read. The fixture also holds its own descriptor on the same terminal path,
// opened before each test and closed after it. Terminal settings belong to the device and not to a
// descriptor, so this second hold can spoil them before an open and inspect them afterwards.
class SerialPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    terminal_ = line_.path();
    // A second hold on the line, to look at its settings and what waits on it.
    peer_ = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer_, 0);
  }
  // Runs even when the assertion in SetUp fails; peer_ is then -1 and close() merely returns an
  // error.
  void TearDown() override { ::close(peer_); }

  Bytes from_master(size_t count) { return line_.read(count, 2000); }
  void to_master(const Bytes &bytes) {
    line_.write(bytes);
    // Polling sees the input without consuming it, so the bytes stay queued for the port. Call
    // this after port.open(): on a line in canonical mode poll() would wait for a line end. One
    // waiting byte is enough to end the wait.
    pollfd p{peer_, POLLIN, 0}; // until the line's side holds them
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
  }

  brdtest::PseudoTerminal line_;
  int peer_ = -1;
  std::string terminal_;
};

TEST_F(SerialPortTest, TheLineIsRaw9600Baud8N1WithoutFlowControl) {
  termios tio{};
  ASSERT_EQ(tcgetattr(peer_, &tio), 0);
  tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
  tio.c_iflag |= IXON | IXOFF | ICRNL;
  tio.c_lflag |= ICANON | ECHO | ISIG;
  cfsetspeed(&tio, B38400);
  // Starts the line far from raw 8N1, so an open that leaves the settings alone cannot pass.
  // tcsetattr() succeeds if it could make any of the changes, so success here does not prove that
  // the terminal took them all.
  ASSERT_EQ(tcsetattr(peer_, TCSANOW, &tio), 0);

  SerialPort port;
  ASSERT_EQ(port.open(terminal_.c_str(), {}), SerialPort::OpenResult::Done);
  ASSERT_EQ(tcgetattr(peer_, &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

TEST_F(SerialPortTest, BytesPassUntouchedBothWays) {
  SerialPort port;
  ASSERT_EQ(port.open(terminal_.c_str(), {1, 1000}), SerialPort::OpenResult::Done);
  // Line ends, ^C, XON/XOFF and DEL: nothing is translated or taken by the line.
  const Bytes awkward = {0x0A, 0x0D, 0x03, 0x11, 0x13, 0x7F, 0xFF, 0x00};
  ASSERT_TRUE(port.write(awkward.data(), awkward.size()));
  EXPECT_EQ(from_master(awkward.size()), awkward);
  to_master(awkward);
  Bytes got(awkward.size());
  size_t count = 0;
  EXPECT_TRUE(port.read(got.data(), got.size(), &count));
  EXPECT_EQ(count, awkward.size());
  EXPECT_EQ(got, awkward);
}

TEST_F(SerialPortTest, AShortReplyEndsAtTheTimeOut) {
  SerialPort port;
  // The per-byte share counts the 5 bytes asked for, not the 2 that arrive. Only a lower bound is
  // checked, so a slow machine does not fail the test.
  ASSERT_EQ(port.open(terminal_.c_str(), {2, 10}), SerialPort::OpenResult::Done);
  to_master({0x32, 0x32});
  uint8_t reply[5] = {};
  size_t count = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.read(reply, sizeof reply, &count));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)); // 10 + 2 x 5
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(reply[1], 0x32);
}

TEST_F(SerialPortTest, WhatCameUnaskedIsDropped) {
  SerialPort port;
  ASSERT_EQ(port.open(terminal_.c_str(), {0, 5}), SerialPort::OpenResult::Done);
  to_master({0x32, 0x32, 0x0B, 0x01, 0x11});
  // to_master() has already seen input waiting, so there is something to drop; a leftover would
  // make the read below return 0x32 instead of 0x3C.
  port.discard_input();
  to_master({0x3C});
  uint8_t byte = 0;
  size_t count = 0;
  EXPECT_TRUE(port.read(&byte, 1, &count));
  EXPECT_EQ(byte, 0x3C);
}

TEST_F(SerialPortTest, DevicesThatCannotServe) {
  SerialPort port;
  EXPECT_EQ(port.open("/nonexistent/ttyS3", {}), SerialPort::OpenResult::NoDevice);
  EXPECT_EQ(port.open("", {}), SerialPort::OpenResult::NoDevice);
  EXPECT_EQ(port.open("/dev/null", {}), SerialPort::OpenResult::Refused); // not a terminal
  EXPECT_FALSE(port.is_open());
  uint8_t byte = 0x5A;
  // Starts at 1 so that the check below proves a refused read sets the count to 0.
  size_t count = 1;
  EXPECT_FALSE(port.write(&byte, 1));
  EXPECT_FALSE(port.read(&byte, 1, &count));
  EXPECT_EQ(count, 0u);
  // Opening again replaces the line; a failed open leaves none.
  ASSERT_EQ(port.open(terminal_.c_str(), {}), SerialPort::OpenResult::Done);
  ASSERT_EQ(port.open(terminal_.c_str(), {}), SerialPort::OpenResult::Done);
  EXPECT_TRUE(port.write(&byte, 1));
  EXPECT_EQ(port.open("/dev/null", {}), SerialPort::OpenResult::Refused);
  EXPECT_FALSE(port.is_open());
}

TEST_F(SerialPortTest, AHungUpLineFailsAtOnce) {
  SerialPort port;
  // With a 2000 ms time-out, a return within 1000 ms can only come from the hang-up and not from
  // the time-out running out.
  ASSERT_EQ(port.open(terminal_.c_str(), {0, 2000}), SerialPort::OpenResult::Done);
  line_.hang_up();
  uint8_t reply[5];
  size_t count = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.read(reply, sizeof reply, &count));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_FALSE(port.write(reply, 1));
}

} // namespace
