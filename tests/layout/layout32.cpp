// layout32.cpp - compiled with -m32 only: the records exchanged with applications and
// with the interrupt service have the offsets of the 32-bit library.
#include "brdlib.h"
#include "frame/board_info.h"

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

int main() { return 0; }
