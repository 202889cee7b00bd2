// wdogdemo_test.cpp - the watchdog demo run as a program with scripted standard
// input, on the simulated machine of its shipped machine file: its standard output
// and the port writes of the trace; and on a platform where the library cannot open.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test hands the demo a scripted input through a shell command, and this struct brings back
// what it left: exit status, standard output and standard error. With tracing on, the port writes
// are filtered out of standard error and compared, in order, with a list built from the counter
// bytes the input should lead to. The last two tests set up a library that cannot open and compare
// the error text instead.
struct DemoRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the demo with `env` (shell assignments) and `input` on standard input.
DemoRun run_demo(const std::string &env, const std::string &input) {
  std::string dir = ::testing::TempDir();
  // Files named after the running test keep tests run side by side apart. A test must be running,
  // since current_test_info() is null outside one.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string in = dir + name + ".in", out = dir + name + ".out", err = dir + name + ".err";
  // The temporary stream closes at the end of this statement, so the input is complete on disk
  // before the command starts.
  std::ofstream(in, std::ios::binary) << input;
  // The three variables are dropped before `env` is applied, so settings of the calling shell
  // cannot reach the demo.
  std::string command = "env -u BRDLIB_PLATFORM -u BRDLIB_SIM_MACHINE -u BRDLIB_SIM_TRACE " + env +
                        " " WDOGDEMO_PATH " <" + in + " >" + out + " 2>" + err;
  DemoRun run;
  int status = std::system(command.c_str());
  // -1 can never equal an exit status, so an abnormal end fails a comparison with 0.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_file(out);
  run.err = read_file(err);
  for (const std::string &path : {in, out, err})
    std::remove(path.c_str());
  return run;
}

const std::string kSim =
    "BRDLIB_PLATFORM=sim BRDLIB_SIM_TRACE=1 BRDLIB_SIM_MACHINE=" WDOGDEMO_MACHINE;

// The port writes of a trace, one "port value" pair per write.
std::vector<std::string> port_writes(const std::string &trace) {
  std::vector<std::string> writes;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const std::string prefix = "sim: out8 ";
    // Only lines that begin with the prefix count: "sim: out8 0x518 0x0" gives "0x518 0x0".
    if (line.compare(0, prefix.size(), prefix) == 0) writes.push_back(line.substr(prefix.size()));
  }
  return writes;
}

// What the demo must write, worked out by hand: the page pair before each register.
std::vector<std::string> expected_writes(const char *c0[3], const char *c1[3]) {
  // c0 and c1 hold their bytes lowest first, for 0x500 to 0x502 and 0x504 to 0x506. Ten registers
  // at three writes each make 30 entries.
  std::vector<std::string> w;
  auto paged = [&](const std::string &reg_value) {
    w.push_back("0x50c 0x80");
    w.push_back("0x50c 0x86");
    w.push_back(reg_value);
  };
  paged("0x518 0x0");
  paged(std::string("0x500 ") + c0[0]);
  paged(std::string("0x501 ") + c0[1]);
  paged(std::string("0x502 ") + c0[2]);
  paged(std::string("0x504 ") + c1[0]);
  paged(std::string("0x505 ") + c1[1]);
  paged(std::string("0x506 ") + c1[2]);
  paged("0x518 0x2");
  paged("0x50d 0x1");
  paged("0x518 0x0");
  return w;
}

const char *const kDialogue =
    "\nMirada III Watch Dog Timer Demo"
    "\nEnter value for counter 0(maximum of 1024 seconds,minimum-5 Default-60):"
    "Enter value for counter 1(maximum of 1024 seconds,minimum-5 Default-60):"
    "\nPress any to key to start the watch dog timer"
    "\nPress any to key to reload the counters"
    "Inside Reload\n"
    "\nPress any to key to stop the watch dog timer"
    "\nMirada III Watch Dog Timer Demo Completed";

const char *k60000[3] = {"0x60", "0xea", "0x0"};  // 60 s = 0x00ea60 ms
const char *k1024000[3] = {"0x0", "0xa0", "0xf"}; // 1024 s = 0x0fa000 ms
const char *kZero[3] = {"0x0", "0x0", "0x0"};

TEST(WdogDemo, EnterAtBothPromptsLoads60Seconds) {
  // The two empty lines take the default of 60 seconds, and a, b and c answer the three key
  // prompts.
  DemoRun run = run_demo(kSim, "\n\nabc");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(port_writes(run.err), expected_writes(k60000, k60000));
  EXPECT_EQ(run.err.find("expired"), std::string::npos);
}

TEST(WdogDemo, Entering1024Loads1024000) {
  DemoRun run = run_demo(kSim, "1024\n1024\n\n\n\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(port_writes(run.err), expected_writes(k1024000, k1024000));
}

TEST(WdogDemo, TextThatDoesNotParseLeavesTheCounterAtZero) {
  // The bad text costs counter 0 its whole line and gives zero, not the default; the empty line
  // still gives counter 1 its 60 seconds.
  DemoRun run = run_demo(kSim, "abc\n\nxyz");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(port_writes(run.err), expected_writes(kZero, k60000));
}

TEST(WdogDemo, EndOfInputRunsToTheEnd) {
  // At end of input both counters stay at zero, and the key prompts must not block, since the full
  // dialogue is expected.
  DemoRun run = run_demo(kSim, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(port_writes(run.err), expected_writes(kZero, kZero));
}

TEST(WdogDemo, LibraryThatCannotOpenGivesOneErrorLine) {
  // The exit status is 0 even on this failure, so only standard error tells it apart; the empty
  // output shows that the dialogue never began.
  DemoRun run = run_demo("BRDLIB_PLATFORM=native", "\n\n\n\n\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "brdInit error: INVALID WINDRIVER HANDLE RETURNED BRDLIB driver is not installed\n");
}

TEST(WdogDemo, BadMachineFileIsReportedAndTheLibraryDoesNotOpen) {
  std::string path = ::testing::TempDir() + "wdogdemo_bad.machine";
  std::ofstream(path) << "# a typing error\nWDOGBLOK 0x500\n";
  DemoRun run = run_demo("BRDLIB_PLATFORM=sim BRDLIB_SIM_MACHINE=" + path, "\n\n\n\n\n");
  std::remove(path.c_str());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      "brdlib: " + path +
          ":2: unknown model 'WDOGBLOK'\n"
          "brdInit error: INVALID WINDRIVER HANDLE RETURNED BRDLIB driver is not installed\n");
}

} // namespace
