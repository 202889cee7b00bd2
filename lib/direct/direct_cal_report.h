// direct_cal_report.h - the plain-text report of a TAVOR or PELLAR calibration run and
// its console diagnostics. A report has one of two fixed names and lives in the
// process's current directory; nothing a caller passes goes into its name.
#pragma once

#include <cstdio>

namespace brd::direct::cal {

enum class ReportName {
  AdCal, // "OutputLog.txt": the A/D auto-calibration
  Other, // "outputLog.txt": the A/D verify and the D/A calibration and verify
};

/// The report of one run. Creating it replaces a file of its name (truncated); a name
/// taken by a directory, a link or anything not writable leaves it closed, and the
/// writes of a closed report are dropped.
class Report {
public:
  explicit Report(ReportName name);
  ~Report();
  Report(const Report &) = delete;
  Report &operator=(const Report &) = delete;

  bool opened() const { return file_ != nullptr; }
  void print(const char *format, ...) __attribute__((format(printf, 2, 3)));
  /// `count` times `c`, no line end.
  void rule(char c, int count);
  void close();

private:
  std::FILE *file_ = nullptr;
};

/// A console diagnostic on the standard output.
void console(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace brd::direct::cal
