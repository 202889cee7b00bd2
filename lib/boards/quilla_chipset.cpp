// quilla_chipset.cpp - the direction of the QUILLA chipset's two digital ports: a
// direction byte per port and a select register whose bit per port is set for input.
#include "quilla_chipset.h"

#include "hw/ports.h"

namespace brd::quilla {
namespace {

constexpr uint16_t kDirection[2] = {0x98, 0x99}; // 0: output, 0xFF: input
constexpr uint16_t kUnlock = 0x9A;               // 0xFF before the select register is changed
constexpr uint16_t kSelect = 0x7A;               // bit 0 port 1, bit 1 port 2: set for input

} // namespace

void chipset_direction(uint8_t id, bool output) {
  const auto bit = static_cast<uint8_t>(1u << (id - 1));
  PortWrite8(kUnlock, 0xFF);
  uint8_t select = PortRead8(kSelect);
  PortWrite8(kDirection[id - 1], output ? 0x00 : 0xFF);
  select = static_cast<uint8_t>(output ? select & ~bit : select | bit);
  PortWrite8(kSelect, select);
}

} // namespace brd::quilla
