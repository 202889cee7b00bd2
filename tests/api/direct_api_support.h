// direct_api_support.h - a TAVOR or PELLAR of the machine file initialised through the
// direct exports, as a program does it. Uses only the public header and gtest.
#pragma once

#include "brdlib.h"

#include <gtest/gtest.h>

namespace brdtest {

/// The board's record, or null when its initialisation failed (which is reported).
inline BoardInfo *init_direct(bool pellar, uint16_t base, uint8_t irq) {
  BRDINITPARAMS params{};
  params.BoardType = pellar ? BRD_PELLAR : BRDTYPE_TAVOR;
  params.BaseAddress = base;
  params.IntLevel = irq;
  TAVORINFO tavor{};
  PELLARINFO info{};
  BRDERROR rc = pellar ? PELLARInitBoard(&params, &info) : TAVORInitBoard(&params, &tavor);
  EXPECT_EQ(rc, 0);
  return rc ? nullptr : BRDGetBoardInfo(params.Handle);
}

} // namespace brdtest
