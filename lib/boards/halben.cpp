// halben.cpp - the HALBEN module (21): initialisation, detection and release.
#include "board_init.h"
#include "board_release.h"
#include "modules.h"

namespace brd {
namespace {

bool detect(BoardInfo *board) {
  return probe(board, {0, 0xA5, 1, 0xFF, 0xA5});
}

} // namespace

constexpr BoardModule kHalben{.base_low = 0x100,
                              .base_high = 0x3C0,
                              .irq = {kAnyLevel},
                              .detect = detect,
                              .release = simple_release};

} // namespace brd
