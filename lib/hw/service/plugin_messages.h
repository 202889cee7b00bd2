// plugin_messages.h - the messages of the interrupt service ("brdplug") and their
// payloads, byte for byte as the library and the service exchange them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brd {

// Message codes: bits 0-7 of the message word; the board number is in bits 8-15 and an
// interrupt type index or mask from bit 16.
inline constexpr uint8_t BRDPLUG_SET_BOARD_INFO = 2;
inline constexpr uint8_t BRDPLUG_SET_INT_NFO = 3;
inline constexpr uint8_t BRDPLUG_INT_ENABLE = 4;
inline constexpr uint8_t BRDPLUG_READ_LATCH = 8;
inline constexpr uint8_t BRDPLUG_STOP_INTERRUPT = 10;
inline constexpr uint8_t BRDPLUG_SET_EVENT_SIGNAL_HANDLE = 11;
inline constexpr uint8_t BRDPLUG_RELEASE_BOARD = 12;
inline constexpr uint8_t BRDPLUG_CREATE_SHARED_BUFFER = 13;

/// The service's name for opening it.
inline constexpr const char *kPluginName = "brdplug";

constexpr uint32_t plugin_message(uint8_t code, uint32_t board, uint32_t extra = 0) {
  return code | (board & 0xFF) << 8 | extra << 16;
}
constexpr uint8_t message_code(uint32_t message) {
  return message & 0xFF;
}
constexpr uint8_t message_board(uint32_t message) {
  return (message >> 8) & 0xFF;
}
constexpr uint32_t message_extra(uint32_t message) {
  return message >> 16;
}

// Addresses in the payloads are 32-bit. The service's shared queues live in its arena
// and a queue's "address" is the arena's 32-bit handle of it, which the library turns
// into a pointer with Platform::shared_address (as a kernel mapping would give a
// user-space address). The sample buffer fields are only an identification for the
// service, which never touches the caller's buffer: they hold the low 32 bits of the
// pointer.

#pragma pack(push, 1)

/// Payload of BRDPLUG_SET_BOARD_INFO.
struct BRDPLUG_BOARD_INFO {
  uint8_t Board;          // 0: low byte of the handle
  uint8_t Family;         // 1: family code
  uint8_t Zero2[2];       // 2
  uint32_t IoBase;        // 4
  uint32_t MemoryAddress; // 8: PCI: kernel-side address of the last memory range
  uint32_t DriverHandle;  // 12: the connection's driver-layer handle
  uint8_t Zero16[16];     // 16
  uint32_t Bus;           // 32
  uint32_t Slot;          // 36
  uint32_t Function;      // 40
  uint8_t Zero44[1824];   // 44
  uint32_t CardHandle;    // 1868
  uint32_t Zero1872;      // 1872
};
static_assert(sizeof(BRDPLUG_BOARD_INFO) == 1876);
static_assert(offsetof(BRDPLUG_BOARD_INFO, Family) == 1);
static_assert(offsetof(BRDPLUG_BOARD_INFO, IoBase) == 4);
static_assert(offsetof(BRDPLUG_BOARD_INFO, MemoryAddress) == 8);
static_assert(offsetof(BRDPLUG_BOARD_INFO, DriverHandle) == 12);
static_assert(offsetof(BRDPLUG_BOARD_INFO, Bus) == 32);
static_assert(offsetof(BRDPLUG_BOARD_INFO, Slot) == 36);
static_assert(offsetof(BRDPLUG_BOARD_INFO, Function) == 40);
static_assert(offsetof(BRDPLUG_BOARD_INFO, CardHandle) == 1868);

/// Payload of BRDPLUG_CREATE_SHARED_BUFFER.
struct BRDPLUG_SHARED_BUFFER {
  uint32_t Kind;         // 0: kEventQueueKind or kDataQueueKind
  uint32_t Elements;     // 4: events, or chunks
  uint32_t ChunkSamples; // 8: data queue only
  uint8_t Zero12[8];     // 12
  uint32_t Address;      // 20: out, the new queue (0 = none)
  uint32_t Size;         // 24: total bytes
  uint32_t Zero28;       // 28
};
static_assert(sizeof(BRDPLUG_SHARED_BUFFER) == 32);
static_assert(offsetof(BRDPLUG_SHARED_BUFFER, Elements) == 4);
static_assert(offsetof(BRDPLUG_SHARED_BUFFER, ChunkSamples) == 8);
static_assert(offsetof(BRDPLUG_SHARED_BUFFER, Address) == 20);
static_assert(offsetof(BRDPLUG_SHARED_BUFFER, Size) == 24);

inline constexpr uint32_t kEventQueueKind = 1;
inline constexpr uint32_t kDataQueueKind = 2;

/// Payload of BRDPLUG_SET_INT_NFO: one interrupt operation as the service needs it.
struct BRDPLUG_INT_INFO {
  uint8_t Zero0[12];       // 0
  uint32_t TypeMask;       // 12
  uint8_t LowChannel;      // 16
  uint8_t HighChannel;     // 17
  uint8_t Zero18[2];       // 18
  uint32_t FifoEnable;     // 20
  uint32_t ScanEnable;     // 24
  uint32_t Cycle;          // 28
  uint32_t NumConversions; // 32
  uint32_t Transfers;      // 36: as it stood before the start
  uint8_t ServiceCode;     // 40
  uint8_t ServiceCode2;    // 41
  uint8_t ServiceCode3;    // 42
  uint8_t Zero43;          // 43
  uint32_t SampleBuffer;   // 44: identification only (see above)
  uint32_t SampleBuffer2;  // 48: the same again
  uint8_t Zero52[8];       // 52
  uint32_t DumpThreshold;  // 60
  uint32_t DumpThreshold2; // 64: the same again
  uint32_t Zero68;         // 68
  uint16_t FifoDepth;      // 72
  uint8_t LowChannel2;     // 74: LowChannel again
  uint8_t Zero75;          // 75
  uint8_t CallbackOnly;    // 76: 1 when UserMode is 2
  uint8_t Zero77[3];       // 77
  uint32_t Zero80;         // 80
  uint32_t TransferKind;   // 84: kTransferInput, kTransferOutput or kTransferCallback
};
static_assert(sizeof(BRDPLUG_INT_INFO) == 88);
static_assert(offsetof(BRDPLUG_INT_INFO, TypeMask) == 12);
static_assert(offsetof(BRDPLUG_INT_INFO, LowChannel) == 16);
static_assert(offsetof(BRDPLUG_INT_INFO, HighChannel) == 17);
static_assert(offsetof(BRDPLUG_INT_INFO, FifoEnable) == 20);
static_assert(offsetof(BRDPLUG_INT_INFO, ScanEnable) == 24);
static_assert(offsetof(BRDPLUG_INT_INFO, Cycle) == 28);
static_assert(offsetof(BRDPLUG_INT_INFO, NumConversions) == 32);
static_assert(offsetof(BRDPLUG_INT_INFO, Transfers) == 36);
static_assert(offsetof(BRDPLUG_INT_INFO, ServiceCode) == 40);
static_assert(offsetof(BRDPLUG_INT_INFO, ServiceCode2) == 41);
static_assert(offsetof(BRDPLUG_INT_INFO, ServiceCode3) == 42);
static_assert(offsetof(BRDPLUG_INT_INFO, SampleBuffer) == 44);
static_assert(offsetof(BRDPLUG_INT_INFO, SampleBuffer2) == 48);
static_assert(offsetof(BRDPLUG_INT_INFO, DumpThreshold) == 60);
static_assert(offsetof(BRDPLUG_INT_INFO, DumpThreshold2) == 64);
static_assert(offsetof(BRDPLUG_INT_INFO, FifoDepth) == 72);
static_assert(offsetof(BRDPLUG_INT_INFO, LowChannel2) == 74);
static_assert(offsetof(BRDPLUG_INT_INFO, CallbackOnly) == 76);
static_assert(offsetof(BRDPLUG_INT_INFO, TransferKind) == 84);

inline constexpr uint32_t kTransferInput = 1;
inline constexpr uint32_t kTransferOutput = 2;
inline constexpr uint32_t kTransferCallback = 3;

#pragma pack(pop)

/// One event of the EventQueue. Every field is 4-aligned in the queue, so the record
/// needs no packing.
struct BRDPLUG_EVENT {
  uint8_t Unused0[8]; // 0
  uint32_t Board;     // 8: the handle
  uint32_t TypeIndex; // 12
  uint32_t Kind;      // 16: kEventData .. kEventSourcesOn
  uint32_t Unused20;  // 20
  uint32_t Count;     // 24: samples
};
static_assert(sizeof(BRDPLUG_EVENT) == 28);
static_assert(offsetof(BRDPLUG_EVENT, Board) == 8);
static_assert(offsetof(BRDPLUG_EVENT, TypeIndex) == 12);
static_assert(offsetof(BRDPLUG_EVENT, Kind) == 16);
static_assert(offsetof(BRDPLUG_EVENT, Count) == 24);

// Event kinds.
inline constexpr uint32_t kEventData = 1;         // samples moved into the data queue
inline constexpr uint32_t kEventSkipped = 2;      // buffer positions passed over, no samples
inline constexpr uint32_t kEventBoardRemoved = 7; // the card went away
inline constexpr uint32_t kEventSourcesOff = 8;   // disarm every running source
inline constexpr uint32_t kEventSourcesOn = 9;    // arm them again

/// Events in the connection's EventQueue.
inline constexpr uint32_t kEventQueueEvents = 1024;

} // namespace brd
