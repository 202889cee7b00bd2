// platform_select.h - the platform a library open runs on: the one a test installed,
// or the one the environment names at the time of the open.
#pragma once

namespace brd {

/// Unless a platform is in use already (a test installed its own), makes the one the
/// environment names now and puts it in use: BRDLIB_PLATFORM=native (the default) or
/// sim, with the boards of BRDLIB_SIM_MACHINE, the clock of BRDLIB_SIM_CLOCK (real, the
/// default, or virtual) and the port trace of BRDLIB_SIM_TRACE=1. The machine keeps no
/// access logs and the platform no messages. A machine file that cannot be used, an
/// unknown clock or an unknown platform name is reported on standard error and gives a
/// simulated machine without a driver and without boards.
void select_platform();

/// Takes the platform select_platform made out of use and destroys it; a platform it
/// did not make stays in use. Only once the library's threads are stopped.
void release_selected_platform();

} // namespace brd
