// direct_user_int.h - user interrupts of the paged FPGA boards through the interrupt
// engine: TAVOR's configure, run and cancel, PELLAR's set and stop.
#pragma once

#include "direct_board.h"

namespace brd::direct {

BRDERROR tavor_user_int_config(BoardInfo *board, TAVORUSERINT *u);
BRDERROR tavor_user_int_run(BoardInfo *board, uint32_t source, uint32_t bit_select, uint32_t edge);
BRDERROR tavor_user_int_cancel(BoardInfo *board, uint32_t source);
BRDERROR pellar_user_int_set(BoardInfo *board, PELLARUSERINT *u);
BRDERROR pellar_user_int_stop(BoardInfo *board, PELLARUSERINT *u);

/// Prepares the source's interrupt operation to call `func` on every event, with the
/// board's service code, and starts it (a failure stays the last error only).
void start_source(BoardInfo *board, const UserSource &s, UserCallback func, uint8_t service_code);
/// Takes the callback off the source's operation, marks it finished and stops it.
void stop_source(BoardInfo *board, const UserSource &s, uint8_t service_code);

/// Whether a TAVOR user interrupt is configured (process-wide).
bool tavor_user_int_active();

} // namespace brd::direct
