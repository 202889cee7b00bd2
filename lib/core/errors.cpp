// errors.cpp - the last-error record, set_error and the generic error texts.
#include "errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brd {
namespace {

// One record for the whole library, shared by all threads without a lock.
BRDERROR g_last_code = 0;
char g_last_text[kErrorTextSize];
// Kept apart from the last-error text, so looking up a generic message leaves the recorded error
// intact.
char g_generic_text[kErrorTextSize];

const char *generic_text(BRDERROR code) {
  switch (code) {
  case 0: return "NO ERRORS REPORTED";
  case 1: return "HARDWARE FAILURE";
  case 2: return "SOFTWARE FAILURE";
  case 3: return "OPERATION NOT SUPPORTED BY HARDWARE";
  case 4: return "OPERATION NOT SUPPORTED BY SOFTWARE";
  case 5: return "INVALID PARAMETER";
  case 6: return "ALTERNATE INTERRUPT OPERATION IN PROGRESS";
  case 7: return "NO INTERRUPT OPERATION IN PROGRESS";
  case 8: return "POINTER + SIZE OF DATA OVERRUN BUFFER";
  case 10: return "OPERATION ALREADY PAUSED";
  case 11: return "AM9513A COUNTER FUNCTION OVERFLOWED OR BUFFER OVERFLOW";
  case 12: return "INVALID FUNCTION FOR SELECTED BOARD";
  case 13: return "LIBRARY HEADER VERSION MISMATCH";
  case 14: return "INVALID BOARD TYPE SPECIFIED";
  case 15: return "MAXIMUM NUMBER OF BOARDS REACHED";
  case 16: return "ATTEMPT TO ACQUIRE BOARD TIMED OUT";
  case 17: return "INVALID WINDRIVER HANDLE RETURNED";
  case 18: return "INVALID WINDRIVER VERSION";
  case 19: return "WINDRIVER BOARD INITIALIZATION FAILURE";
  case 20: return "OPERATION TIMED OUT";
  case 21: return "KERNEL PLUGIN INITIALIZATION FAILURE";
  case 22: return "THREAD INITIALIZATION FAILURE";
  default: return "UNKNOWN ERROR"; // 9 has no entry of its own
  }
}

// The destination must hold kErrorTextSize bytes and must not overlap the source. A null source
// gives an empty string; a 200-character one keeps its first 149, with the terminator at index
// 149.
void copy_cut(char *dst, const char *src) {
  std::size_t n = src ? std::strlen(src) : 0;
  if (n > kErrorTextSize - 1) n = kErrorTextSize - 1;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

} // namespace

// Returns the code so that a failing function can record and return in one statement.
BRDERROR set_error(BRDERROR code, const char *text) {
  g_last_code = code;
  copy_cut(g_last_text, text);
  return code;
}

BRDERROR set_error_fmt(BRDERROR code, const char *format, ...) {
  // Formatting into a local buffer first means the arguments may include the current last-error
  // text, which is overwritten only after formatting is done.
  char text[kErrorTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return set_error(code, text);
}

BRDERROR last_error_code() { return g_last_code; }
const char *last_error_text() { return g_last_text; }

} // namespace brd

extern "C" {

// A null argument is itself recorded, so it replaces the previous error with code 5.
BRDERROR brdGetLastError(BRDLASTERROR *last_error) {
  if (!last_error) return brd::set_error(5, "ARGUMENT CANNOT BE NULL!");
  last_error->Code = brd::g_last_code;
  // The code is copied but the text is a pointer into the shared buffer, so a later set_error
  // changes what the caller sees.
  last_error->Text = brd::g_last_text;
  return 0;
}

// The result points to one static buffer that the next call overwrites; callers must not free it.
char *brdGetErrorString(BRDERROR code) {
  brd::copy_cut(brd::g_generic_text, brd::generic_text(code));
  return brd::g_generic_text;
}

} // extern "C"
