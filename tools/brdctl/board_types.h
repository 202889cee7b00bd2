// board_types.h - the library's board types and command names, as generated at build
// time from its board list and its header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brdctl {

struct TypeEntry {
  uint8_t code;
  const char *macros;   // space-separated; empty: no macro name
  const char *kind;     // "generic API", "direct API" or "no driver"
  const char *commands; // space-separated hexadecimal codes
};

std::span<const TypeEntry> board_types();
const TypeEntry *find_type(uint8_t code);
/// "ADSAMPLE" for 0x1001; the names a header gives one code joined by '/'.
std::string command_name(uint16_t code);

} // namespace brdctl
