// native_notes.cpp - one line on standard error per note, written whole.
#include "native_notes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brd::native {

void note(const char *format, ...) {
  const char *quiet = std::getenv("BRDLIB_QUIET");
  if (quiet && std::strcmp(quiet, "1") == 0) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "brdlib: %s\n", line);
}

} // namespace brd::native
