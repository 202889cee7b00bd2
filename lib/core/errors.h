// errors.h - the library-wide last-error record and the generic error texts.
#pragma once

#include "brdlib.h"

namespace brd {

/// Size of the last-error and generic-text buffers; texts are cut to one less.
inline constexpr int kErrorTextSize = 150;

/// Records `code` with `text` as the last error and returns `code`.
BRDERROR set_error(BRDERROR code, const char *text);

/// Formats the text with printf rules before recording it.
BRDERROR set_error_fmt(BRDERROR code, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

/// The last recorded code (0 before any failure).
BRDERROR last_error_code();
/// The last recorded text (empty before any failure).
const char *last_error_text();

} // namespace brd
