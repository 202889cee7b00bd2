// korvelb.h - the KORVELB's A/D range tables, one of which its initialisation leaves in
// the board record by FPGA revision.
#pragma once

#include <cstdint>

namespace brd::korvelb {

struct AdRangeTable {
  uint16_t codes; // bit n: A/D configuration code n is accepted
};

/// FPGA revision 39 and later.
extern const AdRangeTable kNewerRanges;
extern const AdRangeTable kOlderRanges;
inline constexpr uint16_t kNewerRangesRevision = 39;

/// A KORVELB's own state.
struct State {
  uint8_t newer_ranges = 0; // 1 when the newer range table is in use
};

} // namespace brd::korvelb
