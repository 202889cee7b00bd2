// exit_concurrency_test.cpp - a process that ends with exit(0) while an interrupt-driven
// acquisition runs, brdFree never called: from the main thread, and from inside the
// acquisition's callback. Each runs in a child process of its own, which must end at
// once with status 0 and nothing on its standard error (a sanitizer report would show
// there and change the status).
#include "brdlib.h"
#include "support/machine_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitCallback = 3; // the callback that ends the process

std::atomic<int> g_calls{0};
void count_call(void *) {
  if (g_calls.fetch_add(1) + 1 == kExitCallback && std::getenv("EXIT_IN_CALLBACK")) std::exit(0);
}

// The child: a FIFO block every 80 us keeps the service and event threads busy until the
// process ends. Any other way out is a failure of its own status.
void acquire_then_exit() {
  alarm(30); // a hang ends in SIGALRM, not in a test that never returns
  static std::vector<uint16_t> buffer(512);
  if (brdInit(0x0700) != 0) _exit(10);
  std::remove(std::getenv("BRDLIB_SIM_MACHINE")); // read by brdInit; this process never returns
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  BRDHANDLE handle = 0;
  if (brdInitBoard(BRD_KORMANI, &params, &handle) != 0) _exit(11);
  BRDUSERINTFUNC f{count_call, 1, 0};
  if (brdSetUserInterruptFunctionType(handle, &f, 1) != 0) _exit(12);
  BRDINTXFER x{};
  x.NumConversions = static_cast<uint32_t>(buffer.size());
  x.ConversionRate = 200000.0f;
  x.Cycle = 1;
  x.InternalClock = 1;
  x.FifoEnable = 1;
  x.FifoDepth = 16;
  x.DumpThreshold = 16;
  x.SampleBuffer = buffer.data();
  if (brdADScanInt(handle, &x) != 0) _exit(13);
  if (std::getenv("EXIT_IN_CALLBACK")) {
    // Out of the library meanwhile: exit() does not stop other threads of the
    // application, and a library call under way on one of them is not made safe.
    for (int polls = 0; polls < 5000; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    _exit(14); // the callback should have ended the process
  }
  for (int polls = 0; polls < 5000 && g_calls.load() < 200; ++polls)
    brdSleep(1);
  std::exit(0);
}

void expect_prompt_clean_exit(bool in_callback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child starts afresh
  // A file of this process's own: the child writes one too, and copies of the program
  // may run side by side.
  std::string stem = "exit_conc_" + std::to_string(getpid());
  std::string path = brdtest::use_machine_file(stem, "KORMANI 0x300 irq=5 ain0=1\n");
  if (in_callback)
    setenv("EXIT_IN_CALLBACK", "1", 1);
  else
    unsetenv("EXIT_IN_CALLBACK");
  EXPECT_EXIT(acquire_then_exit(), ::testing::ExitedWithCode(0), "^$");
  unsetenv("EXIT_IN_CALLBACK");
  unsetenv("BRDLIB_SIM_MACHINE");
  std::remove(path.c_str());
}

TEST(ExitDuringAcquisition, OnTheMainThreadEndsAtOnceWithStatusZeroAndNothingReported) {
  expect_prompt_clean_exit(false);
}

TEST(ExitDuringAcquisition, InTheCallbackEndsAtOnceWithStatusZeroAndNothingReported) {
  expect_prompt_clean_exit(true);
}

} // namespace
