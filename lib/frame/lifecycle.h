// lifecycle.h - opening and closing the library, run by the dispatcher for the
// BRDCMD_INIT and BRDCMD_FREE commands.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// Checks the header version, puts in use the platform the environment names (unless a
/// test installed one), opens the driver connection and clears the registry.
BRDERROR LibraryOpen(uint16_t version);
/// Text of the refusal to close the library from a user callback (error 2).
inline constexpr const char *kCloseInCallback =
    "CANNOT CLOSE THE LIBRARY FROM A USER INTERRUPT FUNCTION";

/// Stops the event thread (a callback under way is let finish), frees every board in
/// use, forgets every slot, closes the driver connection and destroys the platform the
/// open made: 0. On the event thread, within a user callback, nothing is done: error 2,
/// kCloseInCallback.
BRDERROR LibraryClose();

} // namespace brd
