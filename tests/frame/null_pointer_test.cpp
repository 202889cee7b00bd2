// null_pointer_test.cpp - every export that needs a pointer refuses a null one with
// error 5 and its text before anything reaches the board, on a board of each kind the
// simulated machine has: the FIFO family (KORMAN, KORMANI), the raw board and a
// digital board over a scripted register file.
#include "core/errors.h"
#include "support/sim_fixture.h"

#include "sim/devices/fifo_board.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a table of calls, each passing one null pointer, against each board kind in turn. A table
// entry pairs a lambda with the error text it should leave, and the lambda takes the handle, type
// and base address so that the same table serves each board. The fixture builds the simulated
// machine, counts I/O accesses through an observer and initialises the board under test. The
// last-error record, the access count and the platform's messages carry over from call to call, so
// the loop resets all three before each entry. A second test covers output pointers that may be
// null.
constexpr const char *kNull = "ARGUMENT CANNOT BE NULL!";
// Expected from brdADScan and brdADScanAvg, whichever of their two pointers is null. It differs
// from kNull by a single letter, and the test compares whole strings, so the two cannot be
// swapped.
constexpr const char *kNulls = "ARGUMENTS CANNOT BE NULL!";

// The test parameter. SetUp copies base and irq into the initialisation block, and name becomes
// the last part of the test's name.
struct Board {
  const char *name;
  uint8_t type;
  uint16_t base;
  uint8_t irq;
};

const Board kBoards[] = {
    {"KORMAN", BRD_KORMAN, 0x300, 5},
    {"KORMANI", BRD_KORMANI, 0x320, 7},
    {"raw", BRDTYPE_RAW, 0x380, 10},
    {"TORNEL", BRD_TORNEL, 0x240, 0},
};

// Where an export writes or reads when it does get a pointer: none of these is used
// by a refused call.
BRDINITPARAMS g_block;
BRDHANDLE g_handle;
uint8_t g_byte;
int16_t g_samples[32];
BRDADSCAN g_scan;
// OptionalOutputsAreSentWithout passes this one too, in calls that are not refused, so there its
// contents can matter.
BRDMERLOMULTICTRL g_control;
BRDADSETTINGS g_ad;
BRDDASETTINGS g_da;
uint32_t g_word;
// Gives brdUserInt a real function, so that its other pointer is the only null argument.
void callback(void *) {}

// One refused call. Exports find their board in different ways: most entries use the handle, the
// initialisation ones the type and the port ones the base address, so call is handed all three and
// ignores what it does not need. An entry that leaves out text expects kNull.
struct Case {
  const char *name;
  std::function<BRDERROR(uint32_t handle, uint8_t type, uint16_t base)> call;
  const char *text = kNull;
};

// Each entry passes exactly one null pointer. Where both pointers of an export are required there
// are two entries, each with the other pointer valid, so a refusal can only be due to the one
// named in the entry. Keep to this when adding an export, and give the text when it is not kNull.
const std::vector<Case> &cases() {
  using H = uint32_t;
  using T = uint8_t;
  using P = uint16_t;
  // Static, so the table is built on the first call and the returned reference stays valid for the
  // caller's loop.
  static const std::vector<Case> table = {
      // Lifecycle, errors, board macros.
      {"brdInitBoard block", [](H, T t, P) { return brdInitBoard(t, nullptr, &g_handle); }},
      {"brdInitBoard handle", [](H, T t, P) { return brdInitBoard(t, &g_block, nullptr); }},
      {"brdPCIInitBoard block", [](H, T t, P) { return brdPCIInitBoard(t, nullptr, &g_handle); }},
      {"brdPCIInitBoard handle", [](H, T t, P) { return brdPCIInitBoard(t, &g_block, nullptr); }},
      {"brdGetBoardMacro name", [](H, T, P) { return brdGetBoardMacro(nullptr, &g_byte); }},
      {"brdGetBoardMacro code", [](H, T, P) { return brdGetBoardMacro("BRD_KORMAN", nullptr); }},
      {"brdGetLastError", [](H, T, P) { return brdGetLastError(nullptr); }},
      // Ports, registers, clock.
      {"brdInp", [](H, T, P p) { return brdInp(p, nullptr); }},
      {"brdInpw", [](H, T, P p) { return brdInpw(p, nullptr); }},
      {"brdInpl", [](H, T, P p) { return brdInpl(p, nullptr); }},
      {"brdInpws", [](H, T, P p) { return brdInpws(p, nullptr, 4); }},
      {"brdOutpws", [](H, T, P p) { return brdOutpws(p, nullptr, 4); }},
      {"brdRegisterRead", [](H h, T, P) { return brdRegisterRead(h, 0, nullptr); }},
      {"BRDRegisterRead board", [](H, T, P) { return BRDRegisterRead(nullptr, 0, 0, &g_word); }},
      {"BRDRegisterRead value",
       [](H h, T, P) { return BRDRegisterRead(BRDGetBoardInfo(h), 0, 0, nullptr); }},
      {"BRDRegisterWrite board", [](H, T, P) { return BRDRegisterWrite(nullptr, 0, 0, 0); }},
      {"brdGetTime", [](H, T, P) { return brdGetTime(nullptr); }},
      // Interrupt operations and user interrupt functions.
      {"brdGetStatus", [](H h, T, P) { return brdGetStatus(h, nullptr); }},
      {"brdSetUserInterruptFunction",
       [](H h, T, P) { return brdSetUserInterruptFunction(h, nullptr); }},
      {"brdSetUserInterruptFunctionType",
       [](H h, T, P) { return brdSetUserInterruptFunctionType(h, nullptr, 8); }},
      {"brdUserInt", [](H h, T, P) { return brdUserInt(h, nullptr, callback); }},
      {"brdUserIntVB", [](H h, T, P) { return brdUserIntVB(h, nullptr); }},
      // A/D.
      {"brdADSetSettings", [](H h, T, P) { return brdADSetSettings(h, nullptr); }},
      {"brdADSetScan", [](H h, T, P) { return brdADSetScan(h, nullptr); }},
      {"brdADSample", [](H h, T, P) { return brdADSample(h, nullptr); }},
      {"brdADSampleAvg", [](H h, T, P) { return brdADSampleAvg(h, nullptr, 4); }},
      {"brdADScan record", [](H h, T, P) { return brdADScan(h, nullptr, g_samples); }, kNulls},
      {"brdADScan buffer", [](H h, T, P) { return brdADScan(h, &g_scan, nullptr); }, kNulls},
      {"brdADScanAvg record",
       [](H h, T, P) {
         // Never filled, because it is there only to be non-null: the null record must be the sole
         // reason for the refusal.
         double averages[32];
         return brdADScanAvg(h, nullptr, averages, 2);
       },
       kNulls},
      {"brdADScanAvg averages", [](H h, T, P) { return brdADScanAvg(h, &g_scan, nullptr, 2); },
       kNulls},
      {"brdADSampleInt", [](H h, T, P) { return brdADSampleInt(h, nullptr); }},
      {"brdADScanInt", [](H h, T, P) { return brdADScanInt(h, nullptr); }},
      {"brdADSetGainTable", [](H h, T, P) { return brdADSetGainTable(h, nullptr); }},
      // D/A and waveform generator. brdDAConvertScanInt passes its record on for the
      // board to check (the FIFO family's D/A set-up refuses a null one).
      {"brdDAConvertScan", [](H h, T, P) { return brdDAConvertScan(h, nullptr); }},
      {"brdDASetSettings", [](H h, T, P) { return brdDASetSettings(h, nullptr); }},
      {"brdWGConfigSet", [](H h, T, P) { return brdWGConfigSet(h, nullptr); }},
      {"brdWGConfigGet", [](H h, T, P) { return brdWGConfigGet(h, nullptr); }},
      // Code and voltage conversions.
      {"brdADCodeToVoltage", [](H h, T, P) { return brdADCodeToVoltage(h, g_ad, 0, nullptr); }},
      {"brdVoltageToADCode", [](H h, T, P) { return brdVoltageToADCode(h, g_ad, 0.0, nullptr); }},
      {"brdDACodeToVoltage", [](H h, T, P) { return brdDACodeToVoltage(h, g_da, 0, nullptr); }},
      {"brdVoltageToDACode", [](H h, T, P) { return brdVoltageToDACode(h, g_da, 0.0, nullptr); }},
      // Digital I/O, relays and opto inputs.
      {"brdDIOSetConfig", [](H h, T, P) { return brdDIOSetConfig(h, nullptr); }},
      {"brdDIOGetConfig", [](H h, T, P) { return brdDIOGetConfig(h, nullptr); }},
      {"brdDIOGetPortConfig", [](H h, T, P) { return brdDIOGetPortConfig(h, 0, nullptr); }},
      {"brdDIOInputByte", [](H h, T, P) { return brdDIOInputByte(h, 0, nullptr); }},
      {"brdDIOInputWord", [](H h, T, P) { return brdDIOInputWord(h, 0, nullptr); }},
      {"brdDIOInputBit", [](H h, T, P) { return brdDIOInputBit(h, 0, 0, nullptr); }},
      {"brdDIOInputInt", [](H h, T, P) { return brdDIOInputInt(h, nullptr); }},
      {"brdDIOOutputInt", [](H h, T, P) { return brdDIOOutputInt(h, nullptr); }},
      {"brdGetRelay", [](H h, T, P) { return brdGetRelay(h, 0, nullptr); }},
      {"brdGetRelayMulti", [](H h, T, P) { return brdGetRelayMulti(h, 0, nullptr); }},
      {"brdTORNELRelayInput", [](H h, T, P) { return brdTORNELRelayInput(h, 1, nullptr); }},
      {"brdTORNELOptoInput", [](H h, T, P) { return brdTORNELOptoInput(h, 1, nullptr); }},
      {"brdOptoInputByte", [](H h, T, P) { return brdOptoInputByte(h, 0, nullptr); }},
      {"brdOptoInputBit", [](H h, T, P) { return brdOptoInputBit(h, 0, 0, nullptr); }},
      {"brdOptoGetPolarity", [](H h, T, P) { return brdOptoGetPolarity(h, nullptr); }},
      {"brdOptoGetState", [](H h, T, P) { return brdOptoGetState(h, nullptr); }},
      {"brdOptoSetState", [](H h, T, P) { return brdOptoSetState(h, nullptr); }},
      // Counters.
      {"brdCounterRead", [](H h, T, P) { return brdCounterRead(h, nullptr); }},
      {"brdCounterFunction", [](H h, T, P) { return brdCounterFunction(h, nullptr); }},
      {"brdMERLOSetMMR", [](H h, T, P) { return brdMERLOSetMMR(h, nullptr); }},
      {"brdMERLOSetCMR", [](H h, T, P) { return brdMERLOSetCMR(h, nullptr); }},
      {"brdMERLOCounterControl",
       [](H h, T, P) { return brdMERLOCounterControl(h, nullptr, &g_byte); }},
      {"brdMERLOReadHoldRegister",
       [](H h, T, P) { return brdMERLOReadHoldRegister(h, 1, nullptr); }},
      {"brdMERLOSpecialCounterFunction",
       [](H h, T, P) { return brdMERLOSpecialCounterFunction(h, nullptr); }},
      {"brdMERLOMeasureFrequency",
       [](H h, T, P) { return brdMERLOMeasureFrequency(h, 0, 0, nullptr); }},
      {"brdMERLOMeasurePeriod", [](H h, T, P) { return brdMERLOMeasurePeriod(h, 0, nullptr); }},
      {"brdMERLOPulseWidthModulation",
       [](H h, T, P) { return brdMERLOPulseWidthModulation(h, nullptr); }},
      // PWM.
      {"brdPWMCommand", [](H h, T, P) { return brdPWMCommand(h, nullptr); }},
      {"brdPWMFunction", [](H h, T, P) { return brdPWMFunction(h, nullptr); },
       "PWM STRUCT POINTER IS NULL"},
      {"brdPWMFnc", [](H h, T, P) { return brdPWMFnc(h, nullptr); }, "POINTER TO BRDPWM IS NULL!"},
      // Calibration, EEPROM, PIC, AAC and board-level commands.
      {"brdADAutoCal", [](H h, T, P) { return brdADAutoCal(h, nullptr); }},
      {"brdADCalVerify", [](H h, T, P) { return brdADCalVerify(h, nullptr); }},
      {"brdDAAutoCal", [](H h, T, P) { return brdDAAutoCal(h, nullptr); }},
      {"brdDACalVerify", [](H h, T, P) { return brdDACalVerify(h, nullptr); }},
      {"brdGetReferenceVoltages", [](H h, T, P) { return brdGetReferenceVoltages(h, nullptr); }},
      {"brdSetReferenceVoltages", [](H h, T, P) { return brdSetReferenceVoltages(h, nullptr); }},
      {"brdDAGetOffsets", [](H h, T, P) { return brdDAGetOffsets(h, nullptr, 2); }},
      {"brdDASetOffsets", [](H h, T, P) { return brdDASetOffsets(h, nullptr, 2); }},
      {"brdGetEEPROM", [](H h, T, P) { return brdGetEEPROM(h, 0, nullptr); }},
      {"brdPICInp", [](H h, T, P) { return brdPICInp(h, 0, nullptr); }},
      {"brdPICProgGet", [](H h, T, P) { return brdPICProgGet(h, nullptr); }},
      {"brdAACGetStatus", [](H h, T, P) { return brdAACGetStatus(h, nullptr); }},
      {"brdWISPDIOGetState", [](H h, T, P) { return brdWISPDIOGetState(h, nullptr); }},
      {"brdWISPDIOSetState", [](H h, T, P) { return brdWISPDIOSetState(h, nullptr); }},
      {"brdWISPDIOResetInt", [](H h, T, P) { return brdWISPDIOResetInt(h, nullptr); }},
      {"brdInterruptControl", [](H h, T, P) { return brdInterruptControl(h, nullptr); }},
      {"brdCapabilitiesRead", [](H h, T, P) { return brdCapabilitiesRead(h, nullptr); }},
      {"brdGetBoardConfig", [](H h, T, P) { return brdGetBoardConfig(h, nullptr); }},
      {"brdGetFPGARev", [](H h, T, P) { return brdGetFPGARev(h, nullptr); }},
  };
  return table;
}

class NullPointers : public brdtest::SimTest, public ::testing::WithParamInterface<Board> {
protected:
  // The base class goes first because platform() and machine() are used straight after it. The
  // devices must be in place before brdInitBoard looks for its board, and all of them are added
  // whichever board is the parameter.
  void SetUp() override {
    SimTest::SetUp();
    platform().set_threads(false);
    sim::Machine &m = machine();
    // Address and line repeat the KORMAN row of kBoards; changing one without the other would
    // initialise a board where no such device sits.
    m.add_device<sim::FifoBoard>(0x300, sim::FifoBoard::kLength, m.clock(),
                                 sim::FifoBoardConfig{sim::FifoMember::Korman, std::nullopt}, &m.irq_line(5));
    m.add_device<sim::FifoBoard>(0x320, sim::FifoBoard::kLength, m.clock(),
                                 sim::FifoBoardConfig{sim::FifoMember::Kormani, std::nullopt}, &m.irq_line(7));
    // The base of the TORNEL row, with the same length as the RangeLength set in the block below.
    add_register_file(0x240, 8);
    // Counts accesses to the whole I/O space, not just to the board under test, and is already in
    // place during brdInitBoard. The count is therefore not meaningful until a test sets it to
    // zero.
    m.io().set_observer([this](const sim::IoSpace::Access &) { ++accesses_; });
    // The library must be open before a board is initialised. A fatal failure here or below ends
    // SetUp; gtest then skips the test body but still runs TearDown.
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0);
    const Board &b = GetParam();
    // The braces zero the fields that are not set below.
    BRDINITPARAMS block{};
    block.BaseAddress = b.base;
    block.IntLevel = b.irq;
    block.RangeLength = 8;
    ASSERT_EQ(brdInitBoard(b.type, &block, &handle_), 0) << brd::last_error_text();
  }
  // Undoes SetUp in reverse: the library is closed while the simulated machine it works on still
  // exists.
  void TearDown() override {
    brdFree();
    SimTest::TearDown();
  }

  BRDHANDLE handle_ = 0;
  int accesses_ = 0;
};

// The checks are EXPECT, not ASSERT, so one export that fails does not hide the ones after it, and
// the trace puts the entry's name in each failure message.
TEST_P(NullPointers, AreRefusedBeforeTheBoardHearsOfThem) {
  const Board &b = GetParam();
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    // Most entries expect the same code and text. Without this reset, an export that returned 5
    // but recorded nothing would pass on the record left by the entry before it.
    brd::set_error(0, "");
    // Drops the accesses made by initialisation or by an earlier entry, so that a count of zero
    // below speaks for this call alone.
    accesses_ = 0;
    platform().clear_messages();
    EXPECT_EQ(c.call(handle_, b.type, b.base), 5);
    EXPECT_EQ(brd::last_error_code(), 5);
    EXPECT_STREQ(brd::last_error_text(), c.text);
    EXPECT_EQ(accesses_, 0);
    EXPECT_TRUE(platform().messages().empty());
  }
}

// Pointers an export can do without: the command goes to the board all the same.
TEST_P(NullPointers, OptionalOutputsAreSentWithout) {
  uint8_t before = 0;
  // The call with a real pointer sets the standard: whatever code this board kind gives, even an
  // error, the call with null must give the same. Success is not required.
  BRDERROR rc = brdKORMANDIOInputByte(handle_, 0, &before);
  EXPECT_EQ(brdKORMANDIOInputByte(handle_, 0, nullptr), rc);
  rc = brdMERLOCounterControl(handle_, &g_control, &before);
  EXPECT_EQ(brdMERLOCounterControl(handle_, &g_control, nullptr), rc);
}

// Each of the two tests runs once per row of kBoards, eight runs in all, with names ending in for
// instance /KORMAN. gtest needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(EachKind, NullPointers, ::testing::ValuesIn(kBoards),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
