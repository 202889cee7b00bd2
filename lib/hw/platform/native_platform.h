// native_platform.h - the driver platform on real hardware. Until native port I/O is
// written it is the inert platform: it reaches no port and reports no driver.
#pragma once

#include "inert_platform.h"

namespace brd {

class NativePlatform : public InertPlatform {};

} // namespace brd
