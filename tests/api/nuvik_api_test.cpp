// nuvik_api_test.cpp - the serial-attached NUVIK through the C API: against the
// firmware model that a machine-file line puts on a pseudo-terminal, the frames on
// the line as the trace shows them; against a pseudo-terminal of the test's own, a
// firmware that never answers and one whose reply comes too late.
#include "brdlib.h"
#include "support/machine_file.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

BRDERROR init_nuvik(BRDHANDLE *handle) {
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  return brdInitBoard(BRD_NUVIK, &params, handle);
}

// A last error of the test's own, so that a call that records nothing shows it.
void mark_last_error() {
  uint8_t code = 0;
  ASSERT_EQ(brdGetBoardMacro("BRD_NONE", &code), 5);
}
void expect_marked_last_error() {
  BRDLASTERROR last{};
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_EQ(last.Code, 5);
  EXPECT_STREQ(last.Text, "INVALID BOARD MACRO");
}

class NuvikApi : public ::testing::Test {
protected:
  void TearDown() override {
    if (capturing_) testing::internal::GetCapturedStderr();
    brdFree();
    unsetenv("BRDLIB_SIM_MACHINE");
    unsetenv("BRDLIB_SIM_TRACE");
    unsetenv("BRDLIB_SERIAL_PORT");
    if (!path_.empty()) std::remove(path_.c_str());
  }

  /// Opens the library, traced, on a machine of `text`, and initialises a NUVIK.
  void open(const char *text) {
    path_ = brdtest::use_machine_file("nuvik", text);
    setenv("BRDLIB_SIM_TRACE", "1", 1);
    ASSERT_EQ(brdInit(0x0700), 0);
    ASSERT_EQ(init_nuvik(&handle_), 0);
    testing::internal::CaptureStderr();
    capturing_ = true;
  }

  /// The serial lines of the trace since the open (or the last call).
  std::vector<std::string> serial_trace() {
    std::vector<std::string> lines;
    if (!capturing_) return lines;
    std::istringstream err(testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(err, line);)
      if (line.rfind("sim: serial-", 0) == 0) lines.push_back(line);
    testing::internal::CaptureStderr();
    return lines;
  }

  std::string path_;
  bool capturing_ = false;
  BRDHANDLE handle_ = 0xFFFF;
};

using Lines = std::vector<std::string>;

TEST_F(NuvikApi, EachCommandWritesItsFrame) {
  open("NUVIK 0\n");
  struct Case {
    const char *name;
    BRDERROR (*call)(BRDHANDLE);
    const char *frame;
  };
  static const Case cases[] = {
      {"output byte", [](BRDHANDLE h) { return brdDIOOutputByte(h, 1, 0x5A); },
       "sim: serial-out 0x32 0x32 0x9 0x2 0x1 0x5a"},
      {"EEPROM write", [](BRDHANDLE h) { return brdSetEEPROM(h, 0x0123, 0x7F); },
       "sim: serial-out 0x32 0x32 0x3 0x3 0x23 0x1 0x7f"},
      {"EEPROM write, low 16 bits of the address",
       [](BRDHANDLE h) { return brdSetEEPROM(h, 0x5ABCD, 0x01); },
       "sim: serial-out 0x32 0x32 0x3 0x3 0xcd 0xab 0x1"},
      {"port configuration", [](BRDHANDLE h) { return brdDIOSetPortConfig(h, 0, 1); },
       "sim: serial-out 0x32 0x32 0x7 0x2 0x0 0x1"},
      {"watchdog: the low byte of the first timer",
       [](BRDHANDLE h) { return brdWatchdogEnable(h, 0x1234, 0x56, 0); },
       "sim: serial-out 0x32 0x32 0x17 0x1 0x34"},
      {"PWM configuration", [](BRDHANDLE h) { return brdPWMConfig(h, 0x11, 0x3322, 0x44); },
       "sim: serial-out 0x32 0x32 0xf 0x4 0x11 0x22 0x33 0x44"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(handle_), 0);
    EXPECT_EQ(serial_trace(), Lines{c.frame});
  }
}

TEST_F(NuvikApi, ArgumentsOutOfRangeFailWith34AndSendNothing) {
  open("NUVIK 0\n");
  uint8_t value = 0;
  struct Case {
    const char *name;
    BRDERROR (*call)(BRDHANDLE, uint8_t *);
  };
  static const Case cases[] = {
      {"input port 2", [](BRDHANDLE h, uint8_t *v) { return brdDIOInputByte(h, 2, v); }},
      {"output port 2", [](BRDHANDLE h, uint8_t *) { return brdDIOOutputByte(h, 2, 0x5A); }},
      {"configure port 2", [](BRDHANDLE h, uint8_t *) { return brdDIOSetPortConfig(h, 2, 0); }},
      {"configuration 2", [](BRDHANDLE h, uint8_t *) { return brdDIOSetPortConfig(h, 1, 2); }},
      {"watchdog options 1",
       [](BRDHANDLE h, uint8_t *) { return brdWatchdogEnable(h, 0x1234, 0x56, 1); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mark_last_error();
    EXPECT_EQ(c.call(handle_, &value), 34);
    expect_marked_last_error(); // no message of its own
    EXPECT_EQ(serial_trace(), Lines{});
  }
}

TEST_F(NuvikApi, InputByteReadsTheReplysPayload) {
  open("NUVIK 0 din0=0x81 din1=0x3c\n");
  uint8_t value = 0;
  EXPECT_EQ(brdDIOInputByte(handle_, 1, &value), 0);
  EXPECT_EQ(value, 0x3C);
  EXPECT_EQ(serial_trace(), (Lines{"sim: serial-out 0x32 0x32 0xb 0x1 0x1",
                                   "sim: serial-in 0x32 0x32 0xb 0x1 0x3c"}));
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 0);
  EXPECT_EQ(value, 0x81);
}

TEST_F(NuvikApi, EepromReadsBackWhatWasWritten) {
  open("NUVIK 0\n");
  ASSERT_EQ(brdSetEEPROM(handle_, 0x0123, 0x7F), 0);
  uint8_t data = 0;
  EXPECT_EQ(brdGetEEPROM(handle_, 0x0123, &data), 0);
  EXPECT_EQ(data, 0x7F);
  EXPECT_EQ(serial_trace(), (Lines{"sim: serial-out 0x32 0x32 0x3 0x3 0x23 0x1 0x7f",
                                   "sim: serial-out 0x32 0x32 0x5 0x2 0x23 0x1",
                                   "sim: serial-in 0x32 0x32 0x5 0x1 0x7f"}));
}

TEST_F(NuvikApi, AFlaggedReplyFailsWith34AndRecordsNothing) {
  open("NUVIK 0 din1=0x3c fail=0x0B\n");
  mark_last_error();
  uint8_t value = 0;
  EXPECT_EQ(brdDIOInputByte(handle_, 1, &value), 34);
  expect_marked_last_error();
  EXPECT_EQ(serial_trace(), (Lines{"sim: serial-out 0x32 0x32 0xb 0x1 0x1",
                                   "sim: serial-in 0x32 0x32 0xb 0xff 0x0"}));
  uint8_t data = 0;
  EXPECT_EQ(brdGetEEPROM(handle_, 0, &data), 0); // only the named command fails
  EXPECT_EQ(data, 0xFF);
}

TEST_F(NuvikApi, CommandsTakeTheBoardLockWithoutRecordingAnError) {
  open("NUVIK 0\n");
  mark_last_error();
  EXPECT_EQ(brdDIOOutputByte(handle_, 0, 1), 0);
  uint8_t value = 0xEE;
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 0);
  EXPECT_EQ(value, 0);
  expect_marked_last_error(); // no "MUTEX CREATION OR LOCKING OPERATION FAILED"
}

TEST_F(NuvikApi, OtherCommandsAreNotSupported) {
  open("NUVIK 0\n");
  EXPECT_EQ(brdDIOOutputBit(handle_, 0, 1, 1), 4);
  BRDLASTERROR last{};
  ASSERT_EQ(brdGetLastError(&last), 0);
  EXPECT_STREQ(last.Text, "OPERATION NOT SUPPORTED BY SOFTWARE");
  EXPECT_EQ(serial_trace(), Lines{});
}

// Every initialisation takes a slot of its own; the boards share the one line, and a
// freed board's slot is free again.
TEST_F(NuvikApi, BoardsShareTheLineAndTheirSlotsAreFreed) {
  open("NUVIK 0 din0=0x42\n");
  BRDHANDLE second = 0xFFFF;
  ASSERT_EQ(init_nuvik(&second), 0);
  EXPECT_NE(second, handle_);
  uint8_t value = 0;
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 0);
  EXPECT_EQ(value, 0x42);
  EXPECT_EQ(brdFreeBoard(second), 0);
  EXPECT_EQ(brdDIOInputByte(second, 0, &value), 14);
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 0); // the line stays open for the first
  EXPECT_EQ(brdFreeBoard(handle_), 0);
  BRDHANDLE again = 0xFFFF;
  ASSERT_EQ(init_nuvik(&again), 0);
  EXPECT_EQ(again, handle_);
  EXPECT_EQ(brdDIOInputByte(again, 0, &value), 0);
  EXPECT_EQ(value, 0x42);
}

// The machine-file line wins over the environment on the simulated machine.
TEST_F(NuvikApi, TheMachinesLineWinsOverTheEnvironment) {
  setenv("BRDLIB_SERIAL_PORT", "/nonexistent/ttyS3", 1);
  open("NUVIK 0 din0=0x5\n");
  uint8_t value = 0;
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 0);
  EXPECT_EQ(value, 5);
}

TEST_F(NuvikApi, ALineThatCannotBeOpenedOrSetUpFails) {
  struct Case {
    const char *device; // null: unset
    BRDERROR code;
  };
  static const Case cases[] = {
      {nullptr, 255},              // no board on the machine's line, nothing named
      {"/nonexistent/ttyS3", 255}, // missing
      {"/dev/null", 34},           // not a terminal: the line settings are refused
  };
  path_ = brdtest::use_machine_file("nuvik", "# no serial board\n");
  ASSERT_EQ(brdInit(0x0700), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.device ? c.device : "(unset)");
    if (c.device)
      setenv("BRDLIB_SERIAL_PORT", c.device, 1);
    else
      unsetenv("BRDLIB_SERIAL_PORT");
    mark_last_error();
    BRDHANDLE handle = 0xFFFF;
    EXPECT_EQ(init_nuvik(&handle), c.code);
    expect_marked_last_error();
    EXPECT_EQ(brdDIOOutputByte(0, 0, 0), 14); // no board was made
  }
}

// The test plays the board on a pseudo-terminal of its own.
class NuvikOwnLine : public NuvikApi {
protected:
  void SetUp() override {
    setenv("BRDLIB_SERIAL_PORT", line_.path().c_str(), 1);
    path_ = brdtest::use_machine_file("nuvik", "# the board is the test's\n");
    ASSERT_EQ(brdInit(0x0700), 0);
    ASSERT_EQ(init_nuvik(&handle_), 0);
  }

  brdtest::PseudoTerminal line_;
};

// The one test that waits on the real clock: 1000 ms plus 1 ms for each of the five
// bytes of the reply.
TEST_F(NuvikOwnLine, AFirmwareThatNeverAnswersFailsAfterTheReadTimeOut) {
  mark_last_error();
  uint8_t value = 0xEE;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(brdDIOInputByte(handle_, 0, &value), 34);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1005));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  expect_marked_last_error();
  EXPECT_EQ(line_.read(5, 0), (std::vector<uint8_t>{0x32, 0x32, 0x0B, 0x01, 0x00}));
}

// A reply that comes after its request gave up is not taken for the next one's.
TEST_F(NuvikOwnLine, AReplyThatCameTooLateIsDropped) {
  line_.write({0x32, 0x32, 0x0B, 0x01, 0x11});
  // Until the library's side holds it.
  int peer = ::open(line_.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(peer, 0);
  pollfd p{peer, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  close(peer);

  std::thread board([this] {
    EXPECT_EQ(line_.read(5, 5000), (std::vector<uint8_t>{0x32, 0x32, 0x0B, 0x01, 0x01}));
    line_.write({0x32, 0x32, 0x0B, 0x01, 0x3C});
  });
  uint8_t value = 0;
  EXPECT_EQ(brdDIOInputByte(handle_, 1, &value), 0);
  board.join();
  EXPECT_EQ(value, 0x3C);
}

} // namespace
