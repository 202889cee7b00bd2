// int_engine.cpp - starting, stopping, cancelling and reporting the interrupt-driven
// operations of a board.
#include "int_engine.h"

#include "driver.h"
#include "driver_context.h"
#include "event_marks.h"
#include "int_transfer.h"
#include "service/plugin_messages.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/shared_field.h"

#include <algorithm>
#include <cstring>

namespace brd {
namespace {

constexpr const char *kNoOperation = "NO INTERRUPT OPERATION IN PROGRESS";
constexpr uint32_t kTypeMask = (1u << kIntTypes) - 1;
constexpr uint32_t kPrimedMask = 128; // output refilled from a ring
constexpr uint32_t kWholeBufferMask = 2;
constexpr uint32_t kAdIndex = 0; // the A/D input type, mask 1

uint32_t lowest_index(uint32_t mask) {
  mask &= kTypeMask;
  return mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
}

uint8_t board_number(const BoardInfo *board) {
  return static_cast<uint8_t>(handle_of(board));
}

// The low 32 bits of the buffer's address: the service only tells buffers apart by it.
uint32_t buffer_tag(const uint16_t *buffer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
}

BRDPLUG_INT_INFO describe(const IntOperation &op, uint32_t mask) {
  BRDPLUG_INT_INFO info{};
  info.TypeMask = mask;
  info.LowChannel = op.LowChannel;
  info.HighChannel = op.HighChannel;
  info.FifoEnable = op.FifoEnable;
  info.ScanEnable = op.ScanEnable;
  info.Cycle = op.Cycle;
  info.NumConversions = op.NumConversions;
  info.Transfers = op.Transfers;
  info.ServiceCode = op.ServiceCode;
  info.ServiceCode2 = op.ServiceCode2;
  info.ServiceCode3 = op.ServiceCode3;
  info.SampleBuffer = info.SampleBuffer2 = buffer_tag(op.SampleBuffer);
  info.DumpThreshold = info.DumpThreshold2 = op.DumpThreshold;
  info.FifoDepth = op.FifoDepth;
  info.LowChannel2 = op.LowChannel;
  info.CallbackOnly = op.UserMode == 2 ? 1 : 0;
  return info;
}

void keep_info(DriverContext *context, const BRDPLUG_INT_INFO &info) {
  static_assert(sizeof context->IntInfo == sizeof info);
  std::memcpy(context->IntInfo, &info, sizeof info);
}

QueueHeader *queue_of(const IntOperation &op) {
  return static_cast<QueueHeader *>(op.DataQueue);
}

// Makes the queue big enough for one FIFO block and, for the whole-buffer output,
// for the whole buffer in one chunk.
BRDERROR resize_queue(BoardInfo *board, uint32_t index, uint32_t mask) {
  IntOperation &op = board->IntOperation[index];
  if (op.FifoEnable && op.FifoDepth > queue_of(op)->Capacity) {
    if (BRDERROR rc = CreateDataQueue(board, index, kDataQueueChunks, op.FifoDepth)) return rc;
  }
  if (mask == kWholeBufferMask && op.NumConversions > queue_of(op)->Capacity) {
    if (BRDERROR rc = CreateDataQueue(board, index, 1, op.NumConversions)) return rc;
  }
  return 0;
}

// The first chunk is half full so that the service has room to run ahead of the
// refills; the others are as full as whole units allow.
void prime_ring(IntOperation &op, QueueHeader *queue) {
  uint32_t unit = chunk_unit(op);
  uint32_t queued = 0;
  bool first = true;
  while (queued < op.NumConversions) {
    uint32_t amount = std::min(op.NumConversions - queued, chunk_amount(op, queue));
    if (first) amount = amount / unit / 2 * unit;
    first = false;
    if (!queue_output(op, queue, amount, false)) return;
    queued += amount;
  }
}

// Steps 5 to 7 of a start with data: the type must have a queue, which is resized,
// reset and, for output, filled.
BRDERROR prepare_queue(BoardInfo *board, uint32_t index, uint32_t mask, BRDPLUG_INT_INFO &info) {
  IntOperation &op = board->IntOperation[index];
  uint32_t types = DataQueueTypes(board);
  if (mask == 0 || (types & mask) != mask)
    return set_error(2, "ERROR WHILE ENABLING INTERRUPTS: This type of interrupt is not "
                        "defined for this board");
  if (!op.DataQueue)
    return set_error(2, "ERROR WHILE ENABLING INTERRUPTS: Data queue has not been created");
  if (BRDERROR rc = resize_queue(board, index, mask)) return rc;

  QueueHeader *queue = queue_of(op);
  reset_data_queue(queue);
  op.WritePos = op.ReadPos = op.SampleBuffer;
  op.PendingSamples = 0;
  if (mask == kPrimedMask) {
    info.TransferKind = kTransferOutput;
    prime_ring(op, queue);
  } else if (mask == kWholeBufferMask) {
    info.TransferKind = kTransferOutput;
    if (!queue_output(op, queue, op.NumConversions, false)) return set_error(2, "NO DATA CHUNK");
    op.ReadPos = op.SampleBuffer;
  } else {
    info.TransferKind = kTransferInput;
  }
  return 0;
}

} // namespace

void IntResetOperations(BoardInfo *board) {
  for (IntOperation &op : board->IntOperation) {
    void *queue = op.DataQueue;
    op = IntOperation{};
    op.DataQueue = queue;
  }
  board->ActiveInts = 0;
  board->IntActive = 0;
}

BRDERROR IntStart(BoardInfo *board, uint32_t mask) {
  uint32_t index = lowest_index(mask);
  IntOperation &op = board->IntOperation[index];
  DriverContext *context = board->DriverContext;
  if (!context) return set_error(2, "SOFTWARE FAILURE");

  BRDPLUG_INT_INFO info = describe(op, mask);
  keep_info(context, info);
  op.LastTransfers = 0;
  op.Transfers = 0;

  if (op.UserMode == 2) {
    info.TransferKind = kTransferCallback; // no data queue is needed or touched
  } else if (BRDERROR rc = prepare_queue(board, index, mask, info)) {
    return rc;
  }
  keep_info(context, info);

  uint8_t number = board_number(board);
  if (PluginCall(plugin_message(BRDPLUG_SET_INT_NFO, number, index), context->IntInfo))
    return set_error(2, "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_SET_INT_NFO FAILED");
  uint32_t unused = 0;
  if (PluginCall(plugin_message(BRDPLUG_INT_ENABLE, number, mask & kTypeMask), &unused))
    return set_error(2, "ERROR WHILE ENABLING INTERRUPTS: BRDPLUG_INT_ENABLE FAILED");

  set_bits_shared(board->ActiveInts, mask);
  store_shared(op.Finished, uint8_t{0});
  store_shared(op.Overflows, uint32_t{0});
  return 0;
}

BRDERROR IntStop(BoardInfo *board, uint32_t mask) {
  IntOperation &op = board->IntOperation[lowest_index(mask)];
  if (!load_shared(op.Finished)) return set_error(7, kNoOperation);
  store_shared(op.Finished, uint8_t{0});
  uint32_t running = 0;
  if (PluginCall(plugin_message(BRDPLUG_STOP_INTERRUPT, board_number(board), mask & kTypeMask),
                 &running))
    return set_error(2, "ERROR IN BRDPLUG_STOP_INTERRUPT");
  // The service posts nothing more for these types: what it queued is of the old run.
  for (uint32_t i = 0; i < kIntTypes; ++i)
    if (mask & (1u << i)) MarkTypeStopped(handle_of(board), i);
  clear_bits_shared(board->ActiveInts, mask);
  if (running == 0) store_shared(board->IntActive, uint8_t{0});
  return 0;
}

BRDERROR IntCancelType(BoardInfo *board, uint32_t mask) {
  if (!(load_shared(board->ActiveInts) & mask)) return set_error(7, kNoOperation);
  store_shared(board->IntOperation[lowest_index(mask)].Finished, uint8_t{1});
  if (board->IntDisableHook) board->IntDisableHook(board, mask);
  return IntStop(board, mask);
}

BRDERROR IntGetStatus(BoardInfo *board, BRDOPSTATUS *status) {
  uint32_t selected = 0;
  for (uint32_t i = 0; i < kIntTypes; ++i) {
    IntOperation &op = board->IntOperation[i];
    // The A/D collects into the board's FIFO with or without FIFO blocks: one interrupt
    // per conversion can fall behind as well.
    bool fifo = op.FifoEnable || i == kAdIndex;
    if (!(load_shared(board->ActiveInts) & (1u << i)) || !fifo || !board->OverflowCheckHook)
      continue;
    selected = i;
    if (board->OverflowCheckHook(board) == BRDERR_OVERFLOW) ++op.Overflows;
  }
  // A completed non-continuous operation is finally stopped here. A refused stop
  // leaves it in ActiveInts, which the report then shows.
  for (uint32_t i = 0; i < kIntTypes; ++i) {
    if (!load_shared(board->IntOperation[i].Finished)) continue;
    if (board->IntDisableHook) board->IntDisableHook(board, 1u << i);
    (void)IntStop(board, 1u << i);
  }
  const IntOperation &op = board->IntOperation[selected];
  const IntOperation &output = board->IntOperation[1];
  status->OpTypes = load_shared(board->ActiveInts);
  status->Transfers = load_shared(op.Transfers);
  status->TotalTransfers = load_shared(op.TotalTransfers);
  status->DaTransfers = load_shared(output.Transfers);
  status->DaTotalTransfers = load_shared(output.TotalTransfers);
  status->Overflows = load_shared(op.Overflows);
  return 0;
}

BRDERROR IntReadLatch(BoardInfo *board, uint8_t *value) {
  constexpr uint32_t kLatchType = 6;
  if (!(load_shared(board->ActiveInts) & (1u << kLatchType))) {
    *value = 0;
    return 0;
  }
  (void)PluginCall(plugin_message(BRDPLUG_READ_LATCH, board_number(board), kLatchType), value);
  return 0;
}

} // namespace brd
