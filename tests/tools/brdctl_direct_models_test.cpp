// brdctl_direct_models_test.cpp - brdctl on the later direct boards, run as a user runs
// it on a simulated machine: the PCI cards NAVIMAX, ZANDER, HOLTAN and the VORINHEX PCI
// variant by --slot, the ISA boards WISPDIOQ and VORINHEX by --base; probes, the
// machine file's digital inputs, HOLTAN's analog inputs sampled, scanned and acquired,
// VORINHEX outputs read back from their converters, counters and EEPROMs, and the
// library's errors with its text and code.
#include "brdctl_support.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using brdtest::Outcome;

constexpr double kHoltanInputs[4] = {1.25, -2.5, 5.0, -0.625};
constexpr const char *kMachine =
    "NAVIMAX 0xE000 slot=3 irq=10 din1=0x81 din11=0x7E\n"
    "ZANDER 0xE100 slot=5 irq=11 din2=0x3C rev=7\n"
    "ZANDER 0xE200 slot=9 irq=12 id=0x0A\n"
    "WISPDIOQ 0x300 irq=5 din3=0x5A\n"
    "WISPDIOQ 0x340 irq=7 caps=0xC0\n"
    "WISPDIOQ 0x380 irq=9 id=0x11\n"
    "HOLTAN 0xE800 irq=11 slot=6 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625 din1=0xA5\n"
    "VORINHEX 0x280 irq=5 dacs=3 din4=0x42 eeprom=EEPROM\n"
    "VORINHEX 0xEC00 irq=10 slot=7\n";

class BrdctlDirectModels : public brdtest::BrdctlFixture {
protected:
  void SetUp() override {
    std::string machine = kMachine;
    use_machine("brdctl_models_", "");
    eeprom_ = dir_ + "vorinhex.eeprom";
    machine.replace(machine.find("EEPROM"), 6, eeprom_);
    use_machine("brdctl_models_", machine.c_str());
  }
  void TearDown() override {
    std::remove(eeprom_.c_str());
    BrdctlFixture::TearDown();
  }
  std::string eeprom_;
};

// Each board found where the machine file puts it, its resources as the library wrote
// them back (a PCI card's from the bus) and its information record: the identification
// registers of the flat cards (121 the id, 120 the FPGA, 122-127 0x31-0x36), of
// WISPDIOQ's page 1 (11 the id, 12-14 0x21-0x23, 10 the capability bits 5-7) and of
// VORINHEX's page 7 (9 the id 10, 10 and 11 the FPGA revision 0x0134).
TEST_F(BrdctlDirectModels, ProbeOfEachBoardPrintsWhatItsInitialisationReported) {
  const struct {
    std::vector<std::string> args;
    std::vector<const char *> lines;
  } cases[] = {
      {{"probe", "-t", "NAVIMAX", "--slot", "3"},
       {"type:        NAVIMAX (initialised as type 38)\n", "slot:        3\n",
        "base:        0xe000\n", "irq:         10\n", "present:     yes"}},
      {{"probe", "-t", "ZANDER", "--slot", "5"},
       {"type:        ZANDER (initialised as type 38)\n", "base:        0xe100\n",
        "irq:         11\n", "board id:    0x0b\n", "FPGA:        revision 7 (0x07)\n",
        "id reg 122:  0x31\n", "id reg 127:  0x36\n"}},
      {{"probe", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5"},
       {"type:        WISPDIOQ (initialised as type 49)\n", "base:        0x300\n",
        "irq:         5\n", "board id:    0x10\n", "id reg 12:   0x21\n", "id reg 14:   0x23\n",
        "dio direct:  0x01\n", "serial addr: 0x01\n", "serial cfg:  0x01\n"}},
      {{"probe", "-t", "49", "-b", "0x340", "-i", "7"},
       {"board id:    0x10\n", "dio direct:  0x00\n", "serial addr: 0x01\n",
        "serial cfg:  0x01\n"}},
      {{"probe", "-t", "HOLTAN", "--slot", "6"},
       {"type:        HOLTAN (initialised as type 47)\n", "base:        0xe800\n",
        "irq:         11\n", "present:     yes"}},
      {{"probe", "-t", "BRD_VORINHEX", "-b", "0x280", "-i", "5"},
       {"type:        VORINHEX (initialised as type 44)\n", "base:        0x280\n",
        "irq:         5\n", "board id:    0x0a\n", "FPGA low:    0x34\n", "FPGA high:   0x01\n"}},
      {{"probe", "-t", "VORINHEX", "--slot", "7"},
       {"type:        VORINHEXB (initialised as type 45)\n", "base:        0xec00\n"}},
      {{"probe", "-t", "VORINHEXB", "--slot", "7"},
       {"type:        VORINHEXB (initialised as type 45)\n", "base:        0xec00\n",
        "irq:         10\n", "board id:    0x0a\n"}},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    ASSERT_EQ(run.status, 0) << c.args[2] << " " << run.err;
    for (const char *line : c.lines)
      EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
}

// The machine file's inputs: 0x81 is 1000 0001, 0x3C 0011 1100, 0x5A 0101 1010, 0xA5
// 1010 0101 (HOLTAN line 8 + b is bit b of port 1), 0x42 0100 0010.
TEST_F(BrdctlDirectModels, DioReadsTheMachineFilesInputs) {
  const struct {
    std::vector<std::string> args;
    const char *out;
  } cases[] = {
      {{"dio", "-t", "NAVIMAX", "--slot", "3", "-p", "1"}, "port 1: 0x81 (129)\n"},
      {{"dio", "-t", "NAVIMAX", "--slot", "3", "-p", "11", "--bit", "0"}, "port 11 bit 0: 0\n"},
      {{"dio", "-t", "ZANDER", "--slot", "5", "-p", "2"}, "port 2: 0x3c (60)\n"},
      {{"dio", "-t", "ZANDER", "--slot", "5", "-p", "2", "--bit", "2"}, "port 2 bit 2: 1\n"},
      {{"dio", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5", "-p", "3"}, "port 3: 0x5a (90)\n"},
      {{"dio", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5", "-p", "3", "--bit", "0"},
       "port 3 bit 0: 0\n"},
      {{"dio", "-t", "HOLTAN", "--slot", "6", "-p", "1"}, "port 1: 0xa5 (165)\n"},
      {{"dio", "-t", "HOLTAN", "--slot", "6", "-p", "1", "--bit", "5"}, "port 1 bit 5: 1\n"},
      {{"dio", "-t", "HOLTAN", "--slot", "6", "-p", "1", "--bit", "6"}, "port 1 bit 6: 0\n"},
      {{"dio", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-p", "4"}, "port 4: 0x42 (66)\n"},
      {{"dio", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-p", "4", "--bit", "6"},
       "port 4 bit 6: 1\n"},
      {{"dio", "-t", "ZANDER", "--slot", "5", "-p", "0", "--config", "255", "-w", "0x3c"},
       "port 0: 0x3c (60)\n"},
      {{"dio", "-t", "HOLTAN", "--slot", "6", "-p", "0", "--config", "255", "-w", "1", "--bit",
        "3"},
       "port 0 bit 3: 1\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, 0) << c.args[2] << " " << c.args.back() << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[2];
  }
}

// HOLTAN's inputs at +-10 V (range 0, bipolar): a code is V / 20 x 65536; range 1 is
// +-5 V. A paced acquisition, in one buffer and from a Cycle ring, gives every sample.
TEST_F(BrdctlDirectModels, HoltanSamplesScansAndAcquiresItsInputs) {
  Outcome scan = brdctl({"ad", "-t", "HOLTAN", "--slot", "6", "-c", "0-3"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, "channel  0: code   4096 (0x1000)     1.2500 V\n"
                      "channel  1: code  -8192 (0xe000)    -2.5000 V\n"
                      "channel  2: code  16384 (0x4000)     5.0000 V\n"
                      "channel  3: code  -2048 (0xf800)    -0.6250 V\n");
  Outcome one = brdctl({"ad", "-t", "HOLTAN", "--slot", "6", "-c", "2", "--range", "1", "-n", "2"});
  EXPECT_EQ(one.out, "channel  2: code  32767 (0x7fff)     4.9998 V\n"
                     "channel  2: code  32767 (0x7fff)     4.9998 V\n")
      << one.err;
  Outcome low = brdctl({"ad", "-t", "HOLTAN", "--slot", "6", "-c", "1", "--range", "1"});
  EXPECT_EQ(low.out, "channel  1: code -16384 (0xc000)    -2.5000 V\n") << low.err;
  for (bool cycle : {false, true}) {
    SCOPED_TRACE(cycle);
    std::vector<std::string> args = {
        "acquire", "-t",   "HOLTAN", "--slot",         "6", "-c", "0-3", "-r", "10000",
        "-n",      "3000", "-o",     dir_ + "scan.csv"};
    if (cycle) args.push_back("--cycle");
    Outcome run = brdctl(args);
    ASSERT_EQ(run.status, 0) << run.err;
    brdtest::expect_scan_csv(dir_ + "scan.csv", {kHoltanInputs, kHoltanInputs + 4}, 3000, 10000);
    EXPECT_NE(run.err.find("acquire: 100%  12000/12000 samples"), std::string::npos) << run.err;
  }
}

// A VORINHEX output is read back from its converter chip (channel c is register c % 4
// of chip c / 4), on the ISA board of three chips and the PCI variant of four; HOLTAN's
// D/A takes its code.
TEST_F(BrdctlDirectModels, DaWritesOutputsThatReadBack) {
  const struct {
    std::vector<std::string> args;
    const char *out;
  } cases[] = {
      {{"da", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-c", "11", "--code", "0xBEEF"},
       "channel 11: code 48879 (0xbeef)\nread back: code 48879 (0xbeef)\n"},
      {{"da", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-c", "0", "--code", "1"},
       "channel 0: code 1 (0x0001)\nread back: code 1 (0x0001)\n"},
      {{"da", "-t", "VORINHEXB", "--slot", "7", "-c", "15", "--code", "4660"},
       "channel 15: code 4660 (0x1234)\nread back: code 4660 (0x1234)\n"},
      {{"da", "-t", "HOLTAN", "--slot", "6", "-c", "1", "--code", "30000"},
       "channel 1: code 30000 (0x7530)\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, 0) << c.args[2] << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[2];
  }
  // Channel 12 is on the fourth chip, which this board lacks: its read-back is refused.
  Outcome absent =
      brdctl({"da", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-c", "12", "--code", "5"});
  EXPECT_EQ(absent.status, 5);
  EXPECT_EQ(absent.err,
            "brdctl:  Invalid Chip number specified . Valid values are (0-3) (error 5)\n");
}

// A counter set to 1 kHz divides 50 MHz by 50000 and counts down from it; the others
// stay at 0. NAVIMAX, ZANDER and HOLTAN have eight counters, VORINHEX four.
TEST_F(BrdctlDirectModels, CounterSetsOneRateAndReadsTheCounters) {
  const struct {
    std::vector<std::string> board;
    unsigned counters, counting;
  } cases[] = {
      {{"-t", "NAVIMAX", "--slot", "3"}, 8, 1},
      {{"-t", "ZANDER", "--slot", "5"}, 8, 3},
      {{"-t", "HOLTAN", "--slot", "6"}, 8, 0},
      {{"-t", "VORINHEX", "-b", "0x280", "-i", "5"}, 4, 2},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"counter", "--rate", "1000", "--single",
                                     std::to_string(c.counting)};
    args.insert(args.end(), c.board.begin(), c.board.end());
    Outcome run = brdctl(args);
    ASSERT_EQ(run.status, 0) << c.board[1] << " " << run.err;
    std::regex line("^counter ([0-9]+): ([0-9]+)$");
    unsigned lines = 0;
    std::istringstream out(run.out);
    for (std::string text; std::getline(out, text); ++lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(text, m, line)) << text;
      EXPECT_EQ(std::stoul(m[1]), lines);
      const unsigned long value = std::stoul(m[2]);
      if (lines == c.counting) {
        EXPECT_GT(value, 0u) << c.board[1];
        EXPECT_LE(value, 50000u) << c.board[1];
      } else {
        EXPECT_EQ(value, 0u) << c.board[1] << " " << text;
      }
    }
    EXPECT_EQ(lines, c.counters) << c.board[1] << run.out;
  }
}

// The EEPROMs: a byte VORINHEX stores is there for the next command (the machine file
// keeps the EEPROM in a file); a blank WISPDIOQ byte reads 0xFF and takes a write.
TEST_F(BrdctlDirectModels, EepromBytesAreWrittenAndReadBack) {
  Outcome write =
      brdctl({"eeprom", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-a", "0x10", "-w", "0x5a"});
  ASSERT_EQ(write.status, 0) << write.err;
  Outcome read = brdctl({"eeprom", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-a", "0x10"});
  EXPECT_EQ(read.out, "EEPROM 0x010: 0x5a (90)\n") << read.err;
  Outcome blank = brdctl({"eeprom", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5", "-a", "3"});
  EXPECT_EQ(blank.out, "EEPROM 0x003: 0xff (255)\n") << blank.err;
  Outcome wisp =
      brdctl({"eeprom", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5", "-a", "3", "-w", "7"});
  EXPECT_EQ(wisp.status, 0) << wisp.err;
}

// What fails: the library's text and code, or brdctl's own for a command line it cannot
// use; what a board's exports lack answers 4.
TEST_F(BrdctlDirectModels, ErrorsGiveTheLibrarysTextAndCode) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char *err;
  } cases[] = {
      {{"probe", "-t", "ZANDER", "--slot", "9"},
       1,
       "brdctl: board not present or Could not perform Read operation to the Board (error 1)\n"},
      {{"probe", "-t", "WISPDIOQ", "-b", "0x380", "-i", "9"},
       1,
       "brdctl: Board not present or Could not perform Read operation with Board (error 1)\n"},
      {{"probe", "-t", "HOLTAN", "--slot", "2"},
       14,
       "brdctl: INVALID BOARD TYPE SPECIFIED (error 14)\n"},
      {{"probe", "-t", "HOLTAN", "-b", "0xE800"},
       5,
       "brdctl: HOLTAN is a PCI card: give --slot (error 5)\n"},
      {{"probe", "-t", "WISPDIOQ", "--slot", "3"},
       5,
       "brdctl: WISPDIOQ is not a PCI card: give --base (error 5)\n"},
      {{"dio", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5", "-p", "6"},
       5,
       "brdctl: INVALID DIO PORT NUMBER SPECIFIED.  VALID VALUES: 0 - 5 (error 5)\n"},
      {{"ad", "-t", "HOLTAN", "--slot", "6", "-c", "0", "--range", "2"},
       5,
       "brdctl: Invalid Range value specified !.The valid values are (0 -1) (error 5)\n"},
      {{"eeprom", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-a", "300", "-w", "1"},
       5,
       "brdctl: Invalid Address value specified : Valid Address  values are (0-255) (error 5)\n"},
      {{"counter", "-t", "WISPDIOQ", "-b", "0x300", "-i", "5"},
       4,
       "brdctl: WISPDIOQ has no counters in the library (error 4)\n"},
      {{"ad", "-t", "ZANDER", "--slot", "5"},
       4,
       "brdctl: ZANDER has no A/D converter in the library (error 4)\n"},
      {{"da", "-t", "NAVIMAX", "--slot", "3", "--code", "1"},
       4,
       "brdctl: NAVIMAX has no D/A converter in the library (error 4)\n"},
      {{"eeprom", "-t", "HOLTAN", "--slot", "6", "-a", "0"},
       4,
       "brdctl: HOLTAN has no EEPROM in the library (error 4)\n"},
      {{"acquire", "-t", "VORINHEX", "-b", "0x280", "-i", "5", "-c", "0", "-r", "10", "-n", "1",
        "-o", dir_ + "scan.csv"},
       4,
       "brdctl: VORINHEX has no interrupt acquisition in the library (error 4)\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[2] << " " << run.err;
    EXPECT_EQ(run.err, c.err) << c.args[0] << " " << c.args[2];
  }
}

// Every model is listed by `types` with the name -t takes, and the manual tells how each
// is named.
TEST_F(BrdctlDirectModels, TypesAndTheManualNameEveryModel) {
  Outcome types = brdctl({"types", "--brief"});
  Outcome manual = brdctl({"help"});
  ASSERT_EQ(types.status, 0) << types.err;
  ASSERT_EQ(manual.status, 0) << manual.err;
  for (const char *name : {"NAVIMAX", "ZANDER", "WISPDIOQ", "HOLTAN", "VORINHEX", "VORINHEXB"}) {
    EXPECT_NE(types.out.find(std::string("(brdctl: -t ") + name + ")"), std::string::npos) << name;
    EXPECT_NE(manual.out.find(std::string("\n      ") + name + " "), std::string::npos) << name;
  }
}

} // namespace
