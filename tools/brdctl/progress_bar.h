// progress_bar.h - progress on standard error: a bar redrawn in place on a terminal,
// plain lines (one per tenth, and the end) when standard error is a file or a pipe.
#pragma once

#include <cstdio>
#include <string>

namespace brdctl {

class ProgressBar {
public:
  /// `terminal`: draw the bar; the default asks whether standard error is a terminal.
  explicit ProgressBar(std::string label, int terminal = -1);
  /// `done` of `total`; `extra` follows the percentage ("10000 S/s, 0 overflows").
  void update(double done, double total, const std::string &extra = "");
  /// Ends the bar's line (at the last state drawn).
  void finish();

private:
  std::string label_;
  bool terminal_;
  int last_tenth_ = -1;
  bool drawn_ = false;
  size_t width_ = 0; // of the line last drawn, so a shorter one blanks its tail
};

} // namespace brdctl
