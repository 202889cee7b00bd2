// api_exports_test.cpp - what each generic export sends: the command code and the
// exact record bytes (or the caller's own record), through a recording router.
#include "core/errors.h"
#include "recording_router.h"

#include <functional>
#include <string>

namespace {

using brdtest::Bytes;
using brdtest::RecordBytes;
using brdtest::Recorder;

// Not 0, so an export that sent a zeroed handle would fail the handle check.
constexpr uint16_t kHandle = 3;
// Board type given to use_board(). The relay and opto rows of the table expect the command codes
// sent for this type.
constexpr uint8_t kType = 12;

// Registers a board under kHandle and lets the recording router take the place of a driver. Each
// test calls an export and then looks at what calls() holds, or scripts Recorder::reply to decide
// the result and what is written into the record. No hardware model is involved.
class Exports : public brdtest::RecordedBoard {
protected:
  void SetUp() override {
    RecordedBoard::SetUp();
    use_board(kHandle, kType);
  }
};

// The caller's records, at fixed addresses.
BRDADSETTINGS g_ad_settings;
// These objects have static storage because the table's lambdas capture nothing and outlive any
// single test. For records passed on as they are, the address itself is what the test compares.
BRDADSCAN g_scan;
int16_t g_sample;
int16_t g_samples[8];
// Shared by the A/D and D/A interrupt exports; the command code tells them apart.
BRDINTXFER g_xfer;
BRDGAINTABLE g_gains;
BRDDASCAN g_da_scan;
BRDDASETTINGS g_da_settings;
BRDWGCONFIG g_wg;
// Used in two roles: the port configuration record of brdDIOSetConfig, and the second pointer
// packed into the record of brdMERLOCounterControl.
uint8_t g_bytes[8];
// Target for byte outputs. Tests that check a stored value must clear it first, because calls in
// other rows write to it too.
uint8_t g_byte;
uint16_t g_word;
float g_float;
// Stands for the records that exports take by untyped pointer. Only its address matters here,
// since no content is compared.
unsigned char g_opaque[16];
BRDCR g_cr;
BRDMERLOMULTICTRL g_multi;
BRDMERLOPWM g_merlo_pwm;
BRDPWM g_pwm;
BRDAUTOCAL g_autocal;
BRDADCALPARAMS g_ad_cal;
BRDDACALPARAMS g_da_cal;
// Serves as the voltage list, as the offset list and as a non-null averages pointer in the null
// checks.
double g_doubles[7];

// One row of the table. Exactly one of three expectations applies: the bytes of a record the
// export builds, the address of the caller's record, or no record at all. Build rows with own(),
// callers() or bare() so that the fields stay consistent.
struct Case {
  const char *name;
  // Wraps the whole call with its arguments, so exports with different signatures fit into one
  // table.
  std::function<BRDERROR()> call;
  uint16_t code;
  Bytes bytes;            // the record's bytes, when the export builds it
  const void *caller = 0; // the caller's record, when it is passed on as is
  // Needed as a flag of its own: a null `caller` already means that the bytes are to be compared.
  bool no_record = false; // nothing but the code is sent
};

// Row for an export that builds its record. `bytes` must cover the complete record, padding and
// unused fields included, because its size also tells the recorder how much to copy.
Case own(const char *name, std::function<BRDERROR()> call, uint16_t code, Bytes bytes) {
  return {name, std::move(call), code, std::move(bytes)};
}
// Row for an export that hands on the caller's pointer. The byte list stays empty, so the recorder
// is told to copy nothing.
Case callers(const char *name, std::function<BRDERROR()> call, uint16_t code, const void *record) {
  return {name, std::move(call), code, {}, record};
}
// Row for a command without a record: the router must receive a null pointer.
Case bare(const char *name, std::function<BRDERROR()> call, uint16_t code) {
  return {name, std::move(call), code, {}, nullptr, true};
}

// A zero-filled digital record: port, value, word, bit, config, two spare bytes.
Bytes dio(uint8_t port, uint8_t value = 0, uint16_t word = 0, uint8_t bit = 0, uint8_t config = 0) {
  // Eight bytes: port at offset 0, value at 1, word at 2-3, bit at 4 and configuration at 5, then
  // the two spare ones. For example, dio(2, 0, 0xBEEF) is 02 00 EF BE 00 00 00 00. The digital
  // branch of the reply in OutputsAreStoredEvenWhenTheBoardFails writes to the same offsets.
  return RecordBytes{}.u8(port).u8(value).u16(word).u8(bit).u8(config).zeros(2);
}
// Record of the commands that take a single number; it is four bytes wide even where the export's
// argument is a small one.
Bytes value32(uint32_t v) {
  return RecordBytes{}.u32(v);
}
// Five packed bytes: the address at offsets 0-3 and the data at 4. Read commands send 0 as data
// and get their result back in that same byte.
Bytes addr_data(uint32_t a, uint8_t d) {
  return RecordBytes{}.u32(a).u8(d);
}

// The table shared by the tests that walk through the exports. Several exports send the same code
// and differ in the record: brdDIOOutputBit, brdDIOSetBit and brdDIOClearBit all use 0x300A, with
// the value byte at 1 or 0. A code alone therefore does not identify an export, and a new row
// needs its record spelled out.
const std::vector<Case> &cases() {
  // Built once, on the first call, and reused afterwards. The rows hold values that show
  // truncation and byte order: the watchdog's 0x789A is sent as the single byte 0x9A, and 0x2233
  // in brdPWMConfig appears as 0x33, 0x22. The rate 1000.0f is sent as its float bits: 1.953125
  // times 2 to the 9th gives 0x447A0000.
  static const std::vector<Case> table = {
      // A/D
      callers(
          "brdADSetSettings", [] { return brdADSetSettings(kHandle, &g_ad_settings); }, 0x1000,
          &g_ad_settings),
      own(
          "brdADSetChannel", [] { return brdADSetChannel(kHandle, 3, 7); }, 0x1006,
          RecordBytes{}.u8(3).u8(7)),
      callers(
          "brdADSetScan", [] { return brdADSetScan(kHandle, &g_scan); }, 0x1007, &g_scan),
      callers(
          "brdADSample", [] { return brdADSample(kHandle, &g_sample); }, 0x1001, &g_sample),
      callers(
          "brdADScan", [] { return brdADScan(kHandle, &g_scan, g_samples); }, 0x1002, &g_scan),
      callers(
          "brdADSampleInt", [] { return brdADSampleInt(kHandle, &g_xfer); }, 0x1003, &g_xfer),
      callers(
          "brdADScanInt", [] { return brdADScanInt(kHandle, &g_xfer); }, 0x1004, &g_xfer),
      callers(
          "brdADSetGainTable", [] { return brdADSetGainTable(kHandle, &g_gains); }, 0x1008,
          &g_gains),
      // D/A and waveform generator
      own(
          "brdDAConvert", [] { return brdDAConvert(kHandle, 2, 0x12345678); }, 0x2001,
          RecordBytes{}.u8(2).u32(0x12345678)),
      callers(
          "brdDAConvertScan", [] { return brdDAConvertScan(kHandle, &g_da_scan); }, 0x2002,
          &g_da_scan),
      callers(
          "brdDAConvertScanInt", [] { return brdDAConvertScanInt(kHandle, &g_xfer); }, 0x2003,
          &g_xfer),
      callers(
          "brdDASetSettings", [] { return brdDASetSettings(kHandle, &g_da_settings); }, 0x2004,
          &g_da_settings),
      own(
          "brdDASetPolarity", [] { return brdDASetPolarity(kHandle, 1); }, 0x2004,
          RecordBytes{}.u8(1).u8(1).zeros(7)),
      own(
          "brdDASetPolarity 0", [] { return brdDASetPolarity(kHandle, 0); }, 0x2004,
          RecordBytes{}.u8(0).u8(1).zeros(7)),
      own(
          "brdDAFunction", [] { return brdDAFunction(kHandle, 0x1234, 9); }, 0x2009,
          RecordBytes{}.u16(0x1234).u8(9)),
      bare(
          "brdDAUpdate", [] { return brdDAUpdate(kHandle); }, 0x200A),
      own(
          "brdWGCommand", [] { return brdWGCommand(kHandle, 0xA1B2C3D4); }, 0x2005,
          value32(0xA1B2C3D4)),
      callers(
          "brdWGConfigSet", [] { return brdWGConfigSet(kHandle, &g_wg); }, 0x2006, &g_wg),
      callers(
          "brdWGConfigGet", [] { return brdWGConfigGet(kHandle, &g_wg); }, 0x2007, &g_wg),
      own(
          "brdWGBufferSet", [] { return brdWGBufferSet(kHandle, 0x1000, 2, 3, 1); }, 0x2008,
          RecordBytes{}.u32(0x1000).u32(2).u32(3).u32(1)),
      // Digital I/O
      callers(
          "brdDIOSetConfig", [] { return brdDIOSetConfig(kHandle, g_bytes); }, 0x3000, g_bytes),
      own(
          "brdDIOGetConfig", [] { return brdDIOGetConfig(kHandle, &g_byte); }, 0x300F, dio(0)),
      own(
          "brdDIOSetPortConfig", [] { return brdDIOSetPortConfig(kHandle, 2, 0x9B); }, 0x300E,
          dio(2, 0, 0, 0, 0x9B)),
      own(
          "brdDIOGetPortConfig", [] { return brdDIOGetPortConfig(kHandle, 3, &g_byte); }, 0x300F,
          dio(3)),
      own(
          "brdDIOInputByte", [] { return brdDIOInputByte(kHandle, 1, &g_byte); }, 0x3001, dio(1)),
      own(
          "brdDIOInputWord", [] { return brdDIOInputWord(kHandle, 2, &g_word); }, 0x3003, dio(2)),
      own(
          "brdDIOOutputByte", [] { return brdDIOOutputByte(kHandle, 1, 0xA5); }, 0x3002,
          dio(1, 0xA5)),
      own(
          "brdDIOOutputWord", [] { return brdDIOOutputWord(kHandle, 2, 0xBEEF); }, 0x3004,
          dio(2, 0, 0xBEEF)),
      own(
          "brdDIOInputBit", [] { return brdDIOInputBit(kHandle, 1, 6, &g_byte); }, 0x3005,
          dio(1, 0, 0, 6)),
      own(
          "brdDIOOutputBit", [] { return brdDIOOutputBit(kHandle, 1, 6, 1); }, 0x300A,
          dio(1, 1, 0, 6)),
      own(
          "brdDIOSetBit", [] { return brdDIOSetBit(kHandle, 2, 5); }, 0x300A, dio(2, 1, 0, 5)),
      own(
          "brdDIOClearBit", [] { return brdDIOClearBit(kHandle, 2, 5); }, 0x300A, dio(2, 0, 0, 5)),
      own(
          "brdKORMANDIOInputByte", [] { return brdKORMANDIOInputByte(kHandle, 3, &g_byte); },
          0x300C, dio(3)),
      own(
          "brdKORMANDIOOutputByte", [] { return brdKORMANDIOOutputByte(kHandle, 3, 0x5A); }, 0x300B,
          dio(3, 0x5A)),
      callers(
          "brdDIOInputInt", [] { return brdDIOInputInt(kHandle, g_opaque); }, 0x3008, g_opaque),
      callers(
          "brdDIOOutputInt", [] { return brdDIOOutputInt(kHandle, g_opaque); }, 0x3009, g_opaque),
      own(
          "brdDIOCtrMode", [] { return brdDIOCtrMode(kHandle, 7); }, 0x7027, value32(7)),
      // Relays and opto inputs on a board that has relay commands of its own
      own(
          "brdSetRelay", [] { return brdSetRelay(kHandle, 5, 1); }, 0x3064, dio(5, 1)),
      own(
          "brdGetRelay", [] { return brdGetRelay(kHandle, 5, &g_byte); }, 0x3065, dio(5)),
      own(
          "brdSetRelayMulti", [] { return brdSetRelayMulti(kHandle, 2, 0xF0); }, 0x3066,
          dio(2, 0xF0)),
      own(
          "brdGetRelayMulti", [] { return brdGetRelayMulti(kHandle, 2, &g_byte); }, 0x3067, dio(2)),
      own(
          "brdOptoInputByte", [] { return brdOptoInputByte(kHandle, 1, &g_byte); }, 0x8000, dio(1)),
      own(
          "brdOptoInputBit", [] { return brdOptoInputBit(kHandle, 1, 4, &g_byte); }, 0x8001,
          dio(1, 0, 0, 4)),
      callers(
          "brdOptoGetPolarity", [] { return brdOptoGetPolarity(kHandle, g_opaque); }, 0x8002,
          g_opaque),
      callers(
          "brdOptoGetState", [] { return brdOptoGetState(kHandle, g_opaque); }, 0x800A, g_opaque),
      callers(
          "brdOptoSetState", [] { return brdOptoSetState(kHandle, g_opaque); }, 0x800B, g_opaque),
      // Counters
      own(
          "brdCounterSetRate", [] { return brdCounterSetRate(kHandle, 1000.0f); }, 0x5000,
          RecordBytes{}.u32(0x447A0000)), // 1000.0f
      own(
          "brdCounterSetRateSingle", [] { return brdCounterSetRateSingle(kHandle, 1000.0f, 2); },
          0x5004, RecordBytes{}.u32(0x447A0000).u32(2)),
      own(
          "brdCounterDirectSet", [] { return brdCounterDirectSet(kHandle, 0x36, 0x12345, 1); },
          0x5001, RecordBytes{}.u8(0x36).u8(1).u32(0x12345).zeros(15)),
      callers(
          "brdCounterRead", [] { return brdCounterRead(kHandle, &g_cr); }, 0x5002, &g_cr),
      callers(
          "brdCounterFunction", [] { return brdCounterFunction(kHandle, &g_cr); }, 0x5005, &g_cr),
      // AM9513 counters
      bare(
          "brdMERLOReset", [] { return brdMERLOReset(kHandle); }, 0x400C),
      callers(
          "brdMERLOSetMMR", [] { return brdMERLOSetMMR(kHandle, g_opaque); }, 0x4000, g_opaque),
      callers(
          "brdMERLOSetCMR", [] { return brdMERLOSetCMR(kHandle, g_opaque); }, 0x4001, g_opaque),
      own(
          "brdMERLOCounterControl",
          [] { return brdMERLOCounterControl(kHandle, &g_multi, g_bytes); }, 0x4002,
          RecordBytes{}.ptr(&g_multi).ptr(g_bytes)),
      own(
          "brdMERLOSetLoadRegister", [] { return brdMERLOSetLoadRegister(kHandle, 4, 0xBEEF); },
          0x4004, RecordBytes{}.u8(4).u8(0).u16(0xBEEF)),
      own(
          "brdMERLOSetHoldRegister", [] { return brdMERLOSetHoldRegister(kHandle, 4, 0xBEEF); },
          0x4005, RecordBytes{}.u8(4).u8(0).u16(0xBEEF)),
      own(
          "brdMERLOReadHoldRegister", [] { return brdMERLOReadHoldRegister(kHandle, 9, &g_word); },
          0x4006, RecordBytes{}.u8(9).zeros(3)),
      callers(
          "brdMERLOSpecialCounterFunction",
          [] { return brdMERLOSpecialCounterFunction(kHandle, g_opaque); }, 0x4007, g_opaque),
      own(
          "brdMERLOMeasureFrequency",
          [] { return brdMERLOMeasureFrequency(kHandle, 2, 5, &g_float); }, 0x400A,
          RecordBytes{}.u8(2).u8(5).zeros(6)),
      own(
          "brdMERLOMeasurePeriod", [] { return brdMERLOMeasurePeriod(kHandle, 3, &g_float); },
          0x400B, RecordBytes{}.u8(0).u8(3).zeros(6)),
      callers(
          "brdMERLOPulseWidthModulation",
          [] { return brdMERLOPulseWidthModulation(kHandle, &g_merlo_pwm); }, 0x400D, &g_merlo_pwm),
      // Watchdog
      own(
          "brdWatchdogEnable", [] { return brdWatchdogEnable(kHandle, 0x1234, 0x56, 0x789A); },
          0x7013, RecordBytes{}.u16(0x1234).u8(0x56).u8(0x9A)),
      bare(
          "brdWatchdogDisable", [] { return brdWatchdogDisable(kHandle); }, 0x7014),
      bare(
          "brdWatchdogTrigger", [] { return brdWatchdogTrigger(kHandle); }, 0x7015),
      // PWM
      own(
          "brdPWMLoad", [] { return brdPWMLoad(kHandle, 1, 2, 0x01020304); }, 0x7017,
          RecordBytes{}.u8(1).u8(2).u32(0x01020304).zeros(15)),
      own(
          "brdPWMConfig", [] { return brdPWMConfig(kHandle, 0x11, 0x2233, 0x44); }, 0x7018,
          RecordBytes{}.u8(0x11).u8(0x33).u8(0x22).u8(0x44)),
      own(
          "brdPWMClear", [] { return brdPWMClear(kHandle, 5); }, 0x7019, value32(5)),
      callers(
          "brdPWMCommand", [] { return brdPWMCommand(kHandle, g_opaque); }, 0x7029, g_opaque),
      callers(
          "brdPWMFunction", [] { return brdPWMFunction(kHandle, &g_pwm); }, 0x701A, &g_pwm),
      // Calibration, EEPROM, trim DACs
      callers(
          "brdADAutoCal", [] { return brdADAutoCal(kHandle, &g_autocal); }, 0x6000, &g_autocal),
      callers(
          "brdADCalVerify", [] { return brdADCalVerify(kHandle, &g_ad_cal); }, 0x6001, &g_ad_cal),
      callers(
          "brdDAAutoCal", [] { return brdDAAutoCal(kHandle, &g_autocal); }, 0x6004, &g_autocal),
      callers(
          "brdDACalVerify", [] { return brdDACalVerify(kHandle, &g_da_cal); }, 0x6005, &g_da_cal),
      own(
          "brdSetCalMux", [] { return brdSetCalMux(kHandle, 1); }, 0x600E, value32(1)),
      callers(
          "brdGetReferenceVoltages", [] { return brdGetReferenceVoltages(kHandle, g_doubles); },
          0x600F, g_doubles),
      callers(
          "brdSetReferenceVoltages", [] { return brdSetReferenceVoltages(kHandle, g_doubles); },
          0x6010, g_doubles),
      own(
          "brdDAGetOffsets", [] { return brdDAGetOffsets(kHandle, g_doubles, 4); }, 0x6011,
          RecordBytes{}.ptr(g_doubles).u32(4)),
      own(
          "brdDASetOffsets", [] { return brdDASetOffsets(kHandle, g_doubles, 2); }, 0x6012,
          RecordBytes{}.ptr(g_doubles).u32(2)),
      own(
          "brdDAMonitorSelect", [] { return brdDAMonitorSelect(kHandle, 3); }, 0x6019, value32(3)),
      bare(
          "brdRestoreCalibration", [] { return brdRestoreCalibration(kHandle); }, 0x7024),
      own(
          "brdGetEEPROM", [] { return brdGetEEPROM(kHandle, 0x12, &g_byte); }, 0x700C,
          addr_data(0x12, 0)),
      own(
          "brdSetEEPROM", [] { return brdSetEEPROM(kHandle, 0x12, 0xAB); }, 0x700D,
          addr_data(0x12, 0xAB)),
      own(
          "brdSetTrimDac", [] { return brdSetTrimDac(kHandle, 7, 0x80); }, 0x701B,
          addr_data(7, 0x80)),
      // PIC and AAC
      own(
          "brdPICOutp", [] { return brdPICOutp(kHandle, 0x20, 0x5A); }, 0x6015,
          addr_data(0x20, 0x5A)),
      own(
          "brdPICInp", [] { return brdPICInp(kHandle, 0x21, &g_byte); }, 0x6016,
          addr_data(0x21, 0)),
      own(
          "brdPICProgEnable", [] { return brdPICProgEnable(kHandle, 1); }, 0x6017, value32(1)),
      own(
          "brdPICProgSet", [] { return brdPICProgSet(kHandle, 1, 2, 3); }, 0x6018,
          RecordBytes{}.u32(1).u32(2).u32(3)),
      callers(
          "brdPICProgGet", [] { return brdPICProgGet(kHandle, g_opaque); }, 0x6019, g_opaque),
      own(
          "brdAACCommand", [] { return brdAACCommand(kHandle, 9); }, 0x6013, value32(9)),
      callers(
          "brdAACGetStatus", [] { return brdAACGetStatus(kHandle, g_opaque); }, 0x6014, g_opaque),
      // Board-level commands
      callers(
          "brdWISPDIOGetState", [] { return brdWISPDIOGetState(kHandle, g_opaque); }, 0x700F,
          g_opaque),
      callers(
          "brdWISPDIOSetState", [] { return brdWISPDIOSetState(kHandle, g_opaque); }, 0x700E,
          g_opaque),
      callers(
          "brdWISPDIOResetInt", [] { return brdWISPDIOResetInt(kHandle, g_opaque); }, 0x7016,
          g_opaque),
      own(
          "brdEnhancedFeaturesEnable", [] { return brdEnhancedFeaturesEnable(kHandle, 1); }, 0x701D,
          value32(1)),
      callers(
          "brdInterruptControl", [] { return brdInterruptControl(kHandle, g_opaque); }, 0x701E,
          g_opaque),
      callers(
          "brdCapabilitiesRead", [] { return brdCapabilitiesRead(kHandle, g_opaque); }, 0x7020,
          g_opaque),
      own(
          "brdFPCommand", [] { return brdFPCommand(kHandle, 2); }, 0x7021, value32(2)),
      own(
          "brdBoardReset", [] { return brdBoardReset(kHandle, 3); }, 0x7022, value32(3)),
      callers(
          "brdGetBoardConfig", [] { return brdGetBoardConfig(kHandle, g_opaque); }, 0x7023,
          g_opaque),
      own(
          "brdCommand", [] { return brdCommand(kHandle, 0x12, 0x34); }, 0x7025,
          RecordBytes{}.u8(0x12).u8(0x34)),
      own(
          "brdInterruptConfig", [] { return brdInterruptConfig(kHandle, 4); }, 0x7026, value32(4)),
      own(
          "brdSetPage", [] { return brdSetPage(kHandle, 5); }, 0x7028, value32(5)),
  };
  // The reference stays valid for the rest of the program, so callers may loop over it without
  // copying.
  return table;
}

// Runs each row against an empty recorder and checks the handle, the code and whichever of the
// three record forms the row describes.
TEST_F(Exports, EachSendsItsCommandAndRecord) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    // Without this the calls of earlier rows would still be in calls(), and the check for exactly
    // one call would fail from the second row on.
    Recorder::reset();
    // Has to be set before the call, and after the reset. The size comes from the expected bytes,
    // so it is 0 for the rows that pass on the caller's record or send none.
    Recorder::record_size = c.bytes.size();
    ASSERT_EQ(c.call(), 0);
    // ASSERT rather than EXPECT, because the next line indexes the first call and would read past
    // the end of an empty list.
    ASSERT_EQ(calls().size(), 1u);
    const brdtest::Call &sent = calls()[0];
    EXPECT_EQ(sent.handle, kHandle);
    EXPECT_EQ(sent.code, c.code);
    // The flag is tested first: rows without a record also have a null `caller` and would
    // otherwise fall through to the byte comparison.
    if (c.no_record)
      EXPECT_EQ(sent.record, nullptr);
    else if (c.caller)
      EXPECT_EQ(sent.record, c.caller);
    else
      EXPECT_EQ(sent.bytes, c.bytes);
  }
}

// An error from the router must come back unchanged from each export in the table, including those
// that copy an output out of the record afterwards.
TEST_F(Exports, TheRouterResultIsReturnedAsIs) {
  // set_error() stores the code and text and also returns the code, so this one expression is the
  // whole scripted failure.
  Recorder::reply = [](uint16_t, void *) { return brd::set_error(7, "SCRIPTED"); };
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 7);
  }
}

// The types that are not running answer 7, which brdCancelOp does not pass on: the
// last error is the one of the failure it returns, or stays as it was.
TEST_F(Exports, CancelOpLeavesTheLastErrorOfWhatItReturns) {
  // Answers by operation type: the record starts with a 32-bit mask, and only mask 2 reports a
  // real failure. The mask is copied out with memcpy because the record arrives as an untyped
  // pointer.
  Recorder::reply = [](uint16_t, void *record) -> BRDERROR {
    uint32_t mask;
    std::memcpy(&mask, record, sizeof mask);
    if (mask == 2) return brd::set_error(2, "ERROR IN BRDPLUG_STOP_INTERRUPT");
    return brd::set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
  };
  // Puts a known error in place first, so the checks can tell a last error that was kept or
  // restored from one left behind by the router's answers.
  brd::set_error(5, "BEFORE");
  EXPECT_EQ(brdCancelOp(kHandle), 2);
  // One brdCancelOp sends twelve commands. Here one of them answers 2 and the others 7; the result
  // and the last error must both be those of the 2, text included.
  EXPECT_EQ(calls().size(), 12u);
  EXPECT_EQ(brd::last_error_code(), 2);
  EXPECT_STREQ(brd::last_error_text(), "ERROR IN BRDPLUG_STOP_INTERRUPT");

  // Now no type has an operation running. Each answer overwrites the last error with 7, so
  // brdCancelOp has to return 0 and put the earlier error 5 with its text back.
  Recorder::reply = [](uint16_t, void *) {
    return brd::set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
  };
  brd::set_error(5, "BEFORE");
  EXPECT_EQ(brdCancelOp(kHandle), 0);
  EXPECT_EQ(brd::last_error_code(), 5);
  EXPECT_STREQ(brd::last_error_text(), "BEFORE");
}

// 0x10000 + 3 is 0x10003; its low 16 bits are 3, so the command reaches the board registered under
// kHandle.
TEST_F(Exports, OnlyTheLow16BitsOfTheHandleCount) {
  ASSERT_EQ(brdDIOOutputByte(0x10000u + kHandle, 1, 2), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].handle, kHandle);
}

// brdADScan stores the buffer's address in the caller's own record and leaves it there after
// returning. The record must not be used for another scan once that buffer is gone, unless the
// pointer is set again.
TEST_F(Exports, AdScanPointsTheRecordAtTheBuffer) {
  BRDADSCAN scan{2, 5, nullptr};
  int16_t buffer[4];
  ASSERT_EQ(brdADScan(kHandle, &scan, buffer), 0);
  int16_t *pointed = scan.SampleValues; // packed: copy before comparing
  EXPECT_EQ(pointed, buffer);
}

// Outputs are copied back after the dispatch whatever its result.
TEST_F(Exports, OutputsAreStoredEvenWhenTheBoardFails) {
  // Writes into the record the export sent, at the offsets its layout has for that command. Each
  // field gets a different value, so an export that copied the wrong field would be noticed.
  Recorder::reply = [](uint16_t code, void *record) -> BRDERROR {
    auto *b = static_cast<uint8_t *>(record);
    switch (code) {
    case 0x4006:
      // The 16-bit value sits at offset 2, after the counter number and a zero byte, low byte
      // first: EF BE reads back as 0xBEEF.
      b[2] = 0xEF, b[3] = 0xBE;
      break; // load/hold value
    case 0x400A:
    case 0x400B: { // measured result
      // The float result lies in the last four bytes of the eight-byte record. It is copied as
      // bytes because the pointer is a byte pointer, not one to a float.
      const float result = 12.5f;
      std::memcpy(b + 4, &result, 4);
      break;
    }
    case 0x700C:
    case 0x6016:
      // Offset 4 is the data byte that follows the 32-bit address, as in addr_data().
      b[4] = 0xD5;
      break; // address/data byte
    default:
      // Value byte 0xA7, word 0xB00B from 0B B0, and configuration 0xC3. Byte and bit inputs,
      // relays and opto inputs return the value, brdDIOInputWord the word, and the two
      // configuration reads the configuration.
      b[1] = 0xA7, b[2] = 0x0B, b[3] = 0xB0, b[5] = 0xC3;
      break; // digital record
    }
    // Returned for each code, after the record has been filled.
    return brd::set_error(1, "HARDWARE FAILURE");
  };
  static const struct {
    const char *name;
    std::function<BRDERROR()> call;
    // Held in 32 bits so that byte and word results fit the same column.
    uint32_t expected;
    // Tells which global the call stores into: g_word when true, g_byte otherwise.
    bool word;
  } outs[] = {
      {"brdDIOGetConfig", [] { return brdDIOGetConfig(kHandle, &g_byte); }, 0xC3, false},
      {"brdDIOGetPortConfig", [] { return brdDIOGetPortConfig(kHandle, 1, &g_byte); }, 0xC3, false},
      {"brdDIOInputByte", [] { return brdDIOInputByte(kHandle, 1, &g_byte); }, 0xA7, false},
      {"brdDIOInputWord", [] { return brdDIOInputWord(kHandle, 1, &g_word); }, 0xB00B, true},
      {"brdDIOInputBit", [] { return brdDIOInputBit(kHandle, 1, 1, &g_byte); }, 0xA7, false},
      {"brdKORMANDIOInputByte", [] { return brdKORMANDIOInputByte(kHandle, 1, &g_byte); }, 0xA7,
       false},
      {"brdGetRelay", [] { return brdGetRelay(kHandle, 1, &g_byte); }, 0xA7, false},
      {"brdGetRelayMulti", [] { return brdGetRelayMulti(kHandle, 1, &g_byte); }, 0xA7, false},
      {"brdOptoInputByte", [] { return brdOptoInputByte(kHandle, 1, &g_byte); }, 0xA7, false},
      {"brdOptoInputBit", [] { return brdOptoInputBit(kHandle, 1, 1, &g_byte); }, 0xA7, false},
      {"brdMERLOReadHoldRegister", [] { return brdMERLOReadHoldRegister(kHandle, 1, &g_word); },
       0xBEEF, true},
      {"brdGetEEPROM", [] { return brdGetEEPROM(kHandle, 1, &g_byte); }, 0xD5, false},
      {"brdPICInp", [] { return brdPICInp(kHandle, 1, &g_byte); }, 0xD5, false},
  };
  for (const auto &o : outs) {
    SCOPED_TRACE(o.name);
    // Both targets are cleared for each row; several rows expect the same 0xA7, and a value left
    // by the row before would hide an export that stores nothing.
    g_byte = 0;
    g_word = 0;
    EXPECT_EQ(o.call(), 1);
    // Both arms are widened to 32 bits so the conditional has one type and compares directly with
    // `expected`.
    EXPECT_EQ(o.word ? uint32_t{g_word} : uint32_t{g_byte}, o.expected);
  }
  // The two measuring exports are checked outside the table because they store a float. The target
  // is cleared before each of them for the same reason as in the loop.
  g_float = 0;
  EXPECT_EQ(brdMERLOMeasureFrequency(kHandle, 0, 1, &g_float), 1);
  EXPECT_EQ(g_float, 12.5f);
  g_float = 0;
  EXPECT_EQ(brdMERLOMeasurePeriod(kHandle, 0, &g_float), 1);
  EXPECT_EQ(g_float, 12.5f);
}

// A missing pointer is answered with 5 by the export itself, before the router is reached. The
// averaging exports are listed here with a sample count above 0, so the refusal comes from the
// pointer and not from having nothing to do.
TEST_F(Exports, NullPointersAreRefusedBeforeAnythingIsSent) {
  static const struct {
    const char *name;
    // Each call has exactly one null pointer; for exports with two, a separate row covers each
    // position.
    std::function<BRDERROR()> call;
    bool plural; // "ARGUMENTS" for the exports with two pointers
  } nulls[] = {
      {"brdADSetSettings", [] { return brdADSetSettings(kHandle, nullptr); }, false},
      {"brdADSetScan", [] { return brdADSetScan(kHandle, nullptr); }, false},
      {"brdADSample", [] { return brdADSample(kHandle, nullptr); }, false},
      {"brdADSampleAvg", [] { return brdADSampleAvg(kHandle, nullptr, 4); }, false},
      {"brdADScan record", [] { return brdADScan(kHandle, nullptr, g_samples); }, true},
      {"brdADScan buffer", [] { return brdADScan(kHandle, &g_scan, nullptr); }, true},
      {"brdADScanAvg record", [] { return brdADScanAvg(kHandle, nullptr, g_doubles, 1); }, true},
      {"brdADScanAvg averages", [] { return brdADScanAvg(kHandle, &g_scan, nullptr, 1); }, true},
      {"brdADSampleInt", [] { return brdADSampleInt(kHandle, nullptr); }, false},
      {"brdADScanInt", [] { return brdADScanInt(kHandle, nullptr); }, false},
      {"brdADSetGainTable", [] { return brdADSetGainTable(kHandle, nullptr); }, false},
      {"brdDAConvertScanInt", [] { return brdDAConvertScanInt(kHandle, nullptr); }, false},
      {"brdDIOSetConfig", [] { return brdDIOSetConfig(kHandle, nullptr); }, false},
      {"brdDIOGetConfig", [] { return brdDIOGetConfig(kHandle, nullptr); }, false},
      {"brdDIOGetPortConfig", [] { return brdDIOGetPortConfig(kHandle, 0, nullptr); }, false},
      {"brdDIOInputByte", [] { return brdDIOInputByte(kHandle, 0, nullptr); }, false},
      {"brdDIOInputWord", [] { return brdDIOInputWord(kHandle, 0, nullptr); }, false},
      {"brdDIOInputBit", [] { return brdDIOInputBit(kHandle, 0, 0, nullptr); }, false},
      {"brdGetRelay", [] { return brdGetRelay(kHandle, 0, nullptr); }, false},
      {"brdGetRelayMulti", [] { return brdGetRelayMulti(kHandle, 0, nullptr); }, false},
      {"brdOptoInputByte", [] { return brdOptoInputByte(kHandle, 0, nullptr); }, false},
      {"brdOptoInputBit", [] { return brdOptoInputBit(kHandle, 0, 0, nullptr); }, false},
      {"brdMERLOReadHoldRegister", [] { return brdMERLOReadHoldRegister(kHandle, 1, nullptr); },
       false},
      {"brdMERLOMeasureFrequency", [] { return brdMERLOMeasureFrequency(kHandle, 0, 1, nullptr); },
       false},
      {"brdMERLOMeasurePeriod", [] { return brdMERLOMeasurePeriod(kHandle, 0, nullptr); }, false},
      {"brdGetEEPROM", [] { return brdGetEEPROM(kHandle, 0, nullptr); }, false},
      {"brdPICInp", [] { return brdPICInp(kHandle, 0, nullptr); }, false},
  };
  // The recorder is not reset between rows, so a command sent by any of them would still be there
  // for the check after the loop.
  for (const auto &n : nulls) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(n.call(), 5);
    // The wording depends on how many pointers the export takes, not on how many are null.
    EXPECT_STREQ(brd::last_error_text(),
                 n.plural ? "ARGUMENTS CANNOT BE NULL!" : "ARGUMENT CANNOT BE NULL!");
  }
  EXPECT_TRUE(calls().empty());
}

// The KORMAN byte input has no pointer check: the command goes out, nothing is stored.
TEST_F(Exports, KormanInputByteSendsEvenWithoutAPointer) {
  // Puts a value into the record, so there is something the export would have to store if it did
  // not test the pointer first.
  Recorder::reply = [](uint16_t, void *record) -> BRDERROR {
    static_cast<BRDDIOPARAMS *>(record)->Value = 0xA7;
    return 0;
  };
  // Unlike the inputs in the null table, this one returns the board's result, 0, and its command
  // is recorded as usual.
  EXPECT_EQ(brdKORMANDIOInputByte(kHandle, 2, nullptr), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].code, 0x300C);
}

// Handle 16, which this fixture has not set up, gets the same answer 0 as the registered one, and
// neither call sends a command. The return value therefore says nothing about whether a board
// exists.
TEST_F(Exports, SampleSleepAnswers0WithoutABoard) {
  EXPECT_EQ(brdADSampleSleep(16, 100), 0);
  EXPECT_EQ(brdADSampleSleep(kHandle, 0), 0);
  EXPECT_TRUE(calls().empty());
}

} // namespace
