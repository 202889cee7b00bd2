// families.cpp - the family table. A new family is one row; a new member one code.
#include "families.h"

#include <algorithm>
#include <array>

namespace brdctl {
namespace {

// KORMAN, KORMANE, KORMANI, RUFEL, ARGOLA
constexpr std::array<uint8_t, 5> kFifoTypes{12, 27, 34, 32, 36};
// These arrays have static storage, so the spans in the table rows stay valid for the whole run.
constexpr std::array<uint8_t, 12> kFifoAdModes{0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15};

constexpr std::array<uint8_t, 1> kSbcTypes{42};              // MIRADAIII
constexpr std::array<uint8_t, 2> kSbcSmallFifoTypes{25, 19}; // MIRADA, ZELD: 48 samples
// Types 33 and 28 have a row of their own because their A/D list leaves out mode 4; their depth of
// 512 matches type 42.
constexpr std::array<uint8_t, 2> kSbcNoMode4Types{33, 28};   // MIRADAII, VANTIS
constexpr std::array<uint8_t, 8> kSbcAdModes{0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::array<uint8_t, 7> kSbcNoMode4AdModes{0, 1, 2, 3, 5, 6, 7};

constexpr std::array<uint8_t, 1> kQuillaTypes{35};
constexpr std::array<uint8_t, 5> kQuillaDaModes{0, 1, 4, 5, 6};

constexpr std::array<uint8_t, 2> kAm9513Types{7, 29}; // MERLO, NAVILAB

// An empty list has two uses: as da_cal_modes it means one D/A run without a mode, and as types it
// makes a row that no code can match.
constexpr std::array<uint8_t, 0> kNone{};
constexpr std::array<uint8_t, 1> kAllModes{0};

// The first row listing a code wins, so a code belongs in one row only. Rows share a name where
// boards differ just in depth or modes. A row that omits the last field gets CounterChip::Pacer.
const Family kFamilies[] = {
    {"FIFO family", kFifoTypes, 1, 256, 0, kFifoAdModes, kNone, 10.0},
    {"single-board computer", kSbcTypes, 0, 512, 0, kSbcAdModes, kNone, 10.0},
    {"single-board computer", kSbcSmallFifoTypes, 0, 48, 0, kSbcAdModes, kNone, 10.0},
    {"single-board computer", kSbcNoMode4Types, 0, 512, 0, kSbcNoMode4AdModes, kNone, 10.0},
    {"single-board computer", kQuillaTypes, 0, 512, 0, kSbcAdModes, kQuillaDaModes, 10.0},
    {"AM9513 counters", kAm9513Types, 0, 0, 0, kAllModes, kNone, 10.0, CounterChip::Am9513},
};

// Kept outside the table and returned when the search fails: range 0, no FIFO depth, the single
// mode 0 and the pacer calls.
const Family kGeneric{"", kNone, 0, 0, 0, kAllModes, kNone, 10.0};

} // namespace

// Searches the rows in order, so 33 yields the row without mode 4, while 41 is in no list and
// yields kGeneric. The reference is to a static object: callers may keep it and need no null test.
const Family &family_of(uint8_t type) {
  for (const Family &f : kFamilies)
    if (std::find(f.types.begin(), f.types.end(), type) != f.types.end()) return f;
  return kGeneric;
}

} // namespace brdctl
