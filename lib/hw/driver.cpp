// driver.cpp - the driver connection: driver layer, interrupt service, event queue
// and event thread; and the registration of ISA and PCI boards with them.
#include "driver.h"

#include "board_lock.h"
#include "driver_context.h"
#include "event_thread.h"
#include "int_engine.h"
#include "platform/platform.h"
#include "service/plugin_messages.h"
#include "service/shared_queue.h"

#include "core/board_info.h"
#include "core/errors.h"
#include "core/registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <span>

namespace brd {
namespace {

constexpr uint32_t kMinDriverVersion = 505;
constexpr const char *kInvalidBoard = "INVALID BOARD TYPE SPECIFIED";
constexpr const char *kMutexFailed = "MUTEX CREATION OR LOCKING OPERATION FAILED";
constexpr const char *kBoardInitFailed = "WINDRIVER BOARD INITIALIZATION FAILURE";
constexpr const char *kFlagFailed = "WD_IntEnable ENABLE FLAG FAILED";

// The connection. The handle is tested and set atomically; the rest is written only
// by DriverOpen and DriverShutdown, which the application does not run at once.
std::atomic<uint32_t> g_driver{kInvalidDriverHandle};
uint32_t g_plugin = 0;
QueueHeader *g_events = nullptr;
EventThread *g_thread = nullptr; // not a static object: nothing stops it at exit

uint8_t board_number(const BoardInfo *board) {
  return static_cast<uint8_t>(handle_of(board));
}

// The family code an ISA board is known by to the service: variants share a routine.
uint8_t isa_family(uint8_t type) {
  switch (type) {
  case BRD_KORMANE:
  case BRD_KORMANI:
  case BRD_ARGOLA:
    return BRD_KORMAN;
  case BRD_MIRADA:
  case BRD_MIRADAII:
  case BRD_MIRADAIII:
  case BRD_VANTIS:
    return BRD_ZELD;
  case BRD_NEDRAHEX:
    return BRDTYPE_RAW;
  default:
    return type;
  }
}

// ISA types by what their registration holds: an I/O range and an interrupt, an I/O
// range only; the TEST type holds nothing; every other type has no ISA registration.
constexpr uint8_t kIsaWithInterrupt[] = {0,  1,  4,  6,  7,  8,  10, 12, 13, 15, 16,
                                         19, 20, 21, 22, 25, 27, 28, 29, 30, 31, 32,
                                         33, 34, 35, 36, 39, 41, 42, 44, 48, 49, 127};
constexpr uint8_t kIsaWithoutInterrupt[] = {3, 9, 11, 14, 17, 18, 23, 24};

enum class IsaKind { Refused, Nothing, Io, IoAndInterrupt };

bool listed(std::span<const uint8_t> types, uint8_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

IsaKind isa_kind(uint8_t type) {
  if (listed(kIsaWithInterrupt, type)) return IsaKind::IoAndInterrupt;
  if (listed(kIsaWithoutInterrupt, type)) return IsaKind::Io;
  if (type == BRD_TEST) return IsaKind::Nothing;
  return IsaKind::Refused;
}

// The board types whose interrupt types (mask) run with a data queue, and the queue's
// samples per chunk before the minimum.
struct QueueEntry {
  uint8_t board_type;
  uint32_t types;
  uint32_t samples;
};
constexpr QueueEntry kDataQueues[] = {
    {BRD_KORVEL, 3, 256},    {BRD_KORVA, 3, 256},    {BRD_HASKO, 3, 256},   {BRD_KORMAN, 3, 256},
    {BRD_KORVAB, 3, 256},    {BRD_KORVELB, 3, 256},  {BRD_KORMANE, 3, 256}, {BRD_KORMANI, 3, 256},
    {BRD_ZELD, 3, 48},       {BRD_MIRADA, 3, 48},    {BRD_VANTIS, 3, 48},   {BRD_MIRADAII, 3, 48},
    {BRD_QUILLA, 3, 48},     {BRD_MIRADAIII, 3, 48}, {BRD_JANTOR, 3, 1024}, {BRD_KORSIL, 3, 1024},
    {BRD_OSTRAL, 160, 2048}, {BRD_RUFEL, 3, 2048},   {BRD_ARGOLA, 3, 2048}, {BRD_TESSIN, 1, 16384},
    {BRD_PELLAR, 1, 2048},   {47, 1, 2048},
};

const QueueEntry *queue_entry(uint8_t board_type) {
  for (const QueueEntry &e : kDataQueues)
    if (e.board_type == board_type) return &e;
  return nullptr;
}

uint32_t isa_range_length(const BoardInfo *board) {
  switch (board->Config.BoardType) {
  case BRD_JANTOR:
    return 32;
  case BRD_VORINTA:
    return 16;
  case BRDTYPE_RAW:
    return board->Config.RangeLength;
  default:
    return 8;
  }
}

// The resource list of an ISA board; false for a type that cannot be registered.
bool isa_resources(const BoardInfo *board, CardResources *card) {
  IsaKind kind = isa_kind(board->Config.BoardType);
  if (kind == IsaKind::Refused) return false;
  if (kind != IsaKind::Nothing) {
    card->add({CardItem::Kind::Io, true, board->Config.BaseAddress, isa_range_length(board)});
    if (board->Config.BoardType == BRD_ZELD) card->add({CardItem::Kind::Io, true, 0x218, 2});
    if (kind == IsaKind::IoAndInterrupt)
      card->add({CardItem::Kind::Interrupt, true, board->Config.IntLevel, 0});
  }
  card->add({CardItem::Kind::Bus, true, 0, 0}); // ISA, bus 0
  return true;
}

DriverContext *new_context(BoardInfo *board) {
  auto *context = new (std::nothrow) DriverContext{};
  AttachContext(board, context);
  return context;
}

// The context goes with its lock once no thread pins it any more.
void free_context(BoardInfo *board) {
  RetireContext(board);
}

bool create_lock(DriverContext *context) {
  context->Lock = new (std::nothrow) std::recursive_mutex;
  return context->Lock != nullptr;
}

uint32_t first_interrupt_handle(const CardResources &card) {
  for (uint32_t i = 0; i < card.count; ++i)
    if (card.items[i].kind == CardItem::Kind::Interrupt) return card.items[i].int_handle;
  return 0;
}

BRDERROR send_board_info(BoardInfo *board, BRDPLUG_BOARD_INFO &info) {
  info.Board = board_number(board);
  info.DriverHandle = g_driver.load();
  info.CardHandle = board->DriverContext->CardHandle;
  if (PluginCall(plugin_message(BRDPLUG_SET_BOARD_INFO, info.Board), &info))
    return set_error(2, "ERROR IN BRDPLUG_SET_BOARD_INFO");
  return 0;
}

BRDERROR create_data_queues(BoardInfo *board) {
  uint8_t type = board->Config.BoardType;
  uint32_t types = DataQueueTypes(type);
  for (auto &op : board->IntOperation)
    op.DataQueue = nullptr;
  for (uint32_t i = 0; i < kIntTypes; ++i) {
    if (!(types & (1u << i))) continue;
    if (BRDERROR rc = CreateDataQueue(board, i, kDataQueueChunks, DataQueueChunkSamples(type)))
      return rc;
  }
  return 0;
}

BRDERROR enable_interrupt(BoardInfo *board) {
  DriverContext *context = board->DriverContext;
  IntEnableState &state = context->IntEnable;
  state = IntEnableState{context->IntHandle, 0, g_plugin, board_number(board), 0};
  if (!platform().int_enable(state)) return set_error(2, "WD_IntEnable FAILED");
  if (!state.Enabled) return set_error(2, kFlagFailed);
  return 0;
}

} // namespace

uint32_t DataQueueTypes(uint8_t board_type) {
  const QueueEntry *e = queue_entry(board_type);
  return e ? e->types : 0;
}

uint32_t DataQueueChunkSamples(uint8_t board_type) {
  const QueueEntry *e = queue_entry(board_type);
  if (!e) return 0;
  return e->samples < kMinChunkSamples ? kMinChunkSamples : e->samples;
}

uint32_t PluginCall(uint32_t message, void *payload) {
  return platform().plugin_call(g_plugin, message, payload);
}

uint32_t ConnectionHandle() {
  return g_driver.load();
}
QueueHeader *ConnectionEventQueue() {
  return g_events;
}
EventThread *ConnectionEventThread() {
  return g_thread;
}

BRDERROR CreateDataQueue(BoardInfo *board, uint32_t index, uint32_t chunks, uint32_t samples) {
  BRDPLUG_SHARED_BUFFER buffer{};
  buffer.Kind = kDataQueueKind;
  buffer.Elements = chunks;
  buffer.ChunkSamples = samples;
  buffer.Size = static_cast<uint32_t>(data_queue_bytes(chunks, samples));
  uint32_t message = plugin_message(BRDPLUG_CREATE_SHARED_BUFFER, board_number(board), index);
  if (PluginCall(message, &buffer)) return set_error(2, "ERROR IN BRDPLUG_GET_DATA_SHARED_BUFFER");
  void *queue = buffer.Address ? platform().shared_address(buffer.Address) : nullptr;
  board->IntOperation[index].DataQueue = queue;
  if (!queue) return set_error(2, "DATA QUEUE CREATION FAILED");
  return 0;
}

BRDERROR DriverOpen() {
  // Reserve the connection first, so two opens cannot both pass this test.
  uint32_t closed = kInvalidDriverHandle;
  if (!g_driver.compare_exchange_strong(closed, 0))
    return set_error(2, "WD HAS BEEN OPENED BY ANOTHER THREAD");
  Platform &p = platform();
  uint32_t handle = p.driver_open();
  g_driver.store(handle);
  if (handle == kInvalidDriverHandle) return set_error(17, "INVALID WINDRIVER HANDLE RETURNED");
  if (handle == 0) return set_error(17, "BRDLIB driver is not installed");

  uint32_t version = 0;
  if (!p.driver_version(handle, &version) || version < kMinDriverVersion)
    return set_error(18, "INVALID WINDRIVER VERSION");

  g_plugin = p.plugin_open(kPluginName);
  if (!g_plugin) return set_error(21, "KERNEL PLUGIN INITIALIZATION FAILURE");

  BRDPLUG_SHARED_BUFFER buffer{};
  buffer.Kind = kEventQueueKind;
  buffer.Elements = kEventQueueEvents;
  buffer.Size = static_cast<uint32_t>(event_queue_bytes(kEventQueueEvents));
  if (PluginCall(plugin_message(BRDPLUG_CREATE_SHARED_BUFFER, 0), &buffer))
    return set_error(2, "ERROR IN BRDPLUG_CREATE_SHARED_BUFFER");
  g_events = static_cast<QueueHeader *>(p.shared_address(buffer.Address));

  std::unique_ptr<EventThread> thread;
  if (g_events) thread = p.event_thread_start(EventHandler, g_events);
  if (!thread) return set_error(2, "EVENT QUEUE CREATION FAILED");
  g_thread = thread.release();

  uint32_t semaphore = p.event_thread_semaphore(*g_thread);
  if (!semaphore) return set_error(2, "EVENT QUEUE SIGNAL HANDLE ERROR");
  if (PluginCall(plugin_message(BRDPLUG_SET_EVENT_SIGNAL_HANDLE, 0), &semaphore))
    return set_error(2, "ERROR IN BRDPLUG_SET_EVENT_SIGNAL_HANDLE");
  return 0;
}

BRDERROR DriverShutdown() {
  // The thread is stopped and waited for (a callback that runs is let finish), so
  // nothing of it outlives the queues it reads.
  delete g_thread;
  g_thread = nullptr;
  g_events = nullptr;
  Platform &p = platform();
  if (g_plugin) p.plugin_close(g_plugin);
  g_plugin = 0;
  uint32_t handle = g_driver.load();
  if (handle != 0 && handle != kInvalidDriverHandle) p.driver_close(handle);
  g_driver.exchange(kInvalidDriverHandle);
  return 0;
}

BRDERROR IsaRegister(BoardInfo *board) {
  DriverContext *context = new_context(board);
  if (!context) return 2; // out of memory: no text to record

  CardResources card;
  if (!isa_resources(board, &card)) {
    free_context(board);
    return set_error(14, kInvalidBoard);
  }
  if (!create_lock(context)) {
    free_context(board);
    return set_error(2, kMutexFailed);
  }
  if (board->Config.BoardType == BRD_TEST) return 0; // nothing to register

  context->CardHandle = platform().register_card(card);
  if (!context->CardHandle) {
    free_context(board);
    return set_error(19, kBoardInitFailed);
  }
  context->IntHandle = first_interrupt_handle(card);

  BRDPLUG_BOARD_INFO info{};
  info.Family = isa_family(board->Config.BoardType);
  info.IoBase = board->Config.BaseAddress;
  if (BRDERROR rc = send_board_info(board, info)) return rc;
  if (BRDERROR rc = create_data_queues(board)) return rc;
  if (context->IntHandle) return enable_interrupt(board);
  return 0;
}

BRDERROR PciRegister(BoardInfo *board) {
  PciConfig &pci = board->Pci;
  std::memset(pci.MemoryBase, 0, sizeof pci.MemoryBase);
  std::memset(pci.MemoryMapped, 0, sizeof pci.MemoryMapped);
  std::memset(pci.IoBase, 0, sizeof pci.IoBase);
  std::memset(pci.Interrupt, 0, sizeof pci.Interrupt);

  DriverContext *context = new_context(board);
  if (!context) return 2;

  Platform &p = platform();
  PciScan scan;
  p.pci_scan(pci.VendorId, pci.DeviceId, &scan);
  if (scan.count == 0) {
    free_context(board);
    return set_error(2, "BRDLIB driver unable to find PCI card");
  }
  const PciLocation *where = nullptr;
  for (uint32_t i = 0; i < scan.count && !where; ++i)
    if (scan.cards[i].slot == pci.SlotSelector) where = &scan.cards[i];
  CardResources card;
  if (!where || !p.pci_resources(*where, &card) || card.count == 0) {
    free_context(board);
    return set_error(14, kInvalidBoard);
  }

  context->CardHandle = p.register_card(card);
  if (!context->CardHandle) {
    free_context(board);
    return set_error(19, kBoardInitFailed);
  }
  context->IntHandle = first_interrupt_handle(card);

  // The k-th range of each kind fills the k-th field; a card has at most six.
  uint32_t memories = 0, ios = 0, kernel_memory = 0;
  for (uint32_t i = 0; i < card.count; ++i) {
    const CardItem &item = card.items[i];
    if (item.kind == CardItem::Kind::Memory && memories < 6) {
      pci.MemoryBase[memories] = item.base;
      pci.MemoryMapped[memories++] = item.user_address;
      kernel_memory = item.kernel_address;
    } else if (item.kind == CardItem::Kind::Io && ios < 6) {
      pci.IoBase[ios++] = item.base;
    } else if (item.kind == CardItem::Kind::Interrupt) {
      pci.Interrupt[0] = item.base;
    }
  }

  if (!create_lock(context)) {
    p.unregister_card(context->CardHandle);
    free_context(board);
    return set_error(2, kMutexFailed);
  }
  board->Config.BoardType = pci.BoardType;
  board->Config.Handle = pci.Handle;

  BRDPLUG_BOARD_INFO info{};
  info.Family = pci.BoardType;
  info.IoBase = pci.IoRangeIndex < 6 ? pci.IoBase[pci.IoRangeIndex] : 0;
  info.MemoryAddress = kernel_memory;
  info.Bus = where->bus;
  info.Slot = where->slot;
  info.Function = where->function;
  if (BRDERROR rc = send_board_info(board, info)) return rc;
  if (BRDERROR rc = create_data_queues(board)) return rc;
  return enable_interrupt(board);
}

BRDERROR BoardRelease(BoardInfo *board) {
  DriverContext *context = board->DriverContext;
  if (!context) return 0;
  // The service forgets the board and ends what still runs on it; its answer does not
  // matter (a board of the TEST type was never known to it).
  (void)PluginCall(plugin_message(BRDPLUG_RELEASE_BOARD, board_number(board)), nullptr);
  if (context->IntHandle) {
    if (!platform().int_disable(context->IntEnable)) return set_error(2, "WD_IntDisable FAILED");
    if (context->IntEnable.Enabled) return set_error(2, kFlagFailed);
  }
  if (context->CardHandle) platform().unregister_card(context->CardHandle);
  free_context(board);
  return 0;
}

} // namespace brd
