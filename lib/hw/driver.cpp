// driver.cpp - the driver connection: driver layer, interrupt service, event queue
// and event thread; and the registration of ISA and PCI boards with them.
#include "driver.h"

#include "board_lock.h"
#include "board_state.h"
#include "driver_context.h"
#include "event_marks.h"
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
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>

namespace brd {

// The last pin's holder deletes the context; the driver's state goes with it.
DriverContext::~DriverContext() {
  if (!State) return;
  StateType->destroy(State);
  ::operator delete (State, std::align_val_t{StateType->align});
}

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
EventThread *g_thread = nullptr; // not a static object: close_at_exit stops it

// exit() without brdFree: the event and service threads would run on while the static
// objects they use (the platform, with the service and its shared queues) are
// destroyed. This runs first, as it is registered after those objects were made.
void close_at_exit() {
  if (g_driver.load() != kInvalidDriverHandle) DriverShutdown();
}

void stop_at_exit() {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(close_at_exit); });
}

uint8_t board_number(const BoardInfo *board) {
  return static_cast<uint8_t>(handle_of(board));
}

uint32_t isa_range_length(const BoardInfo *board, const BoardResources &resources) {
  return resources.io_length ? resources.io_length : board->Config.RangeLength;
}

// The resource list of an ISA board; false for a type that cannot be registered.
bool isa_resources(const BoardInfo *board, const BoardResources &resources, CardResources *card) {
  using Isa = BoardResources::Isa;
  if (resources.isa == Isa::Refused) return false;
  if (resources.isa != Isa::Nothing) {
    if (resources.isa != Isa::FixedOnly) {
      CardItem range{CardItem::Kind::Io, true, board->Config.BaseAddress,
                     isa_range_length(board, resources)};
      range.span = resources.io_span;
      card->add(range);
    }
    for (const FixedRange &range : resources.fixed)
      if (range.base) card->add({CardItem::Kind::Io, true, range.base, range.length});
    if (resources.isa == Isa::IoAndInterrupt)
      card->add({CardItem::Kind::Interrupt, true, board->Config.IntLevel, 0});
  }
  card->add({CardItem::Kind::Bus, true, 0, 0}); // ISA, bus 0
  return true;
}

DriverContext *new_context(BoardInfo *board, const BoardResources &resources) {
  auto *context = new (std::nothrow) DriverContext{};
  AttachContext(board, context);
  if (!context) return nullptr;
  context->Resources = resources;
  if (const BoardStateType *type = resources.state) {
    context->State = ::operator new (type->size, std::align_val_t{type->align}, std::nothrow);
    if (!context->State) {
      RetireContext(board);
      return nullptr;
    }
    type->construct(context->State);
    context->StateType = type;
  }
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
  // The family's routine is known to the service before any board of it is.
  const BoardResources &resources = board->DriverContext->Resources;
  if (resources.routine) service::register_family_routine(info.Family, resources.routine);
  if (resources.pending) service::register_family_pending(info.Family, resources.pending);
  info.Board = board_number(board);
  info.DriverHandle = g_driver.load();
  info.CardHandle = board->DriverContext->CardHandle;
  if (PluginCall(plugin_message(BRDPLUG_SET_BOARD_INFO, info.Board), &info))
    return set_error(2, "ERROR IN BRDPLUG_SET_BOARD_INFO");
  return 0;
}

BRDERROR create_data_queues(BoardInfo *board) {
  const BoardResources &resources = board->DriverContext->Resources;
  uint32_t types = resources.queue_types;
  for (auto &op : board->IntOperation)
    op.DataQueue = nullptr;
  for (uint32_t i = 0; i < kIntTypes; ++i) {
    if (!(types & (1u << i))) continue;
    if (BRDERROR rc = CreateDataQueue(board, i, kDataQueueChunks, DataQueueChunkSamples(resources)))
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

uint32_t DataQueueTypes(const BoardInfo *board) {
  return board->DriverContext ? board->DriverContext->Resources.queue_types : 0;
}

uint32_t DataQueueChunkSamples(const BoardResources &resources) {
  if (!resources.queue_types) return 0;
  return resources.queue_samples < kMinChunkSamples ? kMinChunkSamples : resources.queue_samples;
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
  stop_at_exit();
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

void DriverStopEvents() {
  // On the event thread (a callback that ends the process) the thread is left as it
  // is: it handles no further event, as it never returns to its loop.
  if (!g_thread || EventThread::current()) return;
  // Stopped and waited for (a callback that runs is let finish), so nothing of it
  // outlives the boards and queues it uses.
  delete g_thread;
  g_thread = nullptr;
}

BRDERROR DriverShutdown() {
  DriverStopEvents();
  g_events = nullptr;
  Platform &p = platform();
  if (g_plugin) p.plugin_close(g_plugin);
  g_plugin = 0;
  uint32_t handle = g_driver.load();
  if (handle != 0 && handle != kInvalidDriverHandle) p.driver_close(handle);
  g_driver.exchange(kInvalidDriverHandle);
  return 0;
}

BRDERROR IsaRegister(BoardInfo *board, const BoardResources &resources) {
  DriverContext *context = new_context(board, resources);
  if (!context) return 2; // out of memory: no text to record

  CardResources card;
  if (!isa_resources(board, resources, &card)) {
    free_context(board);
    return set_error(14, kInvalidBoard);
  }
  if (!create_lock(context)) {
    free_context(board);
    return set_error(2, kMutexFailed);
  }
  if (resources.isa == BoardResources::Isa::Nothing) return 0; // nothing to register

  context->CardHandle = platform().register_card(card);
  if (!context->CardHandle) {
    free_context(board);
    return set_error(19, kBoardInitFailed);
  }
  context->IntHandle = first_interrupt_handle(card);

  BRDPLUG_BOARD_INFO info{};
  info.Family = resources.family;
  info.IoBase = board->Config.BaseAddress;
  if (BRDERROR rc = send_board_info(board, info)) return rc;
  if (BRDERROR rc = create_data_queues(board)) return rc;
  if (context->IntHandle) return enable_interrupt(board);
  return 0;
}

BRDERROR PciRegister(BoardInfo *board, const BoardResources &resources) {
  PciConfig &pci = board->Pci;
  std::memset(pci.MemoryBase, 0, sizeof pci.MemoryBase);
  std::memset(pci.MemoryMapped, 0, sizeof pci.MemoryMapped);
  std::memset(pci.IoBase, 0, sizeof pci.IoBase);
  std::memset(pci.Interrupt, 0, sizeof pci.Interrupt);

  DriverContext *context = new_context(board, resources);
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
  // Nothing more is posted for the board: what is queued belongs to it, not to a board
  // initialised in the slot later.
  MarkBoardReleased(handle_of(board));
  if (context->IntHandle) {
    if (!platform().int_disable(context->IntEnable)) return set_error(2, "WD_IntDisable FAILED");
    if (context->IntEnable.Enabled) return set_error(2, kFlagFailed);
  }
  if (context->CardHandle) platform().unregister_card(context->CardHandle);
  // No longer in use before the context goes: a command that finds no context to pin
  // then finds the board gone too, and does not run unlocked on a released board.
  close_slot(board);
  free_context(board);
  return 0;
}

} // namespace brd
