// brdctl_test.cpp - brdctl run as a user runs it, on a simulated machine on virtual
// time: every type listed, a KORMAN probed, samples and scans in volts, a paced scan
// to CSV, its plot, errors with the library's text and code, and the progress bar as a
// terminal shows it.
#include "brdctl_support.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifdef BRDCTL_HAS_PLOT
#include <cairo.h>
#endif

namespace {

using brdtest::Outcome;

// Inputs the simulated KORMAN's converter sees, in volts; and its second digital port.
constexpr double kInputs[4] = {1.25, -2.5, 5.0, -0.625};
constexpr const char *kMachine = "KORMAN 0x300 irq=5 rev=96 ain0=1.25 ain1=-2.5 ain2=5 "
                                 "ain3=-0.625 din1=0x5A\n";

class Brdctl : public brdtest::BrdctlFixture {
protected:
  void SetUp() override { use_machine("brdctl_", kMachine); }
  std::vector<std::string> acquire_args(const std::string &samples) {
    return {"acquire", "-t", "KORMAN", "-b", "0x300",          "-i", "5", "-c", "0-3", "-r",
            "10000",   "-n", samples,  "-o", dir_ + "scan.csv"};
  }
};

// Every type code the header names with a macro is listed with that name.
TEST_F(Brdctl, TypesListsEveryTypeOfTheHeader) {
  Outcome run = brdctl({"types"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream header(BRDLIB_HEADER);
  std::regex define("^#define (BRD_[A-Z0-9]+) +([0-9]+)");
  std::string line;
  int seen = 0;
  while (std::getline(header, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, define)) continue;
    ++seen;
    std::regex row("(^|\\n) *" + m[2].str() + "  [^\\n]*\\b" + m[1].str() + "\\b");
    EXPECT_TRUE(std::regex_search(run.out, row)) << m[1] << " " << m[2];
  }
  EXPECT_GT(seen, 40);
  // The commands a type accepts follow its line: a KORMAN samples and scans.
  EXPECT_NE(run.out.find("ADSAMPLE ADSCAN"), std::string::npos);
}

TEST_F(Brdctl, ProbeOfAKormanAt0x300) {
  Outcome run = brdctl({"probe", "-t", "KORMAN", "-b", "0x300", "-i", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("type:        12 BRD_KORMAN"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("base:        0x300"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("present:     yes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FPGA:        revision 96 (0x60)"), std::string::npos) << run.out;
  // A type without an FPGA revision.
  std::ofstream(machine_, std::ios::app) << "JANTOR 0x380 irq=7\n";
  run = brdctl({"probe", "-t", "JANTOR", "-b", "0x380", "-i", "7"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("FPGA:        none"), std::string::npos) << run.out;
}

// +-10 V: 5 V is code 16384 (5 / 10 x 32768); a scan gives each input in turn.
TEST_F(Brdctl, AdPrintsTheInputsInVolts) {
  Outcome one = brdctl({"ad", "-t", "BRD_KORMAN", "-b", "0x300", "-i", "5", "-c", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "channel  2: code  16384 (0x4000)     5.0000 V\n");
  Outcome scan = brdctl({"ad", "-t", "12", "-b", "0x300", "-i", "5", "-c", "0-3"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, "channel  0: code   4096 (0x1000)     1.2500 V\n"
                      "channel  1: code  -8192 (0xe000)    -2.5000 V\n"
                      "channel  2: code  16384 (0x4000)     5.0000 V\n"
                      "channel  3: code  -2048 (0xf800)    -0.6250 V\n");
  Outcome port = brdctl({"dio", "-t", "KORMAN", "-b", "0x300", "-i", "5", "-p", "1"});
  EXPECT_EQ(port.out, "port 1: 0x5a (90)\n");
}

// A paced scan, in one buffer and streamed from a Cycle ring: one line per scan, its time
// at 10 kHz, every sample the model's input; not-a-terminal progress as plain lines.
TEST_F(Brdctl, AcquireWritesTheModelsInputsToCsv) {
  for (bool cycle : {false, true}) {
    SCOPED_TRACE(cycle);
    std::vector<std::string> args = acquire_args("3000");
    if (cycle) args.push_back("--cycle");
    Outcome run = brdctl(args);
    ASSERT_EQ(run.status, 0) << run.err;
    brdtest::expect_scan_csv(dir_ + "scan.csv", {kInputs, kInputs + 4}, 3000, 10000);
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    EXPECT_NE(run.err.find("acquire: 100%  12000/12000 samples"), std::string::npos) << run.err;
  }
}

#ifdef BRDCTL_HAS_PLOT
// The PNG has the size asked for, and each channel's trace is drawn in its colour on
// its own row of pixels (four flat inputs: four horizontal lines).
TEST_F(Brdctl, PlotDrawsOneTracePerChannel) {
  ASSERT_EQ(brdctl(acquire_args("500")).status, 0);
  std::string png = dir_ + "scan.png";
  Outcome run = brdctl({"plot", dir_ + "scan.csv", "-o", png, "--width", "640", "--height", "400"});
  ASSERT_EQ(run.status, 0) << run.err;
  cairo_surface_t *image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 640);
  EXPECT_EQ(cairo_image_surface_get_height(image), 400);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char *data = cairo_image_surface_get_data(image);
  // Rows that are mostly one saturated (not grey) colour are traces.
  int traces = 0;
  for (int y = 0; y < 400; ++y) {
    int coloured = 0;
    for (int x = 0; x < 640; ++x) {
      const unsigned char *p = data + y * stride + x * 4; // B, G, R, unused
      int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      if (hi - lo > 60) ++coloured;
    }
    if (coloured > 400) ++traces;
  }
  cairo_surface_destroy(image);
  EXPECT_GE(traces, 4); // each line is a pixel or two thick
  EXPECT_LE(traces, 12);
}
#endif

// The other everyday commands as a user types them, with what they print: 0x5A is 0101
// 1010, so bit 3 of port 1 is 1; code 2048 is mid-scale of the +-10 V D/A.
TEST_F(Brdctl, EverydayCommandsPrintWhatTheyDid) {
  std::ofstream(machine_, std::ios::app) << "MIRADAIII 0x280 irq=7\n";
  const struct {
    std::vector<std::string> args;
    const char *out;
  } cases[] = {
      {{"dio", "-t", "KORMAN", "-b", "0x300", "-i", "5", "-p", "1", "--bit", "3"},
       "port 1 bit 3: 1\n"},
      {{"dio", "-t", "KORMAN", "-b", "0x300", "-i", "5", "-p", "0", "-w", "0x3c"},
       "port 0: 0x3c (60)\n"},
      {{"da", "-t", "KORMAN", "-b", "0x300", "-i", "5", "-c", "1", "--code", "2048"},
       "channel 1: code 2048 (0x0800)  0.0000 V\n"},
      {{"watchdog", "-t", "MIRADAIII", "-b", "0x280", "-i", "7", "enable", "--timer1", "10"},
       "watchdog: enabled\n"},
      {{"watchdog", "-t", "MIRADAIII", "-b", "0x280", "-i", "7", "trigger"},
       "watchdog: triggered\n"},
      {{"watchdog", "-t", "MIRADAIII", "-b", "0x280", "-i", "7", "disable"},
       "watchdog: disabled\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << " " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0];
  }
  Outcome counters =
      brdctl({"counter", "-t", "KORMAN", "-b", "0x300", "-i", "5", "--rate", "1000"});
  EXPECT_EQ(counters.status, 0) << counters.err;
  EXPECT_NE(counters.out.find("counter 2: "), std::string::npos) << counters.out;
}

// Failures: the library's text on standard error, its code as the exit status.
TEST_F(Brdctl, ErrorsGiveTheLibrarysTextAndCode) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char *text;
  } cases[] = {
      {{"probe", "-t", "NOSUCH", "-b", "0x300"}, 5, "brdctl: INVALID BOARD MACRO (error 5)\n"},
      {{"probe", "-t", "KORMAN", "-b", "0x300", "-i", "0"},
       5,
       "brdctl: INVALID IRQ LEVEL SPECIFIED (error 5)\n"},
      {{"ad", "-t", "KORMAN", "-b", "0x300", "-i", "5", "--gain", "7"},
       5,
       "brdctl: INVALID GAIN SPECIFIED (error 5)\n"},
      // A board of the direct API answers generic commands with 0 and does nothing.
      // Its code alone does not say which model's exports to call.
      {{"probe", "-t", "NAVIMAXE", "-b", "0x340", "-i", "5"},
       4,
       "brdctl: BRD_NAVIMAXE is driven through its own exports: name its model, -t NAVIMAX or -t "
       "ZANDER (error 4)\n"},
  };
  for (const auto &c : cases) {
    Outcome run = brdctl(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.err, c.text) << c.args[0];
  }
  // No simulated machine and no driver: the library's 17.
  Outcome native = brdtest::run_program({BRDCTL_PATH, "probe", "-t", "KORMAN", "-b", "0x300"},
                                        {{"BRDLIB_PLATFORM", "native"}});
  EXPECT_EQ(native.status, 17);
  // The library's own line first says why no port access could be had.
  EXPECT_EQ(native.err.substr(0, native.err.find('\n') + 1)
                .rfind("brdlib: BRDLIB driver is not installed: no port access (ioperm: ", 0),
            0u)
      << native.err;
  EXPECT_TRUE(native.err.ends_with("\nbrdctl: BRDLIB driver is not installed (error 17)\n"))
      << native.err;
}

// The calibration answers whatever the board's calibration answers: on success the
// errors of each mode, otherwise the library's text and code.
TEST_F(Brdctl, CalibrateReportsTheLibrarysAnswer) {
  Outcome run = brdctl({"calibrate", "-t", "KORMAN", "-b", "0x300", "-i", "5"});
  if (run.status == 0) {
    EXPECT_NE(run.out.find("A/D mode  0: offset error"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("A/D mode 15: offset error"), std::string::npos) << run.out;
  } else {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, std::regex("brdctl: .+ \\(error ([0-9]+)\\)\n$")))
        << run.err;
    EXPECT_EQ(std::stoi(m[1]), run.status);
  }
}

// On a terminal the bar is redrawn in place, on one line, and ends full at 100%.
TEST_F(Brdctl, ProgressBarRedrawsInPlaceOnATerminal) {
  std::vector<std::string> args = acquire_args("20000");
  args.insert(args.begin(), {BRDCTL_PATH, "--sim", machine_});
  Outcome run = brdtest::run_on_terminal(args, {{"BRDLIB_SIM_CLOCK", "virtual"}});
  ASSERT_EQ(run.status, 0) << run.out;
  size_t redraws = 0;
  for (char c : run.out)
    redraws += c == '\r';
  EXPECT_GT(redraws, 3u) << run.out;
  std::vector<std::string> screen = brdtest::screen_of(run.out);
  ASSERT_EQ(screen.size(), 2u) << run.out; // the bar, then the summary
  EXPECT_EQ(screen[0].rfind("acquire [" + std::string(30, '#') + "] 100%  80000/80000 samples", 0),
            0u)
      << screen[0];
  EXPECT_NE(screen[0].find("0 overflows"), std::string::npos) << screen[0];
  EXPECT_EQ(screen[1].rfind("acquire: 20000 scans of 4 channels at 10000 Hz", 0), 0u) << screen[1];
}

TEST_F(Brdctl, HelpOfEachCommand) {
  Outcome manual = brdctl({"help"});
  EXPECT_EQ(manual.status, 0);
  for (const char *command : {"types", "probe", "ad", "da", "dio", "counter", "eeprom", "watchdog",
                              "acquire", "plot", "calibrate"}) {
    EXPECT_NE(manual.out.find(std::string("\n    ") + command), std::string::npos) << command;
    Outcome help = brdctl({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << command;
  }
}

} // namespace
