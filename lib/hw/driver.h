// driver.h - the driver connection (opened by brdInit, closed by brdFree) and the
// registration of boards with it.
#pragma once

#include "brdlib.h"

namespace brd {

/// Opens the driver layer, checks its version, opens the interrupt service, makes the
/// shared event queue and starts the event thread on it.
BRDERROR DriverOpen();
/// Stops the event thread and closes the service and the driver layer. Always 0.
BRDERROR DriverShutdown();

/// Registers an ISA board from BoardType, Handle, BaseAddress, IntLevel (and, for the
/// raw type, RangeLength): driver context and lock, resources, the service's board
/// record, data queues and the interrupt.
BRDERROR IsaRegister(BoardInfo *board);
/// Registers a PCI board found by vendor ID, device ID and slot selector.
BRDERROR PciRegister(BoardInfo *board);
/// Undoes a registration; 0 when the board has no driver context.
BRDERROR BoardRelease(BoardInfo *board);

} // namespace brd
