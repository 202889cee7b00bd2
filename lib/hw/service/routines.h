// routines.h - the interrupt service routines, one per board family, chosen by the
// family code that registration sends with the board. Board modules register their
// family's routine; the routines here know no board's registers.
#pragma once

#include <cstdint>

namespace brd::service {

class Service;

/// Services one interrupt of `board` (with the service's lock held); true when the
/// interrupt was the board's and was cleared.
using Routine = bool (*)(Service &service, uint8_t board);

/// Whether `board` has work for its routine, read from the board's registers without
/// changing them (with the service's lock held). A polled service, which has no
/// interrupt to tell it, runs the routine only when this says so; a family without
/// one cannot be polled.
using Pending = bool (*)(Service &service, uint8_t board);

/// The routine of a family, or null when the family has none.
Routine routine_for(uint8_t family);
/// Makes `routine` the routine of `family` (registration does, from the board type's
/// resources). Safe from any thread.
void register_family_routine(uint8_t family, Routine routine);
/// Replaces the routine of `family` (null restores the registered one); returns the
/// routine that was in force. Tests give a family the FIFO block routine this way.
Routine set_routine(uint8_t family, Routine routine);

/// The work question of a family, or null when its registers cannot tell.
Pending pending_for(uint8_t family);
/// Makes `pending` the work question of `family` (null: none). Safe from any thread.
void register_family_pending(uint8_t family, Pending pending);

/// Drains one FIFO block of the lowest enabled input type: FifoDepth words from the
/// data port at the I/O base plus ServiceCode, with one word-run transfer, into one
/// chunk, and posts a kind-1 event.
bool fifo_block_routine(Service &service, uint8_t board);

/// An interrupt of a board whose source the service cannot read or clear (the raw
/// board): one event without data for each type that runs in callback-only mode, once
/// per rising edge of the line.
bool user_interrupt_routine(Service &service, uint8_t board);

} // namespace brd::service
