// progress_bar.cpp - the progress bar and its plain-line form.
#include "progress_bar.h"

#include <algorithm>
#include <unistd.h>

namespace brdctl {

// Shows progress on standard error in one of two forms, fixed at construction: a line redrawn in
// place, or separate lines for a file or pipe. Callers repeat update as work advances and call
// finish once at the end, which moves the cursor off the bar. A negative terminal argument asks
// isatty; 0 or a positive value forces the form.
ProgressBar::ProgressBar(std::string label, int terminal)
    : label_(std::move(label)),
      terminal_(terminal < 0 ? isatty(STDERR_FILENO) == 1 : terminal != 0) {}

void ProgressBar::update(double done, double total, const std::string &extra) {
  // A total of zero or less counts as complete, which also avoids dividing by zero; done beyond
  // total stays at 100%.
  double fraction = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
  // The small addend offsets binary rounding: 0.29 * 100.0 comes out just under 29 and would be
  // cut to 28.
  int percent = static_cast<int>(fraction * 100.0 + 1e-9);
  std::string tail = extra.empty() ? "" : "  " + extra;
  if (!terminal_) {
    // One line per tenth: 20% to 29% all give 2, so only the first call in that span prints. The
    // initial -1 lets 0% print.
    int tenth = percent / 10;
    if (tenth == last_tenth_) return;
    last_tenth_ = tenth;
    std::fprintf(stderr, "%s: %d%%%s\n", label_.c_str(), percent, tail.c_str());
    std::fflush(stderr);
    return;
  }
  constexpr int kCells = 30;
  int full = static_cast<int>(fraction * kCells);
  std::string line = label_ + " [" + std::string(full, '#') + std::string(kCells - full, '.') +
                     "] " + std::to_string(percent) + "%" + tail;
  size_t width = line.size();
  // The carriage return does not erase the old line, so a 50-character line after one of 54 gets 4
  // spaces. width_ keeps the length without the padding.
  if (width < width_) line += std::string(width_ - width, ' ');
  width_ = width;
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (terminal_ && drawn_) std::fprintf(stderr, "\n");
  drawn_ = false;
}

} // namespace brdctl
