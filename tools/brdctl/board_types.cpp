// board_types.cpp - the generated tables behind board_types.h.
#include "board_types.h"

#include <cstdio>

namespace brdctl {
namespace {

const TypeEntry kTypes[] = {
#include "brdctl_types.inc"
};

struct CommandEntry {
  uint16_t code;
  const char *name;
};
const CommandEntry kCommands[] = {
#include "brdctl_commands.inc"
};

} // namespace

std::span<const TypeEntry> board_types() {
  return kTypes;
}

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free; an unlisted code gives nullptr.
const TypeEntry *find_type(uint8_t code) {
  for (const TypeEntry &t : kTypes)
    if (t.code == code) return &t;
  return nullptr;
}

std::string command_name(uint16_t code) {
  std::string name;
  for (const CommandEntry &c : kCommands)
    if (c.code == code) {
      if (!name.empty()) name += '/';
      name += c.name;
    }
  if (name.empty()) {
    // Seven bytes are needed: "0x", four digits for a 16-bit code, and the terminator.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04x", code);
    name = hex;
  }
  return name;
}

} // namespace brdctl
