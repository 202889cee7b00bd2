// direct_cal_report.cpp - creating the report by its fixed name in the current
// directory, without following a link planted under that name.
#include "direct_cal_report.h"

#include <cstdarg>
#include <fcntl.h>
#include <unistd.h>

namespace brd::direct::cal {
namespace {

const char *file_name(ReportName name) {
  return name == ReportName::AdCal ? "OutputLog.txt" : "outputLog.txt";
}

} // namespace

Report::Report(ReportName name) {
  int fd = ::open(file_name(name), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  file_ = ::fdopen(fd, "w");
  if (!file_) ::close(fd);
}

Report::~Report() {
  close();
}

void Report::print(const char *format, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
}

void Report::rule(char c, int count) {
  if (!file_) return;
  for (int i = 0; i < count; ++i)
    std::fputc(c, file_);
}

void Report::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

void console(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

} // namespace brd::direct::cal
