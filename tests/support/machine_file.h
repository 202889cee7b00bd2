// machine_file.h - a simulated machine file for black-box tests: written to a file
// of the test's own (ctest runs cases side by side) and named in the environment,
// so the next brdInit builds that machine. Uses only the C library and gtest.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brdtest {

/// Writes `text` to a machine file named after `stem` and the running test, points
/// BRDLIB_PLATFORM=sim and BRDLIB_SIM_MACHINE at it, and returns its path.
inline std::string use_machine_file(const std::string &stem, const char *text) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char &c : name) // a parameterised test's name holds a '/'
    if (c == '/') c = '_';
  std::string path = ::testing::TempDir() + stem + "_" + name + ".machine";
  if (std::FILE *file = std::fopen(path.c_str(), "w")) {
    std::fputs(text, file);
    std::fclose(file);
  } else {
    ADD_FAILURE() << "cannot write " << path;
  }
  setenv("BRDLIB_PLATFORM", "sim", 1);
  setenv("BRDLIB_SIM_MACHINE", path.c_str(), 1);
  return path;
}

} // namespace brdtest
