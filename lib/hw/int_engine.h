// int_engine.h - the interrupt engine: starting, stopping and following the
// interrupt-driven operations of a board, one per interrupt type bit 0..11.
#pragma once

#include "brdlib.h"

#include <cstdint>

namespace brd {

/// Puts a board's twelve interrupt operations back to idle, keeping their data
/// queues (board initialisation).
void IntResetOperations(BoardInfo *board);

/// Starts the operation of the lowest bit of `mask`, prepared in its IntOperation.
BRDERROR IntStart(BoardInfo *board, uint32_t mask);
/// Stops a finished (or cancelling) operation; 7 when it is not finished.
BRDERROR IntStop(BoardInfo *board, uint32_t mask);
/// Cancels a running operation: disarms the board's source and stops it.
BRDERROR IntCancelType(BoardInfo *board, uint32_t mask);
/// Checks overflows, stops finished operations and reports.
BRDERROR IntGetStatus(BoardInfo *board, BRDOPSTATUS *status);
/// The latched digital-input byte while type 64 runs, else 0. Always 0.
BRDERROR IntReadLatch(BoardInfo *board, uint8_t *value);

/// Handles one event of the shared event queue `event_queue` (the event thread runs
/// it once per release of its semaphore).
void EventHandler(void *event_queue);

} // namespace brd
