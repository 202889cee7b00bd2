// fifo_board_config_test.cpp - a FIFO board's machine-file keys: what each sets, what is
// refused, and the setup applied to a model.
#include "sim/devices/fifo_board_config.h"
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using sim::FifoMember;

// Checks how key and value texts become a FIFO board's setup, first through the key parser alone
// and then through whole machine-file lines. Parsing fills a setup that starts with a member and
// nothing else; the board is built from its config part, and a separate step applies the inputs
// and digital lines. Register reads then confirm that the values arrived. Refused input is checked
// by its error text as well as by the false result.
sim::FifoBoardSetup setup_for(FifoMember member) {
  return {{member, std::nullopt}, {}, {}};
}

TEST(FifoBoardConfig, KeysSetInputsDigitalLinesAndRevision) {
  auto setup = setup_for(FifoMember::Argola);
  std::string error;
  // Spelling out std::pair in the first element fixes the list's type, which the bare braces after
  // it cannot do.
  for (auto [key, value] : {std::pair{"ain3", "1.25"},
                            {"ain0", "sine:50:2.5"},
                            {"ain31", "noise:0.01"},
                            {"din1", "0x5A"},
                            {"din3", "200"},
                            {"rev", "81"}})
    ASSERT_TRUE(sim::parse_fifo_key(setup, key, value, error)) << key << "=" << value << error;
  EXPECT_EQ(setup.inputs[3]->volts(), 1.25);
  EXPECT_EQ(setup.inputs[0]->kind(), sim::Signal::Kind::Sine);
  // The key gave no seed for the noise; channel 31 received 32.
  EXPECT_EQ(setup.inputs[31]->seed(), 32u);
  EXPECT_FALSE(setup.inputs[1]);
  EXPECT_EQ(setup.digital[1], 0x5A);
  EXPECT_EQ(setup.digital[3], 200);
  EXPECT_EQ(setup.config.revision, 81);

  sim::Clock clock;
  // The revision reaches the board here through its config, while inputs and digital lines wait
  // for the apply call below.
  sim::FifoBoard board(clock, setup.config);
  sim::apply_fifo_setup(board, setup);
  EXPECT_EQ(board.revision(), 81);
  EXPECT_EQ(board.input(3).volts(), 1.25);
  // Page 1 puts digital port n at offset 12 + n, so din1 reads back at 13 and din3 at 15.
  board.write(8, sim::Width::W8, 1);
  EXPECT_EQ(board.read(13, sim::Width::W8), 0x5Au);
  EXPECT_EQ(board.read(15, sim::Width::W8), 200u);
}

TEST(FifoBoardConfig, RefusesUnknownKeysAndBadValues) {
  // Channels end at 31 and are written without leading zeros, and key names are case-sensitive.
  // Digital values and revisions must fit a byte: 0x100 and 256 are each one too many.
  static const std::pair<const char *, const char *> bad[] = {
      {"ain32", "1"},   {"ain", "1"},      {"ain03", "1"},  {"ainx", "1"},
      {"AIN3", "1"},    {"ain3", ""},      {"ain3", "abc"}, {"ain3", "sine:0:1"},
      {"din3", "0x01"}, {"din0", "0x100"}, {"din0", "0x"},  {"din0", "-1"},
      {"din0", "1e2"},  {"rev", "256"},    {"rev", "x"},    {"irqx", "5"},
  };
  for (auto [key, value] : bad) {
    auto setup = setup_for(FifoMember::Korman); // three ports: din3 is no key here
    std::string error;
    EXPECT_FALSE(sim::parse_fifo_key(setup, key, value, error)) << key << "=" << value;
    EXPECT_FALSE(error.empty());
  }
  auto setup = setup_for(FifoMember::Korman);
  std::string error;
  // An unknown key is reported with the member's name, a bad value with the key's.
  sim::parse_fifo_key(setup, "din3", "1", error);
  EXPECT_EQ(error, "unknown key 'din3' for KORMAN");
  sim::parse_fifo_key(setup, "ain3", "volts", error);
  EXPECT_EQ(error, "bad value 'volts' for ain3");
}

// Loads `text` as a machine file into `machine`; returns what the loader reported.
std::string load(sim::Machine &machine, const char *text, bool *ok) {
  // Capture starts before the load and ends after it, so the returned text is what this load wrote
  // to stderr.
  testing::internal::CaptureStderr();
  *ok = sim::load_machine_text(text, "boards.machine", machine, stderr);
  return testing::internal::GetCapturedStderr();
}

TEST(FifoBoardConfig, MachineFileLinesMakePrimedBoards) {
  sim::Machine machine;
  bool ok = false;
  // An empty report means both lines loaded without complaint, the lower-case model name included.
  EXPECT_EQ(load(machine,
                 "KORMAN 0x300 irq=5 ain3=1.25 ain0=sine:50:2.5\n"
                 "argola 0x200 din3=0x81 rev=82\n",
                 &ok),
            "");
  ASSERT_TRUE(ok);
  auto &io = machine.io();
  io.out8(0x300 + 11, 0x00); // +-5 V: 1.25 V is 8192
  // Low and high channel are both 3, so the conversion started at offset 0 samples ain3: 1.25 / 5
  // x 32768 = 8192.
  io.out8(0x300 + 2, 3);
  io.out8(0x300 + 3, 3);
  io.out8(0x300 + 7, 0);
  io.out8(0x300 + 0, 0xFF);
  machine.clock().advance_ns(100000);
  EXPECT_EQ(io.in16(0x300), 8192);
  // Offset 15 shows the revision on page 3 and digital port 3 on page 1, so the page is switched
  // between the two reads.
  io.out8(0x200 + 8, 3);
  EXPECT_EQ(io.in8(0x200 + 15), 82);
  io.out8(0x200 + 8, 1);
  EXPECT_EQ(io.in8(0x200 + 15), 0x81);

  // The loader adds the file name and line number, and says "for model KORMAN" where the parser
  // alone says "for KORMAN".
  static const std::pair<const char *, const char *> bad[] = {
      {"KORMAN 0x300 ain3=volts\n", "brdlib: boards.machine:1: bad value 'volts' for ain3\n"},
      {"KORMAN 0x300 din3=1\n", "brdlib: boards.machine:1: unknown key 'din3' for model KORMAN\n"},
      {"KORMANI 0x300 rev=300\n", "brdlib: boards.machine:1: bad value '300' for rev\n"},
  };
  for (auto [text, message] : bad) {
    // A fresh machine for each line keeps one refused load from affecting the next.
    sim::Machine other;
    EXPECT_EQ(load(other, text, &ok), message);
    EXPECT_FALSE(ok);
  }
}

} // namespace
