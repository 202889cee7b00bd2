// int_transfer.h - moving samples between a caller's SampleBuffer and a data queue,
// for the engine's start and its event handler. Nothing here ever touches a sample
// outside SampleBuffer[0, NumConversions).
#pragma once

#include "core/board_info.h"
#include "service/shared_queue.h"

#include <cstdint>

namespace brd {

/// Output chunks hold a whole number of these: FifoDepth with the FIFO, the scan
/// group with scanning, else 1 (never 0).
uint32_t chunk_unit(const IntOperation &op);
/// Samples of one output chunk: as many whole units as the queue's capacity holds.
uint32_t chunk_amount(const IntOperation &op, const QueueHeader *queue);

/// Fills the next free chunk with `amount` samples taken at ReadPos and publishes it.
/// `wrap`: SampleBuffer is a ring (ReadPos goes on from its start); otherwise the
/// samples are taken straight on. False when no chunk is free.
bool queue_output(IntOperation &op, QueueHeader *queue, uint32_t amount, bool wrap);

/// WritePos as an index into SampleBuffer (NumConversions when it lies outside).
uint32_t write_index(const IntOperation &op);
/// Takes filled chunks until `count` samples are had (or none is left) and places
/// them from index `pos` on: in Cycle mode wrapping to the buffer's start, otherwise
/// up to the end of the buffer and no further (the rest is dropped).
void take_input(IntOperation &op, QueueHeader *queue, uint32_t pos, uint32_t count);
/// Sets WritePos `count` samples on from index `pos`: around the ring in Cycle mode,
/// otherwise to the end of the buffer at most.
void advance_write(IntOperation &op, uint32_t pos, uint32_t count);

} // namespace brd
