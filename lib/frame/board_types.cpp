// board_types.cpp - the board type table: macro names, router kind and the accepted
// command set of every type, all fixed at compile time; and brdGetBoardMacro.
#include "board_types.h"

#include "brdlib.h"
#include "core/errors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace brd {

// Never defined: reaching it while a set is built at compile time stops the build.
void command_code_outside_the_set_layout();

namespace {

/// One command code, or an inclusive run of them.
struct Range {
  uint16_t first, last;
  constexpr Range(uint16_t code) : first(code), last(code) {}
  constexpr Range(uint16_t from, uint16_t to) : first(from), last(to) {}
};

/// A set of command codes as a bit map. Every code of the library has its low 12 bits
/// below 128, so each high nibble gets a row of 128 bits.
class CommandSet {
public:
  constexpr CommandSet() = default;
  consteval CommandSet(std::initializer_list<Range> ranges) {
    for (Range r : ranges)
      for (uint32_t code = r.first; code <= r.last; ++code)
        add(static_cast<uint16_t>(code));
  }

  constexpr bool has(uint16_t code) const {
    uint32_t low = code & 0x0FFFu;
    if (low >= kRow) return false;
    uint32_t bit = (code >> 12) * kRow + low;
    return (words_[bit / 64] >> (bit % 64)) & 1u;
  }

  consteval CommandSet operator+(const CommandSet &other) const {
    CommandSet out = *this;
    for (std::size_t i = 0; i < words_.size(); ++i)
      out.words_[i] |= other.words_[i];
    return out;
  }
  consteval CommandSet operator-(const CommandSet &other) const {
    CommandSet out = *this;
    for (std::size_t i = 0; i < words_.size(); ++i)
      out.words_[i] &= ~other.words_[i];
    return out;
  }

private:
  static constexpr uint32_t kRow = 128;

  consteval void add(uint16_t code) {
    uint32_t low = code & 0x0FFFu;
    if (low >= kRow) command_code_outside_the_set_layout();
    uint32_t bit = (code >> 12) * kRow + low;
    words_[bit / 64] |= uint64_t{1} << (bit % 64);
  }

  std::array<uint64_t, 16 * kRow / 64> words_{};
};

// Accepted commands per router. Rows that are "as another type, plus or minus" are
// built from that type's set.
constexpr CommandSet kInitFree{{0x0002, 0x0003}};
constexpr CommandSet kPciInitFree{0x0005, 0x0003};

constexpr CommandSet k1 = kInitFree + CommandSet{0x2001, 0x2002, {0x3000, 0x3002}, 0x3005,
                                                 0x300A, 0x7000, {0x7002, 0x7004}, 0x7010};
constexpr CommandSet k3 = kInitFree + CommandSet{0x3001, 0x3002, 0x3005, 0x300A};
constexpr CommandSet k4 =
    kInitFree + CommandSet{{0x1000, 0x1004}, 0x1006,           0x1007, 0x2001, 0x2002,
                           0x3001,           0x3002,           0x3005, 0x300A, {0x5000, 0x5002},
                           0x5004,           {0x7001, 0x7004}, 0x7010};
constexpr CommandSet k6 =
    kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A, 0x7000, {0x7002, 0x7004}, 0x7010};
constexpr CommandSet k7 =
    kInitFree +
    CommandSet{0x3001,           0x3002,           0x3005,           0x300A, {0x4000, 0x4002},
               {0x4004, 0x4007}, {0x400A, 0x400D}, {0x7000, 0x7004}, 0x7010, 0x701A};
constexpr CommandSet k8 =
    kInitFree + CommandSet{{0x1000, 0x1003}, 0x1006,           0x2001, {0x3000, 0x3002}, 0x3005,
                           0x300A,           {0x5000, 0x5002}, 0x5004, {0x7001, 0x7004}, 0x7010};
constexpr CommandSet k9 = kInitFree + CommandSet{0x3002, 0x300A};
constexpr CommandSet k10 =
    kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A,           {0x5000, 0x5002},
                           0x5004,           0x7000, {0x7002, 0x7004}, 0x7010};
constexpr CommandSet k11 = kInitFree + CommandSet{0x2001, 0x2002, {0x3000, 0x3002}, 0x3005, 0x300A};
constexpr CommandSet k12 = kInitFree + CommandSet{{0x1000, 0x1004},
                                                  0x1006,
                                                  0x1007,
                                                  {0x2001, 0x2003},
                                                  {0x3000, 0x3002},
                                                  0x3005,
                                                  {0x300A, 0x300C},
                                                  {0x5000, 0x5002},
                                                  0x5004,
                                                  0x6000,
                                                  0x6001,
                                                  0x6004,
                                                  0x6005,
                                                  {0x600E, 0x6010},
                                                  {0x7000, 0x7004},
                                                  0x700C,
                                                  0x700D,
                                                  0x7010,
                                                  0x701B};
constexpr CommandSet k13 = kInitFree + CommandSet{0x3001, 0x3002, 0x3005,           0x300A,
                                                  0x7000, 0x7002, {0x700E, 0x7010}, 0x7016};
constexpr CommandSet k14 = kInitFree + CommandSet{0x2001, 0x2002, {0x3000, 0x3002}, 0x3005, 0x300A};
constexpr CommandSet k15 = k12 - CommandSet{0x3000, 0x300B, 0x300C};
constexpr CommandSet k16 = k15 - CommandSet{0x7003, 0x7004};
constexpr CommandSet k17 = kInitFree + CommandSet{0x3001, 0x3002, 0x3005, 0x300A};
constexpr CommandSet k18 = kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A, 0x700C, 0x700D};
constexpr CommandSet k19 =
    kInitFree + CommandSet{{0x1000, 0x1004}, 0x1006,           0x1007, {0x2001, 0x2003},
                           {0x3000, 0x3002}, 0x3005,           0x300A, {0x5000, 0x5002},
                           0x5004,           {0x7000, 0x7004}, 0x7010, {0x7013, 0x7015}};
constexpr CommandSet k20 =
    kInitFree + CommandSet{{0x1000, 0x1004}, 0x1006,           {0x2001, 0x2004}, {0x3000, 0x3002},
                           0x3005,           0x300A,           {0x5000, 0x5002}, 0x5004,
                           0x6000,           0x6001,           0x6004,           0x6005,
                           {0x600E, 0x6012}, {0x7000, 0x7004}, 0x700C,           0x700D,
                           0x7010,           {0x7013, 0x7015}, {0x7017, 0x701B}};
constexpr CommandSet k21 = kInitFree + CommandSet{0x3001, 0x3002, 0x3005, 0x300A, {0x8000, 0x8002}};
constexpr CommandSet k22 = kInitFree + CommandSet{{0x1000, 0x1004}, 0x1006,
                                                  {0x2001, 0x2003}, {0x3000, 0x3002},
                                                  0x3005,           0x300A,
                                                  {0x3064, 0x3067}, {0x5000, 0x5002},
                                                  0x5004,           0x6000,
                                                  0x6001,           0x6004,
                                                  0x6005,           {0x600E, 0x6010},
                                                  {0x7000, 0x7004}, 0x700C,
                                                  0x700D,           0x7010,
                                                  0x701B,           {0x8000, 0x8002},
                                                  0x800A,           0x800B};
constexpr CommandSet k23 = kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A};
constexpr CommandSet k24 = kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A};
constexpr CommandSet k25 =
    kInitFree + CommandSet{{0x1000, 0x1004}, 0x1006,           0x1007, {0x2001, 0x2003},
                           {0x3000, 0x3002}, 0x3005,           0x300A, {0x5000, 0x5002},
                           0x5004,           {0x7000, 0x7004}, 0x7010, {0x7013, 0x7015}};
constexpr CommandSet k26 =
    kPciInitFree +
    CommandSet{{0x3000, 0x3005}, {0x3008, 0x300A}, {0x5000, 0x5002}, 0x5004, {0x7000, 0x7004}};
constexpr CommandSet k27 = k12 + CommandSet{{0x2005, 0x2008}, {0x6013, 0x6019}, 0x701D};
constexpr CommandSet k28 = k12 + CommandSet{{0x7013, 0x7015}} - CommandSet{0x300B, 0x300C};
constexpr CommandSet k29 = kInitFree + CommandSet{0x3001,
                                                  0x3002,
                                                  0x3005,
                                                  0x300A,
                                                  {0x4000, 0x4002},
                                                  {0x4004, 0x4007},
                                                  {0x400A, 0x400D},
                                                  {0x7000, 0x7004},
                                                  0x700C,
                                                  0x700D,
                                                  0x7010,
                                                  0x701A,
                                                  0x701E};
constexpr CommandSet k30 =
    kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A, 0x7000, {0x7002, 0x7004}, 0x7010};
constexpr CommandSet k31 = kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A};
constexpr CommandSet k32 = k27 + CommandSet{{0x7013, 0x7015}} - CommandSet{0x300B, 0x300C};
constexpr CommandSet k33 = k28 + CommandSet{0x701D};
constexpr CommandSet k34 = k27 + CommandSet{0x2004};
constexpr CommandSet k35 = k28 + CommandSet{0x2004};
constexpr CommandSet k36 = k27 - CommandSet{{0x6013, 0x6019}};
constexpr CommandSet k37 =
    kPciInitFree +
    CommandSet{{0x1000, 0x1004}, 0x1006,           0x1008, 0x2001,           0x2002,
               {0x2004, 0x200A}, {0x3000, 0x3002}, 0x3005, 0x300A,           0x300E,
               0x300F,           {0x5000, 0x5002}, 0x5004, 0x5005,           0x6000,
               0x6001,           0x6004,           0x6005, {0x600E, 0x6010}, 0x6019,
               {0x7000, 0x7004}, 0x700C,           0x700D, 0x7010,           {0x7013, 0x7015},
               {0x7017, 0x701B}, {0x7020, 0x7024}};
constexpr CommandSet k39 = kInitFree + CommandSet{0x300A, {0x3064, 0x3067}, 0x7000, 0x7010, 0x7022,
                                                  0x7025, 0x7026,           0x8000, 0x8001};
constexpr CommandSet k40 =
    kInitFree + CommandSet{{0x3000, 0x3002}, 0x3005, 0x300A, {0x7013, 0x7015}};
constexpr CommandSet k42 = k33 + CommandSet{0x2004, 0x7028};
constexpr CommandSet k43 =
    CommandSet{0x0002} + CommandSet{0x3001, 0x3002, 0x300E, 0x700C, 0x700D, 0x7013, 0x7018};
constexpr CommandSet k126 = kInitFree + CommandSet{{0x1000, 0x1002}, 0x1006, 0x1007, 0x2001, 0x2002,
                                                   0x3001,           0x3002, 0x3005, 0x300A};
constexpr CommandSet k127 = kInitFree + CommandSet{0x7000, 0x7002, 0x7010};

struct TypeEntry {
  uint8_t code;
  RouterKind kind;
  const CommandSet *commands; // null unless routed
};

constexpr RouterKind R = RouterKind::Routed;
constexpr RouterKind N = RouterKind::NoOp;

// Types 0, 2 and 5 are named but have no router; they need no entry.
constexpr TypeEntry kTypes[] = {
    {1, R, &k1},      {3, R, &k3},      {4, R, &k4},      {6, R, &k6},      {7, R, &k7},
    {8, R, &k8},      {9, R, &k9},      {10, R, &k10},    {11, R, &k11},    {12, R, &k12},
    {13, R, &k13},    {14, R, &k14},    {15, R, &k15},    {16, R, &k16},    {17, R, &k17},
    {18, R, &k18},    {19, R, &k19},    {20, R, &k20},    {21, R, &k21},    {22, R, &k22},
    {23, R, &k23},    {24, R, &k24},    {25, R, &k25},    {26, R, &k26},    {27, R, &k27},
    {28, R, &k28},    {29, R, &k29},    {30, R, &k30},    {31, R, &k31},    {32, R, &k32},
    {33, R, &k33},    {34, R, &k34},    {35, R, &k35},    {36, R, &k36},    {37, R, &k37},
    {38, N, nullptr}, {39, R, &k39},    {40, R, &k40},    {41, N, nullptr}, {42, R, &k42},
    {43, R, &k43},    {44, N, nullptr}, {45, N, nullptr}, {126, R, &k126},  {127, R, &k127},
};

struct ByCode {
  std::array<RouterKind, 256> kind{};
  std::array<const CommandSet *, 256> commands{};
};

constexpr ByCode by_code() {
  ByCode table{};
  for (const TypeEntry &entry : kTypes) {
    table.kind[entry.code] = entry.kind;
    table.commands[entry.code] = entry.commands;
  }
  return table;
}

constexpr ByCode kByCode = by_code();
static_assert(kByCode.kind[0] == RouterKind::None && kByCode.kind[127] == RouterKind::Routed);

struct Macro {
  const char *name;
  uint8_t code;
};

constexpr Macro kMacros[] = {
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
};

// Only a to z are folded; every other byte must be equal as it is.
constexpr char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool same_macro(const char *given, const char *macro) {
  for (; *given && *macro; ++given, ++macro)
    if (upper_ascii(*given) != *macro) return false;
  return *given == '\0' && *macro == '\0';
}

} // namespace

RouterKind board_type_kind(uint8_t type) {
  return kByCode.kind[type];
}

bool command_accepted(uint8_t type, uint16_t code) {
  const CommandSet *set = kByCode.commands[type];
  return set && set->has(code);
}

uint8_t board_macro_code(const char *name) {
  uint8_t code = kUnknownBoardMacro;
  for (const Macro &macro : kMacros)
    if (same_macro(name, macro.name)) code = macro.code;
  return code;
}

} // namespace brd

extern "C" BRDERROR brdGetBoardMacro(const char *name, uint8_t *code) {
  if (!name || !code) return brd::set_error(5, "ARGUMENT CANNOT BE NULL!");
  *code = brd::board_macro_code(name);
  if (*code == brd::kUnknownBoardMacro) return brd::set_error(5, "INVALID BOARD MACRO");
  return 0;
}
