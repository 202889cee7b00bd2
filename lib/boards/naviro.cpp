// naviro.cpp - the NAVIRO module (31): two interrupt levels of any value; initialisation
// and release.
#include "board_release.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kNaviro{.base_low = 0x40,
                              .base_high = 0x3C0,
                              .irq = {kAnyLevel, 2},
                              .release = full_release_int_inactive};

} // namespace brd
