// lifecycle.h - opening and closing the library, run by the dispatcher for the
// BRDCMD_INIT and BRDCMD_FREE commands.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// Checks the header version, puts in use the platform the environment names (unless a
/// test installed one), opens the driver connection and clears the registry.
BRDERROR LibraryOpen(uint16_t version);
/// Frees every board in use, forgets every slot, closes the driver connection and
/// destroys the platform the open made. Always 0.
BRDERROR LibraryClose();

} // namespace brd
