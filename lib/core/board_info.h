// board_info.h - the per-board record kept in each registry slot, with the state of
// its twelve interrupt-driven operations.
#pragma once

#include "brdlib.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace brd {

struct DriverContext;

/// Number of registry slots; the slot number is the board handle.
inline constexpr int kMaxBoards = 16;
/// Interrupt types are bits 0..11 of a mask.
inline constexpr int kIntTypes = 12;
/// LowChannel/HighChannel after initialisation: no channel set yet.
inline constexpr uint8_t kNoChannel = 199;
/// Digital ports a board can have (ROTHA has the most); one DioShadow byte each.
inline constexpr int kMaxDioPorts = 18;

using UserCallback = void (*)(void *);

/// One interrupt-driven operation of one interrupt type.
struct IntOperation {
  uint32_t InternalClock;  // nonzero when paced by the board's own clock
  uint8_t LowChannel;      // first channel of the conversion group
  uint8_t HighChannel;     // last channel of the conversion group
  uint32_t FifoEnable;     // nonzero: one interrupt per FifoDepth samples
  uint32_t ScanEnable;     // nonzero: each conversion scans Low..High
  uint32_t Cycle;          // nonzero: continuous, the buffer is reused forever
  uint32_t NumConversions; // buffer length in samples
  uint32_t Transfers;      // samples counted in the current pass of the buffer
  uint32_t TotalTransfers; // samples counted since start
  uint32_t LastTransfers;  // Transfers at the previous notification
  uint8_t ServiceCode;     // board-specific bytes handed to the interrupt service
  uint8_t ServiceCode2;
  uint8_t ServiceCode3;
  uint16_t *SampleBuffer;  // the application's buffer, NumConversions samples
  uint32_t DumpThreshold;  // samples between notifications; 0 = at the end only
  uint16_t FifoDepth;      // samples per interrupt when FifoEnable is set
  UserCallback UserFunc;   // called with a null argument
  uint8_t UserMode;        // 0 none, 1 after notifications, 2 every event only
  uint8_t Finished;        // complete, or a cancel has begun
  uint32_t Overflows;      // overflow reports
  uint16_t *WritePos;      // next input sample position in SampleBuffer
  void *DataQueue;         // the type's shared data queue, null when none
  uint32_t PendingSamples; // samples counted since the last notification
  uint16_t *ReadPos;       // next output sample position in SampleBuffer
};

#pragma pack(push, 1)
/// Bytes 0..74 of an ISA initialisation block, in the block's own layout.
struct BoardConfig {
  uint8_t BoardType;        // 0
  uint16_t Handle;          // 1
  uint16_t BaseAddress;     // 3
  uint8_t IntLevel;         // 5
  uint8_t Settings[43];     // 6..48: board-specific settings
  uint16_t RangeLength;     // 49: raw board type only
  uint8_t Setting51;        // 51
  uint32_t ClockFrequency;  // 52
  uint8_t Settings56[4];    // 56..59
  uint16_t FpgaRevision;    // 60: stored by some initialisations
  uint8_t Settings62[13];   // 62..74
};
static_assert(sizeof(BoardConfig) == 75);
static_assert(offsetof(BoardConfig, RangeLength) == 49);
static_assert(offsetof(BoardConfig, ClockFrequency) == 52);
static_assert(offsetof(BoardConfig, FpgaRevision) == 60);

/// The whole 105-byte block of a PCI initialisation.
struct PciConfig {
  uint8_t BoardType;         // 0
  uint16_t Handle;           // 1
  uint32_t MemoryBase[6];    // 3: physical bases of the memory ranges
  uint32_t MemoryMapped[6];  // 27: where the library sees them
  uint32_t IoBase[6];        // 51: I/O range bases
  uint32_t Interrupt[6];     // 75: interrupt resources
  uint8_t SlotSelector;      // 99
  uint16_t DeviceId;         // 100
  uint16_t VendorId;         // 102
  uint8_t IoRangeIndex;      // 104
};
static_assert(sizeof(PciConfig) == 105);
static_assert(offsetof(PciConfig, IoBase) == 51);
static_assert(offsetof(PciConfig, SlotSelector) == 99);
#pragma pack(pop)

using IntHook = BRDERROR (*)(BoardInfo *board, uint32_t mask);
using OverflowHook = BRDERROR (*)(BoardInfo *board);

} // namespace brd

/// The record of one registry slot. Every field starts at 0 when the slot is
/// allocated; board drivers keep their own state in the board's context (board_state).
struct BoardInfo {
  uint8_t InUse;    // 1 while a board is initialised here
  uint8_t Reserved; // 1 from allocation until the init command returns
  brd::BoardConfig Config;
  brd::PciConfig Pci;
  uint8_t DioShadow[brd::kMaxDioPorts]; // last value written to each digital output port
  float PacerRate;        // pacer value of the last counter-rate programming
  uint8_t IntActive;      // 1 while the board has interrupt operations
  uint32_t ActiveInts;    // mask of the running interrupt types
  brd::IntOperation IntOperation[brd::kIntTypes];
  brd::IntHook IntEnableHook;
  brd::IntHook IntDisableHook;
  void *ChannelHook; // the board's channel-range operation; never called from here
  brd::OverflowHook OverflowCheckHook;
  uint8_t LowChannel;
  uint8_t HighChannel;
  const void *RangeTable;
  brd::DriverContext *DriverContext; // lock, registration, the driver's private state
};

namespace brd {

static_assert(std::is_trivially_copyable_v<BoardInfo>, "slots are zero-filled with memset");

} // namespace brd
