// command_records_test.cpp - the table of command records: an entry for every
// command the exports send, typed sends that refuse a wrong record, and the boards'
// typed adapter.
#include "core/command_records.h"
#include "core/typed_op.h"
#include "frame/api_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

using brd::CallerRecord;
using brd::Carries;
using brd::NoRecord;
using brd::record_of;
using brd::RecordTable;

// Checks at compile time and at run time that the command table, the typed sends and the board
// adapter agree on which record type belongs to which command code. The two table tests compare
// the list of sent codes with the table in both directions, so a code missing on one side fails
// one of them. The static assertions probe the sends and the adapter through concepts, which turn
// a call that must not compile into a false value. The last tests run adapted board functions and
// use a global to see which board reached them.
struct SentCode {
  uint16_t code;
  const char *name;
};
// The # operator takes the argument as it is written, so a failure shows the command's name even
// where that name is itself a macro. The braces refuse a constant that does not fit 16 bits.
#define SENT(name) SentCode{name, #name}

// Every command code of brdlib.h; each is sent by at least one export. Two pairs of
// names share a code (DIOGETCONFIG/DIOGETPORTCONFIG, DAMONITORSELECT/PICPROGGET).
constexpr SentCode kSent[] = {
    SENT(BRDCMD_INIT),
    SENT(BRDCMD_FREE),
    SENT(BRDCMD_INITBOARD),
    SENT(BRDCMD_FREEBOARD),
    SENT(BRDCMD_PCIINITBOARD),
    SENT(BRDCMD_ADSETSETTINGS),
    SENT(BRDCMD_ADSAMPLE),
    SENT(BRDCMD_ADSCAN),
    SENT(BRDCMD_ADSAMPLEINT),
    SENT(BRDCMD_ADSCANINT),
    SENT(BRDCMD_ADSETCHANNEL),
    SENT(BRDCMD_ADSETSCAN),
    SENT(BRDCMD_ADSETGAINTABLE),
    SENT(BRDCMD_DACONVERT),
    SENT(BRDCMD_DACONVERTSCAN),
    SENT(BRDCMD_DACONVERTSCANINT),
    SENT(BRDCMD_DASETSETTINGS),
    SENT(BRDCMD_WGCOMMAND),
    SENT(BRDCMD_WGCONFIGSET),
    SENT(BRDCMD_WGCONFIGGET),
    SENT(BRDCMD_WGBUFFERSET),
    SENT(BRDCMD_DAFUNCTION),
    SENT(BRDCMD_DAUPDATE),
    SENT(BRDCMD_DIOSETCONFIG),
    SENT(BRDCMD_DIOINPUTBYTE),
    SENT(BRDCMD_DIOOUTPUTBYTE),
    SENT(BRDCMD_DIOINPUTWORD),
    SENT(BRDCMD_DIOOUTPUTWORD),
    SENT(BRDCMD_DIOINPUTBIT),
    SENT(BRDCMD_DIOINPUTINT),
    SENT(BRDCMD_DIOOUTPUTINT),
    SENT(BRDCMD_DIOOUTPUTBIT),
    SENT(BRDCMD_KORMANDIOOUTPUTBYTE),
    SENT(BRDCMD_KORMANDIOINPUTBYTE),
    SENT(BRDCMD_DIOSETPORTCONFIG),
    SENT(BRDCMD_DIOGETCONFIG),
    SENT(BRDCMD_DIOGETPORTCONFIG),
    SENT(BRDCMD_SETRELAY),
    SENT(BRDCMD_GETRELAY),
    SENT(BRDCMD_SETRELAYMULTI),
    SENT(BRDCMD_GETRELAYMULTI),
    SENT(BRDCMD_MERLOSETMMR),
    SENT(BRDCMD_MERLOSETCMR),
    SENT(BRDCMD_MERLOCOUNTERCONTROL),
    SENT(BRDCMD_MERLOSETLOADREGISTER),
    SENT(BRDCMD_MERLOSETHOLDREGISTER),
    SENT(BRDCMD_MERLOREADHOLDREGISTER),
    SENT(BRDCMD_MERLOSPECIALCOUNTERFUNCTION),
    SENT(BRDCMD_MERLOMEASUREFREQUENCY),
    SENT(BRDCMD_MERLOMEASUREPERIOD),
    SENT(BRDCMD_MERLORESET),
    SENT(BRDCMD_MERLOPULSEWIDTHMODULATION),
    SENT(BRDCMD_COUNTERSETRATE),
    SENT(BRDCMD_COUNTERDIRECTSET),
    SENT(BRDCMD_COUNTERREAD),
    SENT(BRDCMD_COUNTERSETRATESINGLE),
    SENT(BRDCMD_COUNTERFUNCTION),
    SENT(BRDCMD_ADAUTOCAL),
    SENT(BRDCMD_ADCALVERIFY),
    SENT(BRDCMD_DAAUTOCAL),
    SENT(BRDCMD_DACALVERIFY),
    SENT(BRDCMD_SETCALMUX),
    SENT(BRDCMD_GETREFERENCEVOLTAGES),
    SENT(BRDCMD_SETREFERENCEVOLTAGES),
    SENT(BRDCMD_DAGETOFFSETS),
    SENT(BRDCMD_DASETOFFSETS),
    SENT(BRDCMD_AACCOMMAND),
    SENT(BRDCMD_AACGETSTATUS),
    SENT(BRDCMD_PICOUTP),
    SENT(BRDCMD_PICINP),
    SENT(BRDCMD_PICPROGENABLE),
    SENT(BRDCMD_PICPROGSET),
    SENT(BRDCMD_DAMONITORSELECT),
    SENT(BRDCMD_PICPROGGET),
    SENT(BRDCMD_USERINT),
    SENT(BRDCMD_GETSTATUS),
    SENT(BRDCMD_CANCELOPTYPE),
    SENT(BRDCMD_PAUSEOP),
    SENT(BRDCMD_RESUMEOP),
    SENT(BRDCMD_GETEEPROM),
    SENT(BRDCMD_SETEEPROM),
    SENT(BRDCMD_WISPDIOSETSTATE),
    SENT(BRDCMD_WISPDIOGETSTATE),
    SENT(BRDCMD_SETUSERINTERRUPTFUNCTION),
    SENT(BRDCMD_WATCHDOGENABLE),
    SENT(BRDCMD_WATCHDOGDISABLE),
    SENT(BRDCMD_WATCHDOGTRIGGER),
    SENT(BRDCMD_WISPDIORESETINT),
    SENT(BRDCMD_PWMLOAD),
    SENT(BRDCMD_PWMCONFIG),
    SENT(BRDCMD_PWMCLEAR),
    SENT(BRDCMD_PWMFUNCTION),
    SENT(BRDCMD_SETTRIMDAC),
    SENT(BRDCMD_ENHANCEDFEATURESENABLE),
    SENT(BRDCMD_INTERRUPTCONTROL),
    SENT(BRDCMD_CAPABILITIESREAD),
    SENT(BRDCMD_FPCOMMAND),
    SENT(BRDCMD_BOARDRESET),
    SENT(BRDCMD_GETBOARDCONFIG),
    SENT(BRDCMD_RESTORECALIBRATION),
    SENT(BRDCMD_COMMAND),
    SENT(BRDCMD_INTERRUPTCONFIG),
    SENT(BRDCMD_DIOCTRMODE),
    SENT(BRDCMD_SETPAGE),
    SENT(BRDCMD_PWMCOMMAND),
    SENT(BRDCMD_OPTOINPUTBYTE),
    SENT(BRDCMD_OPTOINPUTBIT),
    SENT(BRDCMD_OPTOGETPOLARITY),
    SENT(BRDCMD_OPTOGETSTATE),
    SENT(BRDCMD_OPTOSETSTATE),
};
// Names in kSent beyond the first for a code already listed. A new alias added to kSent has to
// raise this by one, or the size comparison in EveryEntryIsACodeThatIsSent fails.
constexpr int kSharedCodes = 2;

bool is_sent(uint16_t code) {
  for (const SentCode &s : kSent)
    if (s.code == code) return true;
  return false;
}

std::string hex(uint16_t code) {
  // The text takes 7 bytes at most: the 0x, four digits and the terminator. Code 0x1A gives
  // 0x001A.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

TEST(CommandRecords, EverySentCodeHasAnEntry) {
  for (const SentCode &s : kSent)
    EXPECT_TRUE(brd::has_record_entry(s.code)) << s.name << " " << hex(s.code);
}

TEST(CommandRecords, EveryEntryIsACodeThatIsSent) {
  for (uint16_t code : brd::CommandRecords::codes)
    EXPECT_TRUE(is_sent(code)) << hex(code);
  // With both directions covered, equal sizes also rule out a code entered twice. A shared code
  // adds two names to kSent but one entry to the table, hence the subtraction.
  EXPECT_EQ(brd::CommandRecords::size, std::size(kSent) - kSharedCodes);
}

// The records the documented argument lists give, for one command of each kind.
static_assert(std::is_same_v<record_of<BRDCMD_ADSAMPLE>, int16_t>);         // caller's int16
static_assert(std::is_same_v<record_of<BRDCMD_ADSETCHANNEL>, BRDADSCAN>);   // built here
static_assert(std::is_same_v<record_of<BRDCMD_COUNTERSETRATE>, float>);     // by value
static_assert(std::is_same_v<record_of<BRDCMD_CANCELOPTYPE>, uint32_t>);    // by value
static_assert(std::is_same_v<record_of<BRDCMD_DAUPDATE>, NoRecord>);
static_assert(std::is_same_v<record_of<BRDCMD_MERLOSETMMR>, CallerRecord>); // board-specific
static_assert(std::is_same_v<record_of<BRDCMD_MERLOCOUNTERCONTROL>, brd::Am9513ControlRecord>);
// Both names of each shared code find the one entry.
static_assert(std::is_same_v<record_of<BRDCMD_DIOGETCONFIG>, BRDDIOPARAMS>);
static_assert(std::is_same_v<record_of<BRDCMD_DAMONITORSELECT>, uint32_t>);
static_assert(std::is_same_v<record_of<BRDCMD_PICPROGGET>, uint32_t>);

// The table's own checks refuse a code listed twice and a code with two types.
using Twice = RecordTable<Carries<0x1001, int16_t>, Carries<0x1002, BRDADSCAN>,
                          Carries<0x1001, int16_t>>;
// A repeat with the same type passes this check, as 0x1001 maps to int16_t both times. The next
// assertion shows that the duplicate check catches it.
static_assert(brd::one_record_type_per_code<Twice>);
static_assert(!brd::codes_listed_once<Twice>);
using TwoTypes = RecordTable<Carries<BRDCMD_DAMONITORSELECT, uint32_t>,
                             Carries<BRDCMD_PICPROGGET, CallerRecord>>;
static_assert(!brd::one_record_type_per_code<TwoTypes>);

// The typed sends accept only the command's record type.
template <uint16_t Code, typename T>
concept sends = requires(uint32_t handle, T *record) { brd::api::send<Code>(handle, record); };
template <uint16_t Code, typename T>
concept sends_value =
    requires(uint32_t handle, T value) { brd::api::send_value<Code>(handle, value); };
template <uint16_t Code>
concept sends_nothing = requires(uint32_t handle) { brd::api::send<Code>(handle); };

// The refusals below need the sends to reject a wrong type in their constraints or signature. An
// error raised inside the function body would break the build instead of making the concept false.
static_assert(sends<BRDCMD_ADSAMPLE, int16_t>);
static_assert(!sends<BRDCMD_ADSAMPLE, float>);
static_assert(!sends<BRDCMD_ADSAMPLE, uint16_t>);
static_assert(!sends<BRDCMD_ADSAMPLE, const int16_t>);
static_assert(!sends<BRDCMD_ADSAMPLE, void>); // no untyped record
static_assert(sends<BRDCMD_MERLOSETMMR, void>);
static_assert(!sends<BRDCMD_MERLOSETMMR, BRDCR>); // a caller's record stays void*
static_assert(!sends<BRDCMD_PICPROGGET, void>);
static_assert(sends_value<BRDCMD_COUNTERSETRATE, float>);
// A double would convert to float implicitly in a plain call, so the value's type has to be
// matched before any conversion.
static_assert(!sends_value<BRDCMD_COUNTERSETRATE, double>); // no conversion on the way
static_assert(!sends_value<BRDCMD_WGCOMMAND, uint8_t>);
static_assert(sends_nothing<BRDCMD_DAUPDATE>);
static_assert(!sends_nothing<BRDCMD_ADSAMPLE>);
static_assert(!sends<BRDCMD_DAUPDATE, void>);

// The boards' adapter.
using Operation = BRDERROR (*)(BoardInfo *, void *);

// Last board handed to store_sample or board_only. Tests set it to nullptr before the call, since
// a value left by an earlier test could equal the address of the new local board.
BoardInfo *g_seen_board;
BRDERROR store_sample(BoardInfo *board, int16_t *sample) {
  g_seen_board = board;
  *sample = -1234;
  return 0;
}
BRDERROR read_mask(BoardInfo *, const uint32_t *mask) {
  return static_cast<BRDERROR>(*mask);
}
// Has no record parameter, the shape for a NoRecord command. The result 9 cannot be mistaken for a
// plain success, so it shows that the return value is passed through.
BRDERROR board_only(BoardInfo *board) {
  g_seen_board = board;
  return 9;
}
BRDERROR opaque(BoardInfo *, void *record) {
  static_cast<uint8_t *>(record)[0] = 0x5A;
  return 0;
}
BRDERROR takes_float(BoardInfo *, float *) {
  return 0;
}

static_assert(brd::operation_for<BRDCMD_ADSAMPLE, store_sample>);
static_assert(!brd::operation_for<BRDCMD_ADSAMPLE, takes_float>);
// Shape and record must agree both ways: a function without a record is refused for a command that
// has one, and the next line refuses the opposite.
static_assert(!brd::operation_for<BRDCMD_ADSAMPLE, board_only>);
static_assert(!brd::operation_for<BRDCMD_DAUPDATE, store_sample>);
static_assert(!brd::operation_for<BRDCMD_MERLOSETMMR, store_sample>);
static_assert(!brd::operation_for<BRDCMD_ADSAMPLE, opaque>); // a typed record is not void*

// Asks whether the adapter exists for the pair and has the plain Operation signature. That
// signature no longer shows the board function's record type, so a mismatch has to be caught here,
// at compile time.
template <uint16_t Code, auto Fn>
concept adapts = requires { Operation{brd::typed_op<Code, Fn>}; };
static_assert(adapts<BRDCMD_COUNTERSETRATE, takes_float>);
static_assert(!adapts<BRDCMD_ADSAMPLE, takes_float>);

TEST(TypedOp, HandsTheBoardAndTheRecordAsTheCommandsType) {
  BoardInfo board{};
  int16_t sample = 0;
  // op takes any object pointer as its record, so the compiler no longer checks &sample against
  // int16_t.
  Operation op = brd::typed_op<BRDCMD_ADSAMPLE, store_sample>;
  g_seen_board = nullptr;
  EXPECT_EQ(op(&board, &sample), 0);
  EXPECT_EQ(g_seen_board, &board);
  EXPECT_EQ(sample, -1234);

  uint32_t mask = 7;
  // The extra parentheses keep the macro from splitting its arguments at the comma in the template
  // argument list.
  EXPECT_EQ((brd::typed_op<BRDCMD_CANCELOPTYPE, read_mask>(&board, &mask)), 7);
}

TEST(TypedOp, CommandsWithoutARecordOrWithTheCallersOne) {
  BoardInfo board{};
  g_seen_board = nullptr;
  // board_only has no parameter for a record, so the adapter drops the null pointer.
  EXPECT_EQ((brd::typed_op<BRDCMD_MERLORESET, board_only>(&board, nullptr)), 9);
  EXPECT_EQ(g_seen_board, &board);

  uint8_t record[4] = {};
  EXPECT_EQ((brd::typed_op<BRDCMD_MERLOSETMMR, opaque>(&board, record)), 0);
  EXPECT_EQ(record[0], 0x5A);
}

} // namespace
