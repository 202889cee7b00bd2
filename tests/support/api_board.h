// api_board.h - the library opened through brdlib.h and one ISA board initialised on
// it with its A/D set to a range, as the black-box tests of acquisitions start.
#pragma once

#include "brdlib.h"

#include <gtest/gtest.h>

namespace brdtest {

/// brdInit, brdInitBoard of `type` at `base` on `irq`, and A/D settings of `range`
/// (gain 1, bipolar); the handle in `*handle`. Fails the test on any error.
inline void open_board(uint8_t type, uint16_t base, uint8_t irq, uint8_t range, BRDHANDLE *handle) {
  ASSERT_EQ(brdInit(0x0700), 0);
  BRDINITPARAMS params{};
  params.BaseAddress = base;
  params.IntLevel = irq;
  ASSERT_EQ(brdInitBoard(type, &params, handle), 0);
  BRDADSETTINGS settings{};
  settings.Range = range;
  ASSERT_EQ(brdADSetSettings(*handle, &settings), 0);
}

} // namespace brdtest
