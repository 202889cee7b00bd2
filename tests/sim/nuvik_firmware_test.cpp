// nuvik_firmware_test.cpp - the NUVIK firmware model: its frames and replies fed
// directly, its machine-file line, and the board answering on its pseudo-terminal.
#include "sim/devices/nuvik_firmware.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using sim::NuvikFirmware;

Bytes feed(NuvikFirmware &firmware, const Bytes &bytes) {
  Bytes reply;
  firmware.receive(bytes.data(), bytes.size(), reply);
  return reply;
}

// The cases share one firmware and run in table order: the EEPROM read gets 0x7F only because the
// write before it put it there.
TEST(NuvikFirmware, CommandsSetTheBoardAndTheReadsAnswer) {
  NuvikFirmware fw;
  fw.set_input(1, 0x3C);
  struct Case {
    const char *name;
    Bytes request;
    Bytes reply;
  };
  // A frame is 0x32 twice, the command, the number of payload bytes, then the payload. The EEPROM
  // write carries 3 bytes, 0x23 0x01 0x7F: the address low byte first, so 0x0123, then the value.
  // A read's reply echoes its command and carries one byte; the setting commands answer nothing.
  static const Case cases[] = {
      {"output byte", {0x32, 0x32, 0x09, 0x02, 0x01, 0x5A}, {}},
      {"port configuration", {0x32, 0x32, 0x07, 0x02, 0x00, 0x01}, {}},
      {"EEPROM write", {0x32, 0x32, 0x03, 0x03, 0x23, 0x01, 0x7F}, {}},
      {"EEPROM read", {0x32, 0x32, 0x05, 0x02, 0x23, 0x01}, {0x32, 0x32, 0x05, 0x01, 0x7F}},
      {"erased EEPROM", {0x32, 0x32, 0x05, 0x02, 0x00, 0x00}, {0x32, 0x32, 0x05, 0x01, 0xFF}},
      {"input byte", {0x32, 0x32, 0x0B, 0x01, 0x01}, {0x32, 0x32, 0x0B, 0x01, 0x3C}},
      {"watchdog", {0x32, 0x32, 0x17, 0x01, 0x34}, {}},
      {"PWM", {0x32, 0x32, 0x0F, 0x04, 0x11, 0x22, 0x33, 0x44}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(feed(fw, c.request), c.reply);
  }
  EXPECT_EQ(fw.output(1), 0x5A);
  EXPECT_EQ(fw.output(0), 0);
  EXPECT_EQ(fw.config(0), 1);
  EXPECT_EQ(fw.eeprom(0x0123), 0x7F);
  EXPECT_EQ(fw.watchdog(), 0x34);
  EXPECT_EQ(fw.pwm(), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(fw.frames(), 8u);
}

TEST(NuvikFirmware, FramesAreFoundInWhatComes) {
  struct Case {
    const char *name;
    std::vector<Bytes> pieces;
    Bytes reply;
    uint64_t frames;
  };
  // A lone 0x32 followed by 0x31 starts nothing; the noise case begins its frame at the next pair.
  // Unknown command 0x42 is passed over by its length, which lets the read behind it be found.
  // Whole frames count even when they get no reply, as with port 2 or a wrong length; half a frame
  // counts 0.
  static const Case cases[] = {
      {"a byte at a time", {{0x32}, {0x32}, {0x0B}, {0x01}, {0x00}}, {0x32, 0x32, 0x0B, 0x01, 0x07}, 1},
      {"noise before the frame",
       {{0x00, 0x32, 0x31, 0x32, 0x32, 0x0B, 0x01, 0x00}},
       {0x32, 0x32, 0x0B, 0x01, 0x07},
       1},
      {"two frames at once",
       {{0x32, 0x32, 0x0B, 0x01, 0x00, 0x32, 0x32, 0x05, 0x02, 0x00, 0x00}},
       {0x32, 0x32, 0x0B, 0x01, 0x07, 0x32, 0x32, 0x05, 0x01, 0xFF},
       2},
      {"unknown command, then a read",
       {{0x32, 0x32, 0x42, 0x01, 0x00, 0x32, 0x32, 0x0B, 0x01, 0x00}},
       {0x32, 0x32, 0x0B, 0x01, 0x07},
       2},
      {"a read of the wrong length", {{0x32, 0x32, 0x0B, 0x02, 0x00, 0x00}}, {}, 1},
      {"port 2", {{0x32, 0x32, 0x0B, 0x01, 0x02}}, {}, 1},
      {"half a frame", {{0x32, 0x32, 0x0B}}, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NuvikFirmware fw;
    fw.set_input(0, 0x07);
    Bytes reply;
    // Pieces go in by separate calls on one firmware, which has to hold an unfinished frame
    // between them.
    for (const Bytes &piece : c.pieces)
      fw.receive(piece.data(), piece.size(), reply);
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(fw.frames(), c.frames);
  }
}

TEST(NuvikFirmware, FlaggedAndSilentReplies) {
  NuvikFirmware fw;
  fw.set_input(0, 0x3C);
  fw.set_failing(NuvikFirmware::kInputByte);
  // The flagged reply has 0xFF where the payload count would be, then 0x00; the input's 0x3C is
  // left out.
  EXPECT_EQ(feed(fw, {0x32, 0x32, 0x0B, 0x01, 0x00}), (Bytes{0x32, 0x32, 0x0B, 0xFF, 0x00}));
  EXPECT_EQ(feed(fw, {0x32, 0x32, 0x05, 0x02, 0x00, 0x00}), (Bytes{0x32, 0x32, 0x05, 0x01, 0xFF}));
  // Clearing the flag first leaves silence as the one cause of the empty reply below; that frame
  // still counts, making three.
  fw.set_failing(std::nullopt);
  fw.set_silent(true);
  EXPECT_EQ(feed(fw, {0x32, 0x32, 0x0B, 0x01, 0x00}), Bytes{});
  EXPECT_EQ(fw.frames(), 3u);
}

TEST(NuvikFirmware, ResetIsPowerOn) {
  NuvikFirmware fw;
  feed(fw, {0x32, 0x32, 0x09, 0x02, 0x00, 0x5A});
  // Erased cells read 0xFF, so the byte written is 0x00: a reset that left the EEPROM alone would
  // show.
  feed(fw, {0x32, 0x32, 0x03, 0x03, 0x00, 0x00, 0x00});
  feed(fw, {0x32, 0x32, 0x17, 0x01, 0x34});
  fw.reset();
  EXPECT_EQ(fw.output(0), 0);
  EXPECT_EQ(fw.eeprom(0), 0xFF);
  EXPECT_EQ(fw.watchdog(), std::nullopt);
  EXPECT_EQ(fw.frames(), 0u);
}

// Loads `text`; the messages, or "" when the machine took it.
std::string load(const std::string &text, sim::Machine &machine) {
  std::FILE *errors = std::tmpfile();
  bool ok = sim::load_machine_text(text, "nuvik.machine", machine, errors);
  std::string out;
  std::rewind(errors);
  for (int c; (c = std::fgetc(errors)) != EOF;)
    out += static_cast<char>(c);
  std::fclose(errors);
  // Success and silence must go together: a refusal without a message, or a message on success,
  // fails whichever test called.
  EXPECT_EQ(ok, out.empty());
  return out;
}

TEST(NuvikMachineFile, BadLinesAreRefused) {
  struct Case {
    const char *text;
    const char *message;
  };
  static const Case cases[] = {
      {"NUVIK 0 din2=0x1\n", "brdlib: nuvik.machine:1: unknown key 'din2' for model NUVIK\n"},
      {"NUVIK 0 din0=0x100\n", "brdlib: nuvik.machine:1: bad value '0x100' for din0\n"},
      {"NUVIK 0 fail=x\n", "brdlib: nuvik.machine:1: bad value 'x' for fail\n"},
      {"NUVIK 0\nNUVIK 0\n", "brdlib: nuvik.machine:2: the serial line has a board already\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    sim::Machine machine;
    EXPECT_EQ(load(c.text, machine), c.message);
  }
  sim::Machine machine;
  EXPECT_NE(load("NUVIK 0 irq=5\n", machine), ""); // not on the bus: no interrupt
}

// Writes `request` to the terminal and reads as many bytes as `expected` has.
Bytes exchange(const std::string &terminal, const Bytes &request, size_t expected) {
  int fd = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0) << terminal;
  if (fd < 0) return {};
  EXPECT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  Bytes got;
  // A reply may arrive in parts, so reading goes on until enough is there. A wait of 5 s without
  // data, an error or end of file ends it early, and the short result then fails the caller's
  // comparison instead of hanging the test.
  while (got.size() < expected) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    uint8_t chunk[16];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.insert(got.end(), chunk, chunk + n);
  }
  ::close(fd);
  return got;
}

TEST(NuvikMachineFile, TheLinesBoardAnswersOnItsTerminal) {
  sim::Machine machine;
  ASSERT_EQ(load("NUVIK 0 din0=0x12 din1=0x34 fail=0x05\n", machine), "");
  sim::SerialBoard *board = machine.serial_board();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->terminal().rfind("/dev/pts/", 0), 0u) << board->terminal();
  EXPECT_EQ(exchange(board->terminal(), {0x32, 0x32, 0x0B, 0x01, 0x01}, 5),
            (Bytes{0x32, 0x32, 0x0B, 0x01, 0x34}));
  EXPECT_EQ(exchange(board->terminal(), {0x32, 0x32, 0x0B, 0x01, 0x00}, 5),
            (Bytes{0x32, 0x32, 0x0B, 0x01, 0x12}));
  // The line's fail=0x05 flags the EEPROM read, while both input reads above answer normally.
  EXPECT_EQ(exchange(board->terminal(), {0x32, 0x32, 0x05, 0x02, 0x00, 0x00}, 5),
            (Bytes{0x32, 0x32, 0x05, 0xFF, 0x00}));
  auto &nuvik = static_cast<sim::NuvikBoard &>(*board);
  // Each exchange opens and closes the terminal, yet the count reaches 3: the firmware keeps its
  // state between clients.
  EXPECT_EQ(nuvik.firmware().frames(), 3u);
}

} // namespace
