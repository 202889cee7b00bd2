// native_notes.h - the native platform's lines on standard error ("brdlib: ..."): why
// the driver is missing, a range a kernel driver holds, an interrupt that cannot be
// served, a priority refused. BRDLIB_QUIET=1 keeps them back (the demo's console
// dialogue is its own).
#pragma once

namespace brd::native {

/// Writes "brdlib: " and the formatted text and a newline, unless BRDLIB_QUIET=1.
[[gnu::format(printf, 1, 2)]] void note(const char *format, ...);

} // namespace brd::native
