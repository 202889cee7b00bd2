// board_types_test.cpp - the board type table: which types are routed or no-op, the
// command set of every router against a table written out here in full, and the
// macro names.
#include "boards/board_list.h"
#include "core/errors.h"
#include "frame/board_types.h"
#include "frame/routers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

using brd::RouterKind;

// Every router's accepted commands, written out with the derived rows resolved.
struct Row {
  // Key of the row. Lookups stop at the first match, so a type may appear only once.
  uint8_t type;
  // Ranges include both ends. The text is turned into a set, so the order of the items has no
  // meaning, as in the rows that begin with 0005, 0003.
  const char *commands; // "a, b-c, ..." in hexadecimal
};

// A type with a row here is expected to be routed. One without a row is either listed in
// kNoOpTypes or expected to be unknown, as types 0, 2 and 5 are. Adding a board type, or a command
// to an existing one, means editing this table too, because the tests compare for equality and
// fail on an extra code as well as on a missing one.
const Row kRows[] = {
    {1, "0002, 0003, 2001, 2002, 3000-3002, 3005, 300A, 7000, 7002-7004, 7010"},
    {3, "0002, 0003, 3001, 3002, 3005, 300A"},
    {4, "0002, 0003, 1000-1004, 1006, 1007, 2001, 2002, 3001, 3002, 3005, 300A, 5000-5002, 5004, "
        "7001-7004, 7010"},
    {6, "0002, 0003, 3000-3002, 3005, 300A, 7000, 7002-7004, 7010"},
    {7, "0002, 0003, 3001, 3002, 3005, 300A, 4000-4002, 4004-4007, 400A-400D, 7000-7004, 7010, "
        "701A"},
    {8, "0002, 0003, 1000-1003, 1006, 2001, 3000-3002, 3005, 300A, 5000-5002, 5004, 7001-7004, "
        "7010"},
    {9, "0002, 0003, 3002, 300A"},
    {10, "0002, 0003, 3000-3002, 3005, 300A, 5000-5002, 5004, 7000, 7002-7004, 7010"},
    {11, "0002, 0003, 2001, 2002, 3000-3002, 3005, 300A"},
    {12, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3000-3002, 3005, 300A-300C, 5000-5002, "
         "5004, 6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 701B"},
    {13, "0002, 0003, 3001, 3002, 3005, 300A, 7000, 7002, 700E-7010, 7016"},
    {14, "0002, 0003, 2001, 2002, 3000-3002, 3005, 300A"},
    {15, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3001, 3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 701B"},
    {16, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3001, 3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7002, 700C, 700D, 7010, 701B"},
    {17, "0002, 0003, 3001, 3002, 3005, 300A"},
    {18, "0002, 0003, 3000-3002, 3005, 300A, 700C, 700D"},
    {19, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "7000-7004, 7010, 7013-7015"},
    {20, "0002, 0003, 1000-1004, 1006, 2001-2004, 3000-3002, 3005, 300A, 5000-5002, 5004, 6000, "
         "6001, 6004, 6005, 600E-6012, 7000-7004, 700C, 700D, 7010, 7013-7015, 7017-701B"},
    {21, "0002, 0003, 3001, 3002, 3005, 300A, 8000-8002"},
    {22, "0002, 0003, 1000-1004, 1006, 2001-2003, 3000-3002, 3005, 300A, 3064-3067, 5000-5002, "
         "5004, 6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 701B, 8000-8002, "
         "800A, 800B"},
    {23, "0002, 0003, 3000-3002, 3005, 300A"},
    {24, "0002, 0003, 3000-3002, 3005, 300A"},
    {25, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "7000-7004, 7010, 7013-7015"},
    {26, "0005, 0003, 3000-3005, 3008-300A, 5000-5002, 5004, 7000-7004"},
    {27, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 2005-2008, 3000-3002, 3005, 300A-300C, "
         "5000-5002, 5004, 6000, 6001, 6004, 6005, 600E-6010, 6013-6019, 7000-7004, 700C, 700D, "
         "7010, 701B, 701D"},
    {28, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 7013-7015, 701B"},
    {29, "0002, 0003, 3001, 3002, 3005, 300A, 4000-4002, 4004-4007, 400A-400D, 7000-7004, 700C, "
         "700D, 7010, 701A, 701E"},
    {30, "0002, 0003, 3000-3002, 3005, 300A, 7000, 7002-7004, 7010"},
    {31, "0002, 0003, 3000-3002, 3005, 300A"},
    {32, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 2005-2008, 3000-3002, 3005, 300A, "
         "5000-5002, 5004, 6000, 6001, 6004, 6005, 600E-6010, 6013-6019, 7000-7004, 700C, 700D, "
         "7010, 7013-7015, 701B, 701D"},
    {33, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 7013-7015, 701B, 701D"},
    {34, "0002, 0003, 1000-1004, 1006, 1007, 2001-2008, 3000-3002, 3005, 300A-300C, 5000-5002, "
         "5004, 6000, 6001, 6004, 6005, 600E-6010, 6013-6019, 7000-7004, 700C, 700D, 7010, 701B, "
         "701D"},
    {35, "0002, 0003, 1000-1004, 1006, 1007, 2001-2004, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 7013-7015, 701B"},
    {36, "0002, 0003, 1000-1004, 1006, 1007, 2001-2003, 2005-2008, 3000-3002, 3005, 300A-300C, "
         "5000-5002, 5004, 6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 701B, "
         "701D"},
    {37, "0005, 0003, 1000-1004, 1006, 1008, 2001, 2002, 2004-200A, 3000-3002, 3005, 300A, 300E, "
         "300F, 5000-5002, 5004, 5005, 6000, 6001, 6004, 6005, 600E-6010, 6019, 7000-7004, 700C, "
         "700D, 7010, 7013-7015, 7017-701B, 7020-7024"},
    {39, "0002, 0003, 300A, 3064-3067, 7000, 7010, 7022, 7025, 7026, 8000, 8001"},
    {40, "0002, 0003, 3000-3002, 3005, 300A, 7013-7015"},
    {42, "0002, 0003, 1000-1004, 1006, 1007, 2001-2004, 3000-3002, 3005, 300A, 5000-5002, 5004, "
         "6000, 6001, 6004, 6005, 600E-6010, 7000-7004, 700C, 700D, 7010, 7013-7015, 701B, 701D, "
         "7028"},
    {43, "0002, 0003, 3001, 3002, 300E, 700C, 700D, 7013, 7018"},
    {126, "0002, 0003, 1000-1002, 1006, 1007, 2001, 2002, 3001, 3002, 3005, 300A"},
    {127, "0002, 0003, 7000, 7002, 7010"},
};

// These types are known to the type table but have no router function, and the tests expect them
// to accept no command at all. A type must not be both here and in kRows, since the row would win.
const uint8_t kNoOpTypes[] = {38, 41, 44, 45};

// Expands a row's text into single codes: "2001, 7002-7004" becomes 2001, 7002, 7003 and 7004.
// Items are split at commas, and the space after a comma does no harm because strtoul skips
// leading white space. Each item must be valid hexadecimal, as strtoul returns 0 for text it
// cannot read and that would add code 0000.
std::set<uint16_t> parse_commands(const char *text) {
  std::set<uint16_t> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    size_t dash = item.find('-');
    // Without a dash the position is npos, and substr(0, npos) takes the whole item, so single
    // codes and ranges share this line.
    unsigned long first = std::strtoul(item.substr(0, dash).c_str(), nullptr, 16);
    unsigned long last = dash == std::string::npos
                             ? first
                             : std::strtoul(item.substr(dash + 1).c_str(), nullptr, 16);
    // The counter is wider than the 16-bit codes, so a range ending at FFFF would still finish
    // instead of wrapping round to 0.
    for (unsigned long code = first; code <= last; ++code)
      out.insert(static_cast<uint16_t>(code));
  }
  return out;
}

// Returns null for a type without a row, which the tests read as "not routed". The parameter is an
// int so that loops up to 256 can pass their counter without a cast.
const Row *row_of(int type) {
  for (const Row &row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

bool is_noop(int type) {
  for (uint8_t t : kNoOpTypes)
    if (t == type) return true;
  return false;
}

// Asks three functions about the same type and requires them to agree: the type table, the
// router's view of the kind, and the router pointer, which must be non-null for routed types and
// null for no-op and unknown ones.
TEST(BoardTypes, KindOfEveryCode) {
  // An int counter is needed, because a uint8_t wraps from 255 to 0 and would never reach 256. The
  // casts in the body are exact for the same range.
  for (int type = 0; type < 256; ++type) {
    // The row is looked at first, then the no-op list, and whatever is left counts as unknown.
    RouterKind expected = row_of(type)    ? RouterKind::Routed
                          : is_noop(type) ? RouterKind::NoOp
                                          : RouterKind::None;
    EXPECT_EQ(brd::board_type_kind(static_cast<uint8_t>(type)), expected) << "type " << type;
    EXPECT_EQ(brd::router_kind(static_cast<uint8_t>(type)), expected) << "type " << type;
    EXPECT_EQ(brd::router_for(static_cast<uint8_t>(type)) != nullptr,
              expected == RouterKind::Routed)
        << "type " << type;
  }
}

// Tries each 16-bit code on each of the 256 types, about 16.8 million questions, so a code
// accepted by mistake is found wherever it lies. The sets are compared once per type, which keeps
// a failure to one message showing both sets.
TEST(BoardTypes, EveryRouterAcceptsExactlyItsRow) {
  for (int type = 0; type < 256; ++type) {
    const Row *row = row_of(type);
    // A type without a row gets an empty set, so no-op and unknown types are held to accepting
    // nothing.
    std::set<uint16_t> expected = row ? parse_commands(row->commands) : std::set<uint16_t>{};
    std::set<uint16_t> accepted;
    // 32 bits wide because a uint16_t could never exceed 0xFFFF and the loop would not end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code)
      if (brd::command_accepted(static_cast<uint8_t>(type), static_cast<uint16_t>(code)))
        accepted.insert(static_cast<uint16_t>(code));
    EXPECT_EQ(accepted, expected) << "type " << type;
  }
}

// The descriptors themselves: each routed one's command table is its row, and no type
// is described twice.
TEST(BoardTypes, EveryDescriptorsTableIsItsRow) {
  // Collects the types met so far. The second member of what insert returns is false for a repeat,
  // which is how a type described twice is caught.
  std::set<int> seen;
  for (const brd::BoardDescriptor *d : brd::board_descriptors()) {
    // The unary plus promotes the 8-bit type to int, so the message prints a number and not a
    // character.
    EXPECT_TRUE(seen.insert(d->type).second) << "type " << +d->type << " described twice";
    // Only routed descriptors have a row to compare with. The reverse case, a row whose type is
    // not routed, is caught by KindOfEveryCode.
    if (d->router != RouterKind::Routed) continue;
    const Row *row = row_of(d->type);
    // Has to be an ASSERT, since row is dereferenced below and a null pointer would crash the test
    // program.
    ASSERT_NE(row, nullptr) << "type " << +d->type;
    // Filled code by code with a check on each insert, because a set drops duplicates silently and
    // the final comparison would not notice a command listed twice.
    std::set<uint16_t> table;
    for (const brd::Command &c : d->commands)
      EXPECT_TRUE(table.insert(c.code).second) << "type " << +d->type << " code " << c.code;
    EXPECT_EQ(table, parse_commands(row->commands)) << "type " << +d->type;
  }
}

// Pairs a macro name with the type code it must give. Several names may share one code, as
// BRD_SELWIN, BRD_WISPOPTO and BRD_DIO82C55 do with 24. A name does not imply a router: codes 0, 2
// and 5 have names but no row above, while type 40 has a row but no name.
struct MacroCase {
  const char *name;
  uint8_t code;
};

// The whole macro table, some names in other cases.
const MacroCase kMacros[] = {
    {"BRD_KORVEL", 0},    {"BRD_VORIN", 1},     {"BRD_PALIX", 2},      {"BRD_NEDRA", 3},
    {"BRD_KORVA", 4},     {"BRD_TIBEL", 5},     {"BRD_ROTHA", 6},      {"BRD_MERLO", 7},
    {"BRD_HASKO", 8},     {"BRD_LUVEN", 9},     {"BRD_FENDA", 10},     {"BRD_VORINTA", 11},
    {"BRD_KORMAN", 12},   {"BRD_KORMANB", 12},  {"BRD_WISPDIO", 13},   {"BRD_VORINSE", 14},
    {"BRD_KORVAB", 15},   {"BRD_KORVELB", 16},  {"BRD_TORNEL", 17},    {"BRD_WISPA", 18},
    {"BRD_ZELD", 19},     {"BRD_JANTOR", 20},   {"BRD_HALBEN", 21},    {"BRD_KORSIL", 22},
    {"BRD_KORSILB", 22},  {"BRD_FENDADIO", 23}, {"BRD_SELWIN", 24},    {"BRD_WISPOPTO", 24},
    {"BRD_DIO82C55", 24}, {"BRD_MIRADA", 25},   {"BRD_OSTRAL", 26},    {"BRD_KORMANE", 27},
    {"BRD_KORMANEB", 27}, {"BRD_VANTIS", 28},   {"BRD_NAVILAB", 29},   {"BRD_NAVILA", 30},
    {"BRD_NAVIRO", 31},   {"BRD_RUFEL", 32},    {"BRD_MIRADAII", 33},  {"BRD_KORMANI", 34},
    {"BRD_KORMANIB", 34}, {"BRD_QUILLA", 35},   {"BRD_ARGOLA", 36},    {"BRD_TESSIN", 37},
    {"BRD_NAVIMAXE", 38}, {"BRD_NEDRAHEX", 39}, {"BRD_PELLAR", 41},    {"BRD_MIRADAIII", 42},
    {"BRD_NUVIK", 43},    {"BRD_VORINHEX", 44}, {"BRD_VORINHEXB", 45}, {"BRD_TEST", 126},
    {"brd_korman", 12},   {"Brd_KormanB", 12},  {"brd_dio82c55", 24},  {"bRd_MiRaDaIiI", 42},
};

// The last four entries repeat earlier names in other letter cases, so this loop also proves that
// the lookup ignores case.
TEST(BoardMacro, EveryNameGivesItsCode) {
  for (const MacroCase &c : kMacros) {
    uint8_t code = 0;
    EXPECT_EQ(brdGetBoardMacro(c.name, &code), 0) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

// Apart from letter case the match is exact: a space or tab at either end, a missing last letter,
// a dash for the underscore or a missing prefix makes the name unknown. The output is still
// written on failure, with 254, a value that none of the names in kMacros gives.
TEST(BoardMacro, UnknownNamesGive254AndError5) {
  const char *unknown[] = {"BRD_KORMAN ", " BRD_KORMAN", "BRD_KORMA",   "KORMAN", "",
                           "BRD-KORMAN",  "BRD_TYPE40",  "BRD_KORMAN\t"};
  for (const char *name : unknown) {
    // Starts at a value other than 254, so the check below proves that the failing call stored its
    // result.
    uint8_t code = 7;
    EXPECT_EQ(brdGetBoardMacro(name, &code), 5) << '"' << name << '"';
    EXPECT_EQ(code, 254) << '"' << name << '"';
    EXPECT_EQ(brd::last_error_code(), 5);
    EXPECT_STREQ(brd::last_error_text(), "INVALID BOARD MACRO");
  }
}

// Either pointer being null is refused with 5, the same code as an unknown name, so only the error
// text tells the two apart.
TEST(BoardMacro, NullArgumentsAreRefused) {
  uint8_t code = 0;
  EXPECT_EQ(brdGetBoardMacro(nullptr, &code), 5);
  EXPECT_EQ(brdGetBoardMacro("BRD_KORMAN", nullptr), 5);
  EXPECT_STREQ(brd::last_error_text(), "ARGUMENT CANNOT BE NULL!");
}

} // namespace
