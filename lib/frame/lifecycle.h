// lifecycle.h - opening and closing the library, run by the dispatcher for the
// BRDCMD_INIT and BRDCMD_FREE commands.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// Checks the header version, opens the driver connection and clears the registry.
BRDERROR LibraryOpen(uint16_t version);
/// Frees every board in use, forgets every slot and closes the driver connection. Always 0.
BRDERROR LibraryClose();

} // namespace brd
