// driver.cpp - placeholder until the driver connection is written: no driver.
#include "driver.h"

#include "frame/errors.h"

namespace brd {

BRDERROR DriverOpen() { return set_error(17, "BRDLIB driver is not installed"); }
BRDERROR DriverShutdown() { return 0; }
BRDERROR IsaRegister(BoardInfo *) { return set_error(19, "WINDRIVER BOARD INITIALIZATION FAILURE"); }
BRDERROR PciRegister(BoardInfo *) { return set_error(19, "WINDRIVER BOARD INITIALIZATION FAILURE"); }
BRDERROR BoardRelease(BoardInfo *) { return 0; }

} // namespace brd
