// layout32.cpp - compiled with -m32 only: the records exchanged with applications and
// with the interrupt service have the offsets of the 32-bit library.
#include "brdlib.h"
#include "core/api_records.h"
#include "core/board_info.h"
#include "hw/service/plugin_messages.h"
#include "hw/service/shared_queue.h"

#include <cstddef>

// Pins record sizes and member offsets at compile time, so a changed member, type or packing stops
// the build instead of shifting data between the two sides of an interface. The pointer size is
// checked first because records that hold pointers have these numbers only with 4-byte ones.
// Nothing is tested at run time; the program merely returns 0. Members without an assertion are
// covered only indirectly: a size change moves what follows, but swapping two unpinned neighbours
// of equal size goes unnoticed.
static_assert(sizeof(void *) == 4, "build this file with -m32");

static_assert(offsetof(BRDLASTERROR, Code) == 0);
static_assert(offsetof(BRDLASTERROR, Text) == 1);
// Text starts right behind the one-byte Code and takes the remaining 4 bytes, 1 + 4 = 5, with no
// padding between them.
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

// The public records mirror the internal ones above: 3, 5, 49 and 52 also hold in BoardConfig, and
// 27, 75, 100, 102 and 104 in PciConfig, so change both sides together. The sizes differ for
// BoardConfig: it has 75 bytes, and copying a whole 105-byte BRDINITPARAMS into it would run 30
// bytes past its end.
static_assert(sizeof(BRDINITPARAMS) == 105);
static_assert(offsetof(BRDINITPARAMS, Handle) == 1);
static_assert(sizeof(BRDPCIINITPARAMS) == 105);
static_assert(offsetof(BRDINITPARAMS, BaseAddress) == 3);
static_assert(offsetof(BRDINITPARAMS, IntLevel) == 5);
static_assert(offsetof(BRDINITPARAMS, RangeLength) == 49);
static_assert(offsetof(BRDINITPARAMS, ClockFrequency) == 52);
static_assert(offsetof(BRDPCIINITPARAMS, MemoryMapped) == 27);
// MemoryMapped, IoBase and Interrupt start 24 bytes apart, at 27, 51 and 75, and SlotSelector
// follows at 75 + 24 = 99. Lengthening one of these stretches moves everything behind it.
static_assert(offsetof(BRDPCIINITPARAMS, IoBase) == 51);
static_assert(offsetof(BRDPCIINITPARAMS, Interrupt) == 75);
static_assert(offsetof(BRDPCIINITPARAMS, SlotSelector) == 99);
static_assert(offsetof(BRDPCIINITPARAMS, DeviceId) == 100);
static_assert(offsetof(BRDPCIINITPARAMS, VendorId) == 102);
static_assert(offsetof(BRDPCIINITPARAMS, IoRangeIndex) == 104);

static_assert(sizeof(BRDOPSTATUS) == 24);
static_assert(offsetof(BRDUSERINTFUNC, Mode) == 4);
static_assert(offsetof(BRDUSERINTFUNC, IntType) == 5);
// A size is a multiple of the record's alignment, so an odd size such as 15 means byte alignment
// and no padding: 3 + 4 = 7, 7 + 4 = 11, 11 + 4 = 15. A pointer to a wider member may therefore be
// misaligned; copy such members rather than pointing at them.
static_assert(sizeof(BRDUSERINT) == 15);
static_assert(offsetof(BRDUSERINT, Rate) == 3);
static_assert(offsetof(BRDUSERINT, IntType) == 7);
static_assert(offsetof(BRDUSERINT, Func) == 11);

// Generic API records.
static_assert(sizeof(BRDADSETTINGS) == 23);
static_assert(offsetof(BRDADSETTINGS, Polarity) == 3);
static_assert(offsetof(BRDADSETTINGS, AdDiff) == 6);
static_assert(offsetof(BRDADSETTINGS, Setting8) == 8);
static_assert(offsetof(BRDADSETTINGS, Setting16) == 16);
// The number in the SettingN names pinned here equals the byte offset, and Setting22 is the last
// byte of the 23.
static_assert(offsetof(BRDADSETTINGS, Setting22) == 22);
static_assert(offsetof(BRDADSCAN, SampleValues) == 2);
// SampleValues has 6 - 2 = 4 bytes, the width of one pointer in this build; OutputCodes in
// BRDDASCAN has the same room, 68 - 64.
static_assert(sizeof(BRDADSCAN) == 6);
static_assert(offsetof(BRDINTXFER, ActualRate) == 8);
static_assert(offsetof(BRDINTXFER, LowChannel) == 20);
static_assert(offsetof(BRDINTXFER, ExternalControl) == 22);
static_assert(offsetof(BRDINTXFER, ExternalControl2) == 26);
// The members from ExternalControl on follow without gaps: 22, 26, 30, 34 and 38 are 4 bytes apart
// though none is a multiple of 4. Default alignment would move any 4-byte member among them.
static_assert(offsetof(BRDINTXFER, SampleBuffer) == 30);
static_assert(offsetof(BRDINTXFER, FifoEnable) == 34);
static_assert(offsetof(BRDINTXFER, FifoDepth) == 38);
static_assert(offsetof(BRDINTXFER, DumpThreshold) == 40);
static_assert(offsetof(BRDINTXFER, SbcOption) == 48);
static_assert(sizeof(BRDINTXFER) == 49);
static_assert(sizeof(BRDDASETTINGS) == 9);
static_assert(offsetof(BRDDASETTINGS, DARange) == 2);
static_assert(offsetof(BRDDASCAN, OutputCodes) == 64);
static_assert(sizeof(BRDDASCAN) == 68);
static_assert(sizeof(BRDWGCONFIG) == 12);
static_assert(offsetof(BRDAUTOCAL, BootMode) == 1);
// These lines are not in offset order; sorted they read 1, 4, 8, 10, 28, 29, 30. References sits
// at 10 as in BRDADCALPARAMS, and DaRange and DaMode at 8 and 28 as in BRDDACALPARAMS.
static_assert(offsetof(BRDAUTOCAL, References) == 10);
static_assert(offsetof(BRDAUTOCAL, DaUnipolar) == 4);
static_assert(offsetof(BRDAUTOCAL, DaRange) == 8);
static_assert(offsetof(BRDAUTOCAL, DaMode) == 28);
static_assert(offsetof(BRDAUTOCAL, DaBootMode) == 29);
static_assert(offsetof(BRDAUTOCAL, DaRounds) == 30);
static_assert(sizeof(BRDAUTOCAL) == 66);
static_assert(offsetof(BRDADCALPARAMS, OffsetError) == 2);
static_assert(offsetof(BRDADCALPARAMS, GainError) == 6);
static_assert(offsetof(BRDADCALPARAMS, References) == 10);
static_assert(offsetof(BRDDACALPARAMS, DaRange) == 8);
static_assert(offsetof(BRDDACALPARAMS, OffsetError) == 16);
static_assert(offsetof(BRDDACALPARAMS, GainError) == 20);
static_assert(offsetof(BRDDACALPARAMS, DaMode) == 28);
static_assert(sizeof(BRDDIOPARAMS) == 8);
static_assert(offsetof(BRDDIOPARAMS, Word) == 2);
static_assert(offsetof(BRDDIOPARAMS, Bit) == 4);
static_assert(offsetof(BRDDIOPARAMS, Config) == 5);
static_assert(offsetof(BRDCR, CtrData) == 2);
static_assert(offsetof(BRDCR, Counter) == 6);
static_assert(offsetof(BRDCR, Counter[1]) == 11);
// The array elements are 11 - 6 = 5 bytes long, so element 2 starts at 6 + 2 x 5 = 16 and its
// CtrStatus, 4 bytes in, lies at 20. Three elements end at 6 + 3 x 5 = 21, the size of the record;
// padding an element would break all of these.
static_assert(offsetof(BRDCR, Counter[2].CtrStatus) == 20);
static_assert(sizeof(BRDCR) == 21);
static_assert(sizeof(BRDWDPARAMS) == 4);
static_assert(offsetof(BRDWDPARAMS, Options) == 3);
static_assert(offsetof(BRDPWM, DutyCycle) == 8);
static_assert(offsetof(BRDPWM, Polarity) == 12);
static_assert(offsetof(BRDPWM, PwmNum) == 13);
// Enable takes the 4 bytes from 14 to 17, although it follows two single bytes and is not aligned
// to 4.
static_assert(offsetof(BRDPWM, Enable) == 14);
static_assert(offsetof(BRDPWM, Command) == 18);
static_assert(sizeof(BRDPWM) == 19);
static_assert(sizeof(BRDADDRDATA) == 5);
static_assert(sizeof(BRDMERLOMULTICTRL) == 4);
static_assert(offsetof(BRDMERLOPWM, OutputFreq) == 2);
static_assert(offsetof(BRDMERLOPWM, DutyCycle) == 6);
static_assert(offsetof(BRDMERLOPWM, ClockUsed) == 10);
static_assert(offsetof(BRDMERLOPWM, LowCount) == 14);
static_assert(offsetof(BRDMERLOPWM, HighCount) == 16);
static_assert(offsetof(BRDMERLOPWM, Static) == 18);
static_assert(sizeof(BRDMERLOMASTERMODE) == 6);
static_assert(offsetof(BRDMERLOCOUNTERMODE, Output) == 9);
static_assert(sizeof(BRDMERLOCOUNTERMODE) == 10);
static_assert(offsetof(BRDMERLOSPECIALFUNCTION, AlarmValue) == 2);
static_assert(sizeof(BRDMERLOSPECIALFUNCTION) == 4);

// Records the exports build from their arguments.
static_assert(sizeof(brd::DaConvertRecord) == 5);
static_assert(sizeof(brd::DaFunctionRecord) == 3);
static_assert(sizeof(brd::CounterRateRecord) == 8);
static_assert(offsetof(brd::Am9513ControlRecord, Status) == 4);
static_assert(sizeof(brd::Am9513ControlRecord) == 8);
static_assert(offsetof(brd::Am9513RegisterRecord, Value) == 2);
static_assert(offsetof(brd::Am9513FrequencyRecord, Result) == 4);
static_assert(offsetof(brd::Am9513PeriodRecord, TimeBase) == 1);
static_assert(sizeof(brd::PwmConfigRecord) == 4);
static_assert(offsetof(brd::OffsetsRecord, Count) == 4);
static_assert(sizeof(brd::OffsetsRecord) == 8);
static_assert(sizeof(brd::PicProgRecord) == 12);
static_assert(sizeof(brd::WgBufferRecord) == 16);
static_assert(sizeof(brd::CommandRecord) == 2);


// The interrupt service's payloads and queues.
static_assert(sizeof(brd::BRDPLUG_BOARD_INFO) == 1876);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Family) == 1);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, IoBase) == 4);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, MemoryAddress) == 8);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, DriverHandle) == 12);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Bus) == 32);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Slot) == 36);
static_assert(offsetof(brd::BRDPLUG_BOARD_INFO, Function) == 40);
// Between Function at 40 and CardHandle at 1868 no member is pinned. This line notices a change in
// the length of that stretch, but not a reordering inside it.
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
// The second set of members is not one block: LowChannel2 is at 74, far from LowChannel at 16,
// while SampleBuffer2 and DumpThreshold2 directly follow their first counterparts. FifoDepth and
// LowChannel2 take 2 bytes each, which brings CallbackOnly to 76.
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

// The direct API of TAVOR and PELLAR.
static_assert(sizeof(TAVORINFO) == 44);
static_assert(offsetof(TAVORINFO, BoardId) == 12);
static_assert(offsetof(TAVORINFO, DAPresent) == 40);
static_assert(sizeof(PELLARINFO) == 52);
static_assert(offsetof(PELLARINFO, IdReg13) == 24);
// The identification registers do not stand in rising order: IdReg13 at 24 comes before IdReg10 at
// 40.
static_assert(offsetof(PELLARINFO, IdReg10) == 40);
static_assert(sizeof(TAVORCOUNTER) == 44);
// The counter records of TAVOR, ZANDER, HOLTAN and VORINHEX are all 44 bytes long but not
// interchangeable: Rate is at 36 here, at 4 in ZANDERCOUNTER and at 28 in HOLTANCOUNTER. A size
// check alone would not reveal one passed for another.
static_assert(offsetof(TAVORCOUNTER, Rate) == 36);
static_assert(sizeof(TAVORpwm) == 36);
static_assert(offsetof(TAVORpwm, Divisor) == 32);
static_assert(sizeof(TAVORUSERINT) == 24);
static_assert(offsetof(TAVORUSERINT, UserFunc) == 4);
// UserFunc takes the 4 bytes before Mode, so Mode is at 8 here; in PELLARUSERINT and
// NAVIMAXUSERINT it is at 4.
static_assert(offsetof(TAVORUSERINT, Mode) == 8);
static_assert(offsetof(TAVORUSERINT, Edge) == 20);
static_assert(sizeof(PELLARUSERINT) == 16);
static_assert(offsetof(PELLARUSERINT, Mode) == 4);
static_assert(offsetof(PELLARUSERINT, Enable) == 12);

// The converter records of the paged FPGA boards.
static_assert(sizeof(TAVORADSETTINGS) == 36);
// HOLTANADSETTINGS has 4 more bytes ahead of Lowch, which puts its Lowch at 16, ProgInt at 36 and
// size at 40, against 12, 32 and 36 here.
static_assert(offsetof(TAVORADSETTINGS, Lowch) == 12);
static_assert(offsetof(TAVORADSETTINGS, ProgInt) == 32);
static_assert(sizeof(TAVORADINT) == 24);
static_assert(offsetof(TAVORADINT, NumConversions) == 16);
static_assert(offsetof(TAVORADINT, ADBuffer) == 20);
static_assert(sizeof(TAVORADINTSTATUS) == 40);
static_assert(offsetof(TAVORADINTSTATUS, FifoCount) == 16);
static_assert(offsetof(TAVORADINTSTATUS, FifoFlag0) == 36);
static_assert(sizeof(TAVORFIFOSTATUS) == 32);
static_assert(offsetof(TAVORFIFOSTATUS, FifoFlag4) == 12);
static_assert(sizeof(TAVORCALMUX) == 12);
static_assert(sizeof(TAVORWAVEFORM) == 28);
static_assert(offsetof(TAVORWAVEFORM, Frames) == 4);
static_assert(offsetof(TAVORWAVEFORM, Channels) == 12);
static_assert(offsetof(TAVORWAVEFORM, Clock) == 16);
static_assert(offsetof(TAVORWAVEFORM, Rate) == 20);
static_assert(offsetof(TAVORWAVEFORM, Cycle) == 24);
static_assert(sizeof(PELLARDASETTINGS) == 32);
static_assert(offsetof(PELLARDASETTINGS, LoadCalB) == 28);
static_assert(sizeof(PELLARDASCAN) == 8);
static_assert(offsetof(PELLARDASCAN, Codes) == 4);

// The digital-only direct boards NAVIMAX and ZANDER.
static_assert(sizeof(ZANDERINFO) == 40);
static_assert(offsetof(ZANDERINFO, BoardId) == 8);
static_assert(offsetof(ZANDERINFO, IdReg126) == 36);
static_assert(sizeof(ZANDERCOUNTER) == 44);
static_assert(offsetof(ZANDERCOUNTER, Rate) == 4);
static_assert(offsetof(ZANDERCOUNTER, CounterData) == 8);
static_assert(offsetof(ZANDERCOUNTER, CounterCommand) == 32);
static_assert(offsetof(ZANDERCOUNTER, PulseWidth) == 40);
static_assert(sizeof(NAVIMAXUSERINT) == 12);
static_assert(offsetof(NAVIMAXUSERINT, Mode) == 4);
static_assert(offsetof(NAVIMAXUSERINT, Source) == 8);
static_assert(sizeof(WISPDIOQINFO) == 36);
static_assert(offsetof(WISPDIOQINFO, IdReg13) == 8);
static_assert(offsetof(WISPDIOQINFO, BoardId) == 16);
static_assert(offsetof(WISPDIOQINFO, SerialConfig) == 32);
static_assert(sizeof(WISPDIOQDINT) == 32);
static_assert(offsetof(WISPDIOQDINT, IntEnable) == 4);
static_assert(offsetof(WISPDIOQDINT, IntConfig) == 16);
// IntEnable, IntConfig and Spare start 12 bytes apart, at 4, 16 and 28, and Spare takes the last 4
// bytes of the 32.
static_assert(offsetof(WISPDIOQDINT, Spare) == 28);

// The further analog direct boards: HOLTAN and VORINHEX.
static_assert(sizeof(HOLTANADSETTINGS) == 40);
static_assert(offsetof(HOLTANADSETTINGS, Lowch) == 16);
static_assert(offsetof(HOLTANADSETTINGS, ProgInt) == 36);
static_assert(sizeof(HOLTANADINT) == 20);
static_assert(offsetof(HOLTANADINT, ADBuffer) == 16);
static_assert(sizeof(HOLTANFIFOSTATUS) == 28);
static_assert(offsetof(HOLTANFIFOSTATUS, FifoFlag0) == 24);
static_assert(sizeof(HOLTANADINTSTATUS) == 36);
static_assert(offsetof(HOLTANADINTSTATUS, FifoCount) == 12);
static_assert(offsetof(HOLTANADINTSTATUS, FifoFlag3) == 20);
static_assert(sizeof(HOLTANCOUNTER) == 44);
static_assert(offsetof(HOLTANCOUNTER, Rate) == 28);
static_assert(offsetof(HOLTANCOUNTER, PulseWidth) == 40);
// Sizes only, equal to those of the TAVOR records of the same kind (28, 24 and 36); a reordering
// inside these three is not noticed. A failure reports the joined condition, so check each record
// in turn.
static_assert(sizeof(HOLTANWAVEFORM) == 28 && sizeof(HOLTANUSERINT) == 24 && sizeof(HOLTANpwm) == 36);
static_assert(sizeof(VORINHEXCOUNTER) == 44);
static_assert(offsetof(VORINHEXCOUNTER, Command3Data) == 36);
static_assert(sizeof(VORINHEXWAVEFORM) == 28 && sizeof(VORINHEXUSERINT) == 16 && sizeof(VORINHEXpwm) == 36);

// Lets the file link into a program that can be run as a test. The assertions below it count just
// as much, since they are evaluated when the file is compiled.
int main() {
  return 0;
}

// The direct auto-calibration records.
static_assert(sizeof(TAVORADCAL) == 32);
static_assert(offsetof(TAVORADCAL, OffsetErrors) == 12);
static_assert(offsetof(TAVORADCAL, Express) == 20);
static_assert(offsetof(TAVORADCAL, Passed) == 28);
static_assert(sizeof(PELLARDACALPARAMS) == 56);
static_assert(offsetof(PELLARDACALPARAMS, OffsetErrorsA) == 20);
static_assert(offsetof(PELLARDACALPARAMS, Express) == 36);
// ChannelB takes the last 4 bytes, 52 + 4 = 56, so a member added behind it changes the size
// checked above.
static_assert(offsetof(PELLARDACALPARAMS, ChannelB) == 52);
