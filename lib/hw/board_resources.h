// board_resources.h - what registration gives a board of one type: its I/O ranges and
// interrupt, the interrupt service's family code and routine, and its data queues.
// Board descriptors hold one each.
#pragma once

#include "hw/service/routines.h"

#include <array>
#include <cstdint>

namespace brd {

struct BoardStateType;

/// An I/O range at a fixed address, whatever the board's BaseAddress.
struct FixedRange {
  uint16_t base = 0; // 0: none
  uint16_t length = 0;
};

struct BoardResources {
  /// What an ISA registration holds.
  enum class Isa : uint8_t {
    Refused,        // the type cannot be registered as an ISA board
    Nothing,        // a context and lock only (the TEST type)
    Io,             // the I/O range
    IoAndInterrupt, // the I/O range and the interrupt IntLevel
    FixedOnly,      // only the fixed ranges: every register is at a fixed address
  };
  Isa isa = Isa::Refused;
  uint16_t io_length = 8;              // bytes from BaseAddress; 0: the block's RangeLength
  uint16_t io_span = 0; // bytes the registers use from BaseAddress, when more than io_length
  std::array<FixedRange, 4> fixed = {}; // ranges at fixed addresses, after the board's own
  uint8_t family = 0;                    // the board's family code for the interrupt service
  service::Routine routine = nullptr;    // the family's service routine; null: none
  service::Pending pending = nullptr;    // its work question for a polled service; null: none
  uint32_t queue_types = 0;              // interrupt types (mask) that run with a data queue
  uint32_t queue_samples = 0;            // samples per queue chunk, before the minimum
  const BoardStateType *state = nullptr; // the driver's private state; null: none
};

} // namespace brd
