// test_board.cpp - the TEST module (126): a board type that registers nothing, for
// trying programs; initialisation and release.
#include "board_release.h"
#include "modules.h"

namespace brd {

constexpr BoardModule kTest{.base_low = 0,
                            .base_high = 0xFFFF,
                            .irq = {levels(3, 15) & ~level(8) & ~level(13)},
                            .release = simple_release};

} // namespace brd
