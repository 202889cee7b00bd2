// raw_board.h - board type 127, the raw board: any I/O range registered as a board,
// with port access and one user interrupt (type 8) but no board-specific driver.
#pragma once

#include "module.h"

namespace brd {

extern const BoardModule kRawBoard;

} // namespace brd
