// board_list.cpp - the list of every board descriptor, and the table by type code the
// router, registration and the conversions look types up in.
#include "board_list.h"

#include <array>

namespace brd {
namespace {

constinit const BoardDescriptor *const kBoards[] = {
#define BOARD(name) &name,
#include "board_list.inc"
#undef BOARD
};

constexpr BoardDescriptor kUndescribed{};

struct ByType {
  std::array<const BoardDescriptor *, 256> table;
  ByType() {
    table.fill(&kUndescribed);
    for (const BoardDescriptor *d : kBoards)
      table[d->type] = d;
  }
};

} // namespace

const BoardDescriptor &descriptor_of(uint8_t type) {
  static const ByType by_type; // the descriptors are constant data, ready before this runs
  return *by_type.table[type];
}

std::span<const BoardDescriptor *const> board_descriptors() {
  return kBoards;
}

} // namespace brd
