// quilla_chipset.h - the digital ports that the QUILLA single-board computers (types 35
// and 40) have in their chipset, at fixed I/O addresses.
#pragma once

#include <cstdint>

namespace brd::quilla {

inline constexpr uint16_t kChipsetPort0 = 0x78; // port 0; 0x79 the second port
inline constexpr uint16_t kChipsetPort1 = 0x79;

/// Sets the direction of chipset port `id` (1 or 2): output or input.
void chipset_direction(uint8_t id, bool output);

} // namespace brd::quilla
