// event_marks.h - which events of the shared event queue belong to operations that have
// stopped since they were queued, and how a thread that stopped an operation or
// released a board waits until the event thread is done with it.
//
// Events are numbered in the order the event thread takes them. When the service has
// stopped a type (or forgotten a board), every event of it that will ever come is queued
// already: the number after the last of them (events taken so far plus those waiting)
// becomes the type's (or board's) mark, and an event numbered below it is stale. A new
// run can only queue events after its start, so after the mark: nothing of an old run
// is ever applied to a new one, nor written to a buffer after the stop returned.
#pragma once

#include "service/plugin_messages.h"

#include <cstdint>

namespace brd {

struct QueueHeader;

/// Event thread: takes the next event of `queue` and numbers it; false when the queue is
/// empty. The event is the thread's current one until EventDone().
bool TakeEvent(QueueHeader *queue, BRDPLUG_EVENT *event, uint64_t *number);
/// Event thread: done with the event taken last.
void EventDone();
/// True when the event was queued before its board was released or, for the kinds that
/// belong to one type, before its type was stopped: it must change nothing.
bool EventIsStale(const BRDPLUG_EVENT &event, uint64_t number);

/// Every event queued so far for type `index` of board `board` is stale. Called once the
/// service has stopped the type; the calling thread then has the board to wait for.
void MarkTypeStopped(uint16_t board, uint32_t index);
/// Every event queued so far for board `board` is stale. Called once the service has
/// forgotten the board; the calling thread then has the board to wait for.
void MarkBoardReleased(uint16_t board);

/// Waits until the event thread handles no stale event of the boards this thread marked
/// (a callback under way is let finish), and forgets them: once it returns, no callback
/// of a stopped operation or released board runs any more. Returns at once on the event
/// thread, which cannot wait for itself; while this thread holds a board lock, which the
/// event thread may be waiting for, the boards are kept for a later call.
void AwaitMarkedBoards();

/// Threads waiting in AwaitMarkedBoards now (tests).
uint32_t MarkedBoardWaiters();

} // namespace brd
