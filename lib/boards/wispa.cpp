// wispa.cpp - the WISPA module (18): initialisation, detection and release.
#include "board_init.h"
#include "board_release.h"
#include "modules.h"

namespace brd {
namespace {

// Offset 1 answers 0x24 once offset 0 is cleared.
bool detect(BoardInfo *board) {
  return probe(board, {0, 0, 1, 0xFF, 0x24});
}

} // namespace

constexpr BoardModule kWispa{.base_low = 0x100,
                             .base_high = 0x3D0,
                             .irq = {kAnyLevel},
                             .detect = detect,
                             .release = simple_release};

} // namespace brd
