// layout32.cpp - compiled with -m32 only: the records exchanged with applications and
// with the interrupt service have the offsets of the 32-bit library.
#include "brdlib.h"
#include "frame/board_info.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/shared_queue.h"

#include <cstddef>

static_assert(sizeof(void *) == 4, "build this file with -m32");

static_assert(offsetof(BRDLASTERROR, Code) == 0);
static_assert(offsetof(BRDLASTERROR, Text) == 1);
static_assert(sizeof(BRDLASTERROR) == 5);

static_assert(sizeof(brd::BoardConfig) == 75);
static_assert(offsetof(brd::BoardConfig, BaseAddress) == 3);
static_assert(offsetof(brd::BoardConfig, IntLevel) == 5);
static_assert(offsetof(brd::BoardConfig, RangeLength) == 49);
static_assert(offsetof(brd::BoardConfig, ClockFrequency) == 52);
static_assert(sizeof(brd::PciConfig) == 105);
static_assert(offsetof(brd::PciConfig, MemoryMapped) == 27);
static_assert(offsetof(brd::PciConfig, Interrupt) == 75);
static_assert(offsetof(brd::PciConfig, DeviceId) == 100);
static_assert(offsetof(brd::PciConfig, VendorId) == 102);
static_assert(offsetof(brd::PciConfig, IoRangeIndex) == 104);

static_assert(sizeof(BRDINITPARAMS) == 105);
static_assert(offsetof(BRDINITPARAMS, Handle) == 1);
static_assert(sizeof(BRDPCIINITPARAMS) == 105);
static_assert(offsetof(BRDINITPARAMS, BaseAddress) == 3);
static_assert(offsetof(BRDINITPARAMS, IntLevel) == 5);
static_assert(offsetof(BRDINITPARAMS, RangeLength) == 49);
static_assert(offsetof(BRDINITPARAMS, ClockFrequency) == 52);
static_assert(offsetof(BRDPCIINITPARAMS, MemoryMapped) == 27);
static_assert(offsetof(BRDPCIINITPARAMS, IoBase) == 51);
static_assert(offsetof(BRDPCIINITPARAMS, Interrupt) == 75);
static_assert(offsetof(BRDPCIINITPARAMS, SlotSelector) == 99);
static_assert(offsetof(BRDPCIINITPARAMS, DeviceId) == 100);
static_assert(offsetof(BRDPCIINITPARAMS, VendorId) == 102);
static_assert(offsetof(BRDPCIINITPARAMS, IoRangeIndex) == 104);

static_assert(sizeof(BRDOPSTATUS) == 24);
static_assert(offsetof(BRDUSERINTFUNC, Mode) == 4);
static_assert(offsetof(BRDUSERINTFUNC, IntType) == 5);
static_assert(sizeof(BRDUSERINT) == 15);
static_assert(offsetof(BRDUSERINT, Rate) == 3);
static_assert(offsetof(BRDUSERINT, IntType) == 7);
static_assert(offsetof(BRDUSERINT, Func) == 11);

// The interrupt service's payloads and queues.
static_assert(sizeof(brd::BRDPLUG_BOARD_INFO) == 1876);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Family) == 1);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, IoBase) == 4);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, MemoryAddress) == 8);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, DriverHandle) == 12);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Bus) == 32);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Slot) == 36);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Function) == 40);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, CardHandle) == 1868);
static_assert(sizeof(brd::BRDPLUG_SHARED_BUFFER) == 32);
static_assert(offsetof(brd::BRDPLUG_SHARED_BUFFER, Elements) == 4);
static_assert(offsetof(brd::BRDPLUG_SHARED_BUFFER, ChunkSamples) == 8);
static_assert(offsetof(brd::BRDPLUG_SHARED_BUFFER, Address) == 20);
static_assert(offsetof(brd::BRDPLUG_SHARED_BUFFER, Size) == 24);
static_assert(sizeof(brd::BRDPLUG_INT_INFO) == 88);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, TypeMask) == 12);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, LowChannel) == 16);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, FifoEnable) == 20);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, NumConversions) == 32);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, Transfers) == 36);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, ServiceCode) == 40);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, SampleBuffer) == 44);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, SampleBuffer2) == 48);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, DumpThreshold) == 60);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, DumpThreshold2) == 64);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, FifoDepth) == 72);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, LowChannel2) == 74);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, CallbackOnly) == 76);
static_assert(offsetof(brd::BRDPLUG_INT_INFO, TransferKind) == 84);
static_assert(sizeof(brd::BRDPLUG_EVENT) == 28);
static_assert(offsetof(brd::BRDPLUG_EVENT, Board) == 8);
static_assert(offsetof(brd::BRDPLUG_EVENT, TypeIndex) == 12);
static_assert(offsetof(brd::BRDPLUG_EVENT, Kind) == 16);
static_assert(offsetof(brd::BRDPLUG_EVENT, Count) == 24);
static_assert(sizeof(brd::QueueHeader) == 24);
static_assert(offsetof(brd::QueueHeader, Filled) == 12);
static_assert(offsetof(brd::QueueHeader, Consumer) == 20);

int main() {
  return 0;
}
