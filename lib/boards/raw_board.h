// raw_board.h - board type 127, the raw board: any I/O range registered as a board,
// with port access and one user interrupt (type 8) but no board-specific driver. Its
// descriptor is kRawBoard (board_list.h).
#pragma once

#include "board_list.h"
