// brdctl_boards_test.cpp - brdctl on the boards beyond the FIFO family, run as a user
// runs it on a simulated machine: the direct boards TAVOR and PELLAR through their own
// exports (probe, samples and scans in volts, a paced acquisition to CSV), an AM9513
// frequency, the serial board's ports, and a seeded KORMANI calibrated on the virtual
// time that --sim chooses.
#include "brdctl_support.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using brdtest::Outcome;

// TAVOR's inputs 0-3 in volts; a PELLAR without its A/D converter, its port 3 0x81, and
// one with it.
constexpr double kInputs[4] = {1.25, -2.5, 5.0, -0.625};
constexpr const char *kMachine =
    "TAVOR 0x300 irq=5 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625 din1=0x5A\n"
    "PELLAR 0x240 irq=7 ad=0 din3=0x81\n"
    "PELLAR 0x280 irq=9 ain5=0.625 ain6=-2.5\n"
    "MERLO 0x320 irq=3 clk2=37000\n"
    "KORMANI 0x340 irq=10 seed=5\n"
    "NUVIK 0 din0=0x3c din1=0x81\n";

class BrdctlBoards : public brdtest::BrdctlFixture {
protected:
  void SetUp() override { use_machine("brdctl_boards_", kMachine); }
};

// What the initialisation's information record holds: the model's identification
// registers (page 7: 0xC0 or 0xD0, FPGA 0x12, 0x01-0x04) and the converters fitted.
TEST_F(BrdctlBoards, ProbeOfTheDirectBoardsPrintsTheirInformationRecord) {
  Outcome tavor = brdctl({"probe", "-t", "TAVOR", "-b", "0x300", "-i", "5"});
  ASSERT_EQ(tavor.status, 0) << tavor.err;
  for (const char *line :
       {"type:        TAVOR (initialised as type 41)\n", "base:        0x300\n", "present:     yes",
        "board id:    0xc0\n", "FPGA:        revision 18 (0x12)\n", "id reg 13:   0x04\n",
        "A/D:         fitted", "D/A:         fitted"})
    EXPECT_NE(tavor.out.find(line), std::string::npos) << line << tavor.out;
  Outcome pellar = brdctl({"probe", "-t", "BRD_PELLAR", "-b", "0x240", "-i", "7"});
  ASSERT_EQ(pellar.status, 0) << pellar.err;
  EXPECT_NE(pellar.out.find("board id:    0xd0\n"), std::string::npos) << pellar.out;
  EXPECT_NE(pellar.out.find("A/D:         not fitted (0x00)\n"), std::string::npos) << pellar.out;
  // PELLAR looked for where a TAVOR answers: the library's identification failure.
  Outcome wrong = brdctl({"probe", "-t", "PELLAR", "-b", "0x300", "-i", "5"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "brdctl: Could not perform Read operation to the Board (error 1)\n");
}

// +-10 V: a code is V / 20 x 65536.
TEST_F(BrdctlBoards, AdOfATavorPrintsTheInputsInVolts) {
  Outcome scan = brdctl({"ad", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-c", "0-3"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, "channel  0: code   4096 (0x1000)     1.2500 V\n"
                      "channel  1: code  -8192 (0xe000)    -2.5000 V\n"
                      "channel  2: code  16384 (0x4000)     5.0000 V\n"
                      "channel  3: code  -2048 (0xf800)    -0.6250 V\n");
  // Range index 1 (gain 1): +-5 V, 1.25 V is code 8192.
  Outcome one = brdctl({"ad", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-c", "0", "--range", "1"});
  EXPECT_EQ(one.out, "channel  0: code   8192 (0x2000)     1.2500 V\n") << one.err;
  // PELLAR hands each sample over in a cell of its own.
  Outcome pellar = brdctl({"ad", "-t", "PELLAR", "-b", "0x280", "-i", "9", "-c", "5-6"});
  EXPECT_EQ(pellar.out, "channel  5: code   2048 (0x0800)     0.6250 V\n"
                        "channel  6: code  -8192 (0xe000)    -2.5000 V\n")
      << pellar.err;
  Outcome none = brdctl({"ad", "-t", "PELLAR", "-b", "0x240", "-i", "7", "-c", "0"});
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "brdctl: A/D converter is not present in this board (error 3)\n");
}

// Counter 0 paces the scans at 10 kHz (50 MHz / 5000); in one buffer and streamed from
// a Cycle ring every sample is the model's input.
TEST_F(BrdctlBoards, AcquireOfATavorWritesTheModelsInputsToCsv) {
  for (bool cycle : {false, true}) {
    SCOPED_TRACE(cycle);
    std::vector<std::string> args = {"acquire", "-t", "TAVOR", "-b",  "0x300",
                                     "-i",      "5",  "-c",    "0-3", "-r",
                                     "10000",   "-n", "3000",  "-o",  dir_ + "scan.csv"};
    if (cycle) args.push_back("--cycle");
    Outcome run = brdctl(args);
    ASSERT_EQ(run.status, 0) << run.err;
    brdtest::expect_scan_csv(dir_ + "scan.csv", {kInputs, kInputs + 4}, 3000, 10000);
    EXPECT_NE(run.err.find("acquire: 100%  12000/12000 samples"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("acquire: 3000 scans of 4 channels at 10000 Hz"), std::string::npos)
        << run.err;
  }
  // The raw file: the codes as the board gave them, channel after channel (+-10 V:
  // V / 20 x 65536).
  std::string raw = dir_ + "scan.raw";
  Outcome run = brdctl({"acquire", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-c", "1-2", "-r", "2",
                        "-n", "5", "-f", "raw", "-o", raw});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("at 2 Hz"), std::string::npos) << run.err; // 1 MHz / 500000
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> codes(11, 0);
  in.read(reinterpret_cast<char *>(codes.data()), 11 * sizeof(int16_t));
  EXPECT_EQ(in.gcount(), 10 * static_cast<std::streamsize>(sizeof(int16_t)));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(codes[i], i % 2 ? 16384 : -8192) << i;
}

// The AM9513's frequency of the 37 kHz square wave on source 2, counted over 0.1 s:
// within a count (10 Hz) and the gate's one period short.
TEST_F(BrdctlBoards, CounterMeasuresAnAm9513Frequency) {
  Outcome run = brdctl({"counter", "-t", "MERLO", "-b", "0x320", "-i", "3", "--frequency",
                        "--source", "2", "--gate", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("^frequency: ([0-9.e+]+) Hz"))) << run.out;
  EXPECT_NEAR(std::stod(m[1]), 37000, 10 + 37000 / 4000.0);
  Outcome bad = brdctl({"counter", "-t", "MERLO", "-b", "0x320", "-i", "3", "--frequency",
                        "--source", "2", "--gate", "5"});
  EXPECT_EQ(bad.status, 5);
  EXPECT_NE(bad.err.find("(error 5)"), std::string::npos) << bad.err;
}

// The other commands on the direct boards and the serial board, as a user types them:
// 0x5A is 0101 1010, 0x81 has bit 7 set; what a direct board lacks answers 4.
TEST_F(BrdctlBoards, EverydayCommandsOfTheOtherBoards) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char *out;
  } cases[] = {
      {{"dio", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-p", "1"}, 0, "port 1: 0x5a (90)\n"},
      {{"dio", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-p", "1", "--bit", "3"},
       0,
       "port 1 bit 3: 1\n"},
      {{"dio", "-t", "PELLAR", "-b", "0x240", "-i", "7", "-p", "3", "--bit", "7"},
       0,
       "port 3 bit 7: 1\n"},
      {{"dio", "-t", "PELLAR", "-b", "0x240", "-i", "7", "-p", "0", "--config", "255", "-w", "60"},
       0,
       "port 0: 0x3c (60)\n"},
      {{"da", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-c", "2", "--code", "40000"},
       0,
       "channel 2: code 40000 (0x9c40)\n"},
      {{"eeprom", "-t", "TAVOR", "-b", "0x300", "-i", "5", "-a", "300"},
       0,
       "EEPROM 0x12c: 0xff (255)\n"},
      {{"watchdog", "-t", "TAVOR", "-b", "0x300", "-i", "5", "enable"}, 4, ""},
      {{"dio", "-t", "NUVIK", "-p", "1"}, 0, "port 1: 0x81 (129)\n"},
      {{"watchdog", "-t", "NUVIK", "enable", "--timer1", "10"}, 0, "watchdog: enabled\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[2] << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[2];
  }
  // TAVOR's converters have an A/D calibration in the library, not a D/A one.
  Outcome lacking = brdctl({"calibrate", "-t", "TAVOR", "-b", "0x300", "-i", "5", "da"});
  EXPECT_EQ(lacking.status, 4);
  EXPECT_EQ(lacking.err, "brdctl: TAVOR has no D/A auto-calibration in the library (error 4)\n");
  Outcome counters = brdctl({"counter", "-t", "TAVOR", "-b", "0x300", "-i", "5", "--rate", "1000"});
  EXPECT_EQ(counters.status, 0) << counters.err;
  EXPECT_NE(counters.out.find("counter 7: "), std::string::npos) << counters.out;
}

// A KORMANI with analog errors of its own, calibrated with --sim and no clock named:
// brdctl runs it on virtual time (a wall-clock run takes tens of seconds). Afterwards
// every mode's verify is within a code; on a terminal each bar ends full at 100%.
TEST_F(BrdctlBoards, CalibrateOfASeededKormaniEndsWithinOneCode) {
  Outcome run = brdtest::run_on_terminal(
      command({"calibrate", "-t", "KORMANI", "-b", "0x340", "-i", "10"}), {});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> screen = brdtest::screen_of(run.out);
  std::regex verify("^A/D mode +([0-9]+): offset error +(-?[0-9.]+) codes, gain error "
                    "+(-?[0-9.]+) codes");
  int modes = 0, bars = 0;
  for (const std::string &line : screen) {
    std::smatch m;
    if (std::regex_search(line, m, verify)) {
      ++modes;
      EXPECT_LE(std::fabs(std::stod(m[2])), 1.0) << line;
      EXPECT_LE(std::fabs(std::stod(m[3])), 1.0) << line;
    }
    if (line.rfind("A/D auto-calibration [", 0) == 0) {
      ++bars;
      EXPECT_EQ(line.rfind("A/D auto-calibration [" + std::string(30, '#') + "] 100%", 0), 0u)
          << line;
    }
  }
  EXPECT_EQ(modes, 12) << run.out;
  EXPECT_EQ(bars, 1) << run.out;
}

// A seeded TAVOR calibrated through its own exports: each range verified within a code
// with its stored values loaded. The board writes its report into the current
// directory, here the test's temporary one.
TEST_F(BrdctlBoards, CalibrateOfASeededTavorEndsWithinACode) {
  std::ofstream(machine_, std::ios::app) << "TAVOR 0x200 irq=15 seed=3\n";
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  std::string dir = ::testing::TempDir() + "brdctl_cal_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  Outcome run = brdctl({"calibrate", "-t", "TAVOR", "-b", "0x200", "-i", "15", "--mode", "3"});
  ASSERT_EQ(chdir(old), 0);
  std::remove((dir + "/OutputLog.txt").c_str());
  std::remove((dir + "/outputLog.txt").c_str());
  rmdir(dir.c_str());
  ASSERT_EQ(run.status, 0) << run.err;
  std::smatch m;
  std::regex line("A/D range 3: offset error +(-?[0-9.]+) codes, full-scale error +(-?[0-9.]+)");
  ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
  EXPECT_LT(std::fabs(std::stod(m[1])), 1.0) << run.out;
  EXPECT_LT(std::fabs(std::stod(m[2])), 1.0) << run.out;
}

} // namespace
