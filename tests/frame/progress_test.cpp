// progress_test.cpp - the process's progress function: each report reaches the function
// last set with its context, a function and context set again take over again, and a
// cleared function hears nothing.
#include "core/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Heard {
  std::vector<std::vector<int>> reports;
};

void first(int operation, int step, int steps, void *context) {
  static_cast<Heard *>(context)->reports.push_back({1, operation, step, steps});
}
void second(int operation, int step, int steps, void *context) {
  static_cast<Heard *>(context)->reports.push_back({2, operation, step, steps});
}

TEST(Progress, ReportsReachTheFunctionLastSet) {
  Heard a, b;
  EXPECT_FALSE(brd::progress_wanted());
  brd::report_progress(brd::ProgressOperation::AdAutoCal, 0, 12); // none set: nothing
  const struct {
    brd::ProgressFunction function;
    Heard *context;
  } settings[] = {{first, &a}, {second, &b}, {first, &a}, {first, &b}};
  for (int i = 0; i < 4; ++i) {
    brd::set_progress_function(settings[i].function, settings[i].context);
    EXPECT_TRUE(brd::progress_wanted());
    brd::report_progress(brd::ProgressOperation::DaCalVerify, i, 4);
  }
  brd::set_progress_function(nullptr, nullptr);
  EXPECT_FALSE(brd::progress_wanted());
  brd::report_progress(brd::ProgressOperation::Acquisition, 9, 9);
  EXPECT_EQ(a.reports, (std::vector<std::vector<int>>{{1, 4, 0, 4}, {1, 4, 2, 4}}));
  EXPECT_EQ(b.reports, (std::vector<std::vector<int>>{{2, 4, 1, 4}, {1, 4, 3, 4}}));
}

} // namespace
