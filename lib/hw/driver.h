// driver.h - the driver connection (opened by brdInit, closed by brdFree) and the
// registration of boards with it.
#pragma once

#include "board_resources.h"

#include "brdlib.h"

#include <cstdint>

namespace brd {

class EventThread;
struct QueueHeader;

/// Opens the driver layer, checks its version, opens the interrupt service, makes the
/// shared event queue and starts the event thread on it.
BRDERROR DriverOpen();
/// Stops the event thread and waits for it, a callback under way being let finish:
/// from then on no event is handled. Nothing when there is none, or when called on the
/// event thread itself, which cannot wait for itself.
void DriverStopEvents();
/// Stops the event thread (as DriverStopEvents) and closes the service and the driver
/// layer. Always 0. A process that exits with the connection open runs it on its way
/// out, before the objects the threads use are destroyed.
BRDERROR DriverShutdown();

/// Registers an ISA board from Handle, BaseAddress, IntLevel (and RangeLength where the
/// resources take the range's length from the block) with its type's resources:
/// driver context and lock, I/O ranges, the service's board record, data queues and
/// the interrupt.
BRDERROR IsaRegister(BoardInfo *board, const BoardResources &resources);
/// Registers a PCI board found by vendor ID, device ID and slot selector.
BRDERROR PciRegister(BoardInfo *board, const BoardResources &resources);
/// Undoes a registration; 0 when the board has no driver context.
BRDERROR BoardRelease(BoardInfo *board);

/// Chunks of every data queue that registration creates.
inline constexpr uint32_t kDataQueueChunks = 16;
/// Samples per chunk are never fewer than this.
inline constexpr uint32_t kMinChunkSamples = 1024;

/// Interrupt types (mask) of a registered board that run with a data queue; 0 for none.
uint32_t DataQueueTypes(const BoardInfo *board);
/// Samples per chunk of a board's data queues (raised to kMinChunkSamples).
uint32_t DataQueueChunkSamples(const BoardResources &resources);

/// Asks the service for a data queue of `chunks` x `samples` for type index `index`
/// and stores it in the type's DataQueue. Refused: 2 and the old queue is kept; no
/// address: 2 and DataQueue becomes null.
BRDERROR CreateDataQueue(BoardInfo *board, uint32_t index, uint32_t chunks, uint32_t samples);

/// Sends one message to the connection's interrupt service; 0 for success.
uint32_t PluginCall(uint32_t message, void *payload);

/// The connection's driver-layer handle (kInvalidDriverHandle when closed).
uint32_t ConnectionHandle();
/// The connection's event queue and event thread, null when there are none.
QueueHeader *ConnectionEventQueue();
EventThread *ConnectionEventThread();

} // namespace brd
