// board_types.cpp - the board type queries over the descriptors: router kind, accepted
// commands, macro names; and brdGetBoardMacro.
#include "board_types.h"

#include "boards/board_list.h"
#include "core/errors.h"

#include <algorithm>

namespace brd {
namespace {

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
  return descriptor_of(type).router;
}

bool command_accepted(uint8_t type, uint16_t code) {
  const BoardDescriptor &d = descriptor_of(type);
  if (d.router != RouterKind::Routed) return false;
  return std::any_of(d.commands.begin(), d.commands.end(),
                     [code](const Command &c) { return c.code == code; });
}

uint8_t board_macro_code(const char *name) {
  for (const BoardDescriptor *d : board_descriptors())
    for (const char *macro : d->macros)
      if (macro && same_macro(name, macro)) return d->type;
  return kUnknownBoardMacro;
}

} // namespace brd

extern "C" BRDERROR brdGetBoardMacro(const char *name, uint8_t *code) {
  if (!name || !code) return brd::set_error(5, "ARGUMENT CANNOT BE NULL!");
  *code = brd::board_macro_code(name);
  if (*code == brd::kUnknownBoardMacro) return brd::set_error(5, "INVALID BOARD MACRO");
  return 0;
}
