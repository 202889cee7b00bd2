// brdctl_support.h - what the brdctl tests share: a fixture with a machine file of its
// own (named after the test and the process, as other programs may run the same test
// at the same time), brdctl run on it, and the CSV file of an acquisition checked
// against the model's inputs.
#pragma once

#include "run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brdtest {

class BrdctlFixture : public ::testing::Test {
protected:
  /// Writes the machine file; `prefix` starts the names of the test's files.
  void use_machine(const char *prefix, const char *machine) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = ::testing::TempDir() + prefix + name + "_" + std::to_string(getpid()) + "_";
    machine_ = dir_ + "board.machine";
    std::ofstream(machine_) << machine;
  }
  void TearDown() override {
    for (const char *f : {"board.machine", "scan.csv", "scan.png", "scan.raw"})
      std::remove((dir_ + f).c_str());
  }
  std::vector<std::string> command(std::vector<std::string> args) const {
    args.insert(args.begin(), {BRDCTL_PATH, "--sim", machine_});
    return args;
  }
  // brdctl --sim MACHINE ARGS..., on virtual time, without a terminal.
  Outcome brdctl(std::vector<std::string> args) const {
    return run_program(command(std::move(args)), {{"BRDLIB_SIM_CLOCK", "virtual"}});
  }

  std::string dir_, machine_;
};

inline std::vector<std::vector<double>> read_csv(const std::string &path, std::string *header) {
  std::ifstream in(path);
  std::getline(in, *header);
  std::vector<std::vector<double>> rows;
  std::string line, cell;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    rows.emplace_back();
    while (std::getline(cells, cell, ','))
      rows.back().push_back(std::stod(cell));
  }
  return rows;
}

/// Channels 0..inputs.size()-1 scanned `scans` times at `rate` Hz.
inline void expect_scan_csv(const std::string &path, const std::vector<double> &inputs,
                            size_t scans, double rate) {
  std::string header, names = "time_s";
  for (size_t c = 0; c < inputs.size(); ++c)
    names += ",ch" + std::to_string(c);
  auto rows = read_csv(path, &header);
  EXPECT_EQ(header, names);
  ASSERT_EQ(rows.size(), scans);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), inputs.size() + 1) << i;
    ASSERT_NEAR(rows[i][0], i / rate, 1e-9) << i;
    for (size_t c = 0; c < inputs.size(); ++c)
      ASSERT_DOUBLE_EQ(rows[i][c + 1], inputs[c]) << i << " " << c;
  }
}

} // namespace brdtest
