// machine_file_test.cpp - parsing machine files: what a line may hold, what the
// factory of its model receives, and the messages for lines that cannot be used.
#include "sim/machine_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A registry of two test models that record the lines they are given.
struct Recorder {
  std::vector<sim::ModelLine> lines;
  // Empty means that the factory accepts the line.
  std::string refuse; // a message the factory answers with, when set
  sim::ModelRegistry registry;

  // The factories capture this, so a Recorder must stay where it was built: a copy's registry
  // would go on writing to the original.
  Recorder() {
    auto make = [this](sim::Machine &, const sim::ModelLine &line) {
      // The line is recorded before the answer is given, so a refused line also appears in
      // `lines`.
      lines.push_back(line);
      return refuse;
    };
    // The middle field lists the keys a model accepts. KORMAN takes no slot, which the bad-line
    // cases rely on.
    registry.add({"KORMAN", {"irq"}, make});
    registry.add({"TESSIN", {"irq", "slot", "ain3"}, make});
  }
};

// Runs the loader on `text`, returning its messages.
std::string load(Recorder &r, const std::string &text, bool *ok) {
  sim::Machine machine;
  // The loader writes its messages to a FILE, so a temporary one collects them. It must be rewound
  // before it can be read back.
  std::FILE *errors = std::tmpfile();
  *ok = sim::load_machine_text(text, "boards.machine", machine, errors, r.registry);
  std::string out;
  std::rewind(errors);
  // An int is needed to tell EOF from a byte of 0xFF.
  for (int c; (c = std::fgetc(errors)) != EOF;)
    out += static_cast<char>(c);
  std::fclose(errors);
  return out;
}

// The text also covers a carriage return before the newline, an upper-case 0X and a last line
// without a newline. Base 768 equals 0x300, the base of the first line; both are accepted here,
// where the factories add no device to the machine.
TEST(MachineFile, LinesWithCommentsBlanksAndKeys) {
  Recorder r;
  bool ok = false;
  std::string errors = load(r,
                            "# two boards\n"
                            "\n"
                            "   \t\n"
                            "KORMAN 0x300 irq=5   # the A/D board\n"
                            "tessin 768 slot=3 irq=0xb ain3=1.25\r\n"
                            "KORMAN 0X2a0",
                            &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].model, "KORMAN");
  EXPECT_EQ(r.lines[0].base, 0x300u);
  EXPECT_EQ(r.lines[0].irq, 5u);
  EXPECT_FALSE(r.lines[0].slot);
  // Models are matched without regard to case, but the factory receives the name as it was
  // written.
  EXPECT_EQ(r.lines[1].model, "tessin");
  EXPECT_EQ(r.lines[1].base, 768u);
  EXPECT_EQ(r.lines[1].slot, 3u);
  EXPECT_EQ(r.lines[1].irq, 11u);
  bool bad = false;
  EXPECT_EQ(r.lines[1].number("ain3", &bad), 1.25);
  // A key that is absent gives no value and leaves `bad` alone; only text that is no number sets
  // it, as the factory refusal test shows with ain3=x.
  EXPECT_FALSE(r.lines[1].number("ain4", &bad));
  EXPECT_FALSE(bad);
  EXPECT_EQ(r.lines[2].base, 0x2a0u);
  EXPECT_FALSE(r.lines[2].irq);
}

TEST(MachineFile, BadLinesAreReportedWithFileAndLine) {
  struct Case {
    const char *line;
    const char *message;
  };
  // The numeric cases sit just past their limits (0x10000, irq 16, slot 32) or use a form that is
  // not accepted, such as a trailing h or a minus sign. A repeated key is refused both for irq and
  // for a key of the model's own, like ain3.
  const Case cases[] = {
      {"NOSUCH 0x300", "unknown model 'NOSUCH'"},
      {"KORMAN", "missing I/O base after 'KORMAN'"},
      {"KORMAN 0x10000", "bad I/O base '0x10000' (0 to 0xffff, decimal or 0x hexadecimal)"},
      {"KORMAN 300h", "bad I/O base '300h' (0 to 0xffff, decimal or 0x hexadecimal)"},
      {"KORMAN -1", "bad I/O base '-1' (0 to 0xffff, decimal or 0x hexadecimal)"},
      {"KORMAN 0x300 irq=16", "bad irq '16' (0 to 15)"},
      {"KORMAN 0x300 irq=five", "bad irq 'five' (0 to 15)"},
      {"TESSIN 0x300 slot=32", "bad slot '32' (0 to 31)"},
      {"KORMAN 0x300 slot=2", "unknown key 'slot' for model KORMAN"},
      {"KORMAN 0x300 irq=5 irq=6", "key 'irq' given twice"},
      {"TESSIN 0 ain3=1 ain3=2", "key 'ain3' given twice"},
      {"KORMAN 0x300 irq", "expected key=value, found 'irq'"},
      {"KORMAN 0x300 irq=", "expected key=value, found 'irq='"},
      {"KORMAN 0x300 =5", "expected key=value, found '=5'"},
  };
  for (const Case &c : cases) {
    Recorder r;
    bool ok = true;
    // The bad line is always the third, after a comment and a good board, so the 3 in the message
    // shows that comment lines are counted. The good board is at 0x200, clear of the bases under
    // test.
    std::string errors = load(r, std::string("# first\nKORMAN 0x200\n") + c.line + "\n", &ok);
    EXPECT_FALSE(ok) << c.line;
    EXPECT_EQ(errors, std::string("brdlib: boards.machine:3: ") + c.message + "\n") << c.line;
  }
}

TEST(MachineFile, FactoryRefusalIsReportedForItsLine) {
  Recorder r;
  r.refuse = "ain3 must be a voltage";
  // Starting from true means that the false below must have come from the loader.
  bool ok = true;
  std::string errors = load(r, "\n\nTESSIN 0x300 ain3=x\nKORMAN 0x300\n", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(errors, "brdlib: boards.machine:3: ain3 must be a voltage\n");
  ASSERT_EQ(r.lines.size(), 1u); // nothing after the bad line is built
  bool bad = false;
  EXPECT_FALSE(r.lines[0].number("ain3", &bad));
  EXPECT_TRUE(bad);
}

// Boards whose ports overlap, or the same board twice, are refused on the later line,
// which names the earlier board. A FIFO board answers at 16 ports from its base, the
// watchdog block at 32.
TEST(MachineFile, BoardsThatShareAPortAreRefused) {
  struct Case {
    const char *text;
    const char *message; // "" when the file is accepted
  };
  // The ports named are the intersection of the two ranges. KORMANI at 0x308 covers 0x308-0x317
  // and KORMAN at 0x300 covers 0x300-0x30f, so they share 0x308-0x30f. A single shared port is
  // still printed as a range. The same model at the same base gets its own message, whatever the
  // case of the name or the irq. The last entry fills 0x2d0-0x31f without a gap, which is allowed.
  const Case cases[] = {
      {"KORMAN 0x300\nKORMANI 0x308\n",
       "2: KORMANI 0x308 overlaps KORMAN 0x300 of line 1 at ports 0x308-0x30f"},
      {"KORMANI 0x308\n\nKORMAN 0x300\n",
       "3: KORMAN 0x300 overlaps KORMANI 0x308 of line 1 at ports 0x308-0x30f"},
      {"KORMAN 0x300 irq=5\nkorman 0x300 irq=6\n", "2: KORMAN 0x300 is already on line 1"},
      {"WDOGBLOCK 0x500\nRUFEL 0x51f\n",
       "2: RUFEL 0x51f overlaps WDOGBLOCK 0x500 of line 1 at ports 0x51f-0x51f"},
      {"KORMAN 0x300\nWDOGBLOCK 0x2f0\n",
       "2: WDOGBLOCK 0x2f0 overlaps KORMAN 0x300 of line 1 at ports 0x300-0x30f"},
      {"KORMAN 0x300\nKORMAN 0x310\nWDOGBLOCK 0x2e0\nKORMANE 0x2d0\n", ""}, // side by side
  };
  for (const Case &c : cases) {
    sim::Machine machine;
    std::FILE *errors = std::tmpfile();
    // No registry is passed, so the loader's default one is used, with models that really occupy
    // ports.
    bool ok = sim::load_machine_text(c.text, "boards.machine", machine, errors);
    std::string out;
    std::rewind(errors);
    for (int ch; (ch = std::fgetc(errors)) != EOF;)
      out += static_cast<char>(ch);
    std::fclose(errors);
    if (!*c.message) {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_EQ(out, "") << c.text;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(out, std::string("brdlib: boards.machine:") + c.message + "\n") << c.text;
  }
}

TEST(MachineFile, ADirectoryIsRefusedAsUnreadable) {
  sim::Machine machine;
  std::FILE *errors = std::tmpfile();
  std::string dir = ::testing::TempDir();
  // On Linux a directory can be opened for reading and the error comes only with the first read,
  // so a check of the open alone would take it for an empty file.
  EXPECT_FALSE(sim::load_machine_file(dir, machine, errors));
  std::rewind(errors);
  char text[300] = {};
  ASSERT_NE(std::fgets(text, sizeof text, errors), nullptr);
  std::fclose(errors);
  EXPECT_EQ(std::string(text),
            "brdlib: " + dir + ": cannot read the machine file: Is a directory\n");
  // A failed load has attached nothing to the machine.
  EXPECT_TRUE(machine.io().ranges().empty());
}

TEST(MachineFile, MissingFileIsReportedByName) {
  sim::Machine machine;
  std::FILE *errors = std::tmpfile();
  EXPECT_FALSE(sim::load_machine_file("/nonexistent/boards.machine", machine, errors));
  std::rewind(errors);
  char text[200] = {};
  ASSERT_NE(std::fgets(text, sizeof text, errors), nullptr);
  std::fclose(errors);
  // The reason after the last colon is the system's own error text, so this comparison depends on
  // the platform's wording.
  EXPECT_STREQ(text, "brdlib: /nonexistent/boards.machine: cannot read the machine file: No such "
                     "file or directory\n");
}

TEST(MachineFile, FileIsReadFromDisk) {
  std::string path = ::testing::TempDir() + "machine_file_test.machine";
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before the loader opens it.
  std::ofstream(path) << "WDOGBLOCK 0x500\n";
  sim::Machine machine;
  EXPECT_TRUE(sim::load_machine_file(path, machine, stderr));
  // The block is at 0x500: its page register reads back what was written.
  machine.io().out8(0x50C, 0x80);
  EXPECT_EQ(machine.io().in8(0x50C), 0x80);
  std::remove(path.c_str());
}

// The whole string must be a number that fits in 32 bits: 4294967295 is the largest, and one more
// is refused rather than wrapped to 0. A prefix without digits, a sign and a trailing blank are
// refused too.
TEST(MachineFile, ParseUnsigned) {
  EXPECT_EQ(sim::parse_unsigned("0"), 0u);
  EXPECT_EQ(sim::parse_unsigned("0x1A2b"), 0x1a2bu);
  EXPECT_EQ(sim::parse_unsigned("4294967295"), 4294967295u);
  EXPECT_FALSE(sim::parse_unsigned("4294967296"));
  EXPECT_FALSE(sim::parse_unsigned("0x"));
  EXPECT_FALSE(sim::parse_unsigned(""));
  EXPECT_FALSE(sim::parse_unsigned("+5"));
  EXPECT_FALSE(sim::parse_unsigned("12 "));
}

} // namespace
