// module.h - what a generic-API board module is: initialisation limits, detection,
// defaults and release; and the pieces command tables are joined from (a table from
// command code to shared operation belongs to each board type's descriptor).
#pragma once

#include "core/board_info.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace brd {

/// A generic operation: the board and the command's record exactly as dispatched.
/// Operations that take unpacked arguments get a small adapter of this shape.
using Operation = BRDERROR (*)(BoardInfo *board, void *record);

struct Command {
  uint16_t code;
  Operation op;
};

/// Joins pieces of command tables (shared and per-type) into one table sorted by code.
template <std::size_t... N> constexpr auto command_table(const std::array<Command, N> &...parts) {
  std::array<Command, (N + ... + 0)> table{};
  auto out = table.begin();
  ((out = std::copy(parts.begin(), parts.end(), out)), ...);
  std::sort(table.begin(), table.end(),
            [](const Command &a, const Command &b) { return a.code < b.code; });
  return table;
}

/// True when no code appears twice; every table is checked with it by static_assert.
template <std::size_t N> constexpr bool codes_unique(const std::array<Command, N> &table) {
  return std::adjacent_find(table.begin(), table.end(), [](const Command &a, const Command &b) {
           return a.code == b.code;
         }) == table.end();
}

/// Joins the table without the listed codes, each of which must be in it once.
template <uint16_t... Codes, std::size_t N>
constexpr std::array<Command, N - sizeof...(Codes)> without(const std::array<Command, N> &table) {
  std::array<Command, N - sizeof...(Codes)> out{};
  std::size_t n = 0;
  for (const Command &c : table)
    if (((c.code != Codes) && ...)) {
      if (n == out.size()) throw "a code to leave out is not in the table";
      out[n++] = c;
    }
  if (n != out.size()) throw "a code to leave out is in the table twice";
  return out;
}

/// Answers 4 "OPERATION NOT SUPPORTED BY SOFTWARE": a command the type accepts whose
/// operation is still to be written.
BRDERROR not_built(BoardInfo *board, void *record);
/// The listed commands, accepted and answered by not_built.
template <uint16_t... Codes>
inline constexpr std::array<Command, sizeof...(Codes)> kNotBuilt{{{Codes, not_built}...}};

/// Initialisation (with no board yet: the record is the caller's BRDINITPARAMS) and
/// release through the module of the block's, or the board's, type.
BRDERROR init_command(BoardInfo *board, void *record);
BRDERROR free_command(BoardInfo *board, void *record);
inline constexpr std::array<Command, 2> kIsaLifecycle{{
    {BRDCMD_INITBOARD, init_command},
    {BRDCMD_FREEBOARD, free_command},
}};
/// The same for a board found on the PCI bus (brdPCIInitBoard).
BRDERROR pci_init_command(BoardInfo *board, void *record);
inline constexpr std::array<Command, 2> kPciLifecycle{{
    {BRDCMD_PCIINITBOARD, pci_init_command},
    {BRDCMD_FREEBOARD, free_command},
}};

BRDERROR engine_status(BoardInfo *board, void *record);      // BRDOPSTATUS *
BRDERROR engine_cancel_type(BoardInfo *board, void *record); // uint32 type mask
/// Accepted and answered with 0 without touching the board (pause and resume).
BRDERROR accept_only(BoardInfo *board, void *record);

/// The interrupt engine's commands, shared by every module with interrupt operations.
inline constexpr std::array<Command, 4> kEngineCommands{{
    {BRDCMD_GETSTATUS, engine_status},
    {BRDCMD_CANCELOPTYPE, engine_cancel_type},
    {BRDCMD_PAUSEOP, accept_only},
    {BRDCMD_RESUMEOP, accept_only},
}};

/// Which interrupt levels an initialisation accepts. Bit n of `allowed` accepts level n;
/// kAnyLevel accepts every value. With `count` 2 or 3 the levels are the block's bytes
/// 57, 58 (and 59) instead of IntLevel, and bit 0 decides whether 0 (unused) is allowed;
/// a pair of zero levels means that both take IntLevel.
struct IrqRule {
  uint32_t allowed;
  uint8_t count = 1;
};
inline constexpr uint32_t kAnyLevel = 0xFFFFFFFFu;
/// Levels lo..hi inclusive as an IrqRule mask.
constexpr uint32_t levels(unsigned lo, unsigned hi) {
  uint32_t mask = 0;
  for (unsigned n = lo; n <= hi; ++n)
    mask |= 1u << n;
  return mask;
}
constexpr uint32_t level(unsigned n) {
  return 1u << n;
}

/// A board's channel-range operation, kept in the record's board hook.
using ChannelOperation = BRDERROR (*)(BoardInfo *board, uint8_t low, uint8_t high);

/// The board functions an initialisation leaves in the record for the interrupt engine.
BRDERROR no_int_hook(BoardInfo *board, uint32_t mask);
struct HookSet {
  IntHook enable = no_int_hook;
  IntHook disable = no_int_hook;
  OverflowHook overflow = nullptr;    // may be absent
  ChannelOperation channel = nullptr; // never called through the record
};

inline constexpr const char *kBaseText = "INVALID BASE ADDRESS SPECIFIED";
inline constexpr const char *kBaseTextBrief = "INVALID BASE ADDRESS";
inline constexpr const char *kIrqText = "INVALID IRQ LEVEL SPECIFIED";
inline constexpr const char *kIntLevelText = "INVALID INTERRUPT LEVEL SPECIFIED";
inline constexpr const char *kIntLevelTextBrief = "INVALID INTERRUPT LEVEL";

/// One board module, shared by the types whose descriptors name it. Initialisation
/// (init_board) runs: base check, level check, ClockFrequency, slot, zero, copy,
/// registration with the descriptor's resources, `detect` (false: `release` and error 1
/// "HARDWARE FAILURE"), interrupt state reset, `hooks`, channels 199, `defaults`, InUse.
/// A PCI initialisation (init_pci_board) has no limits to check: slot, zero, the
/// card's IDs, registration, resources back to the caller, then as above from `detect`.
/// `release` is required: it also undoes a failed detection.
///
/// To add an operation: write it as an Operation (or an adapter that unpacks the
/// record into the shared function's arguments) next to the module that owns it, and
/// put {code, function} in the command table of each descriptor whose type has it
/// (replacing its not_built entry); types that share the operation list the same
/// function.
struct BoardModule {
  uint16_t base_low;
  uint16_t base_high;
  IrqRule irq;
  const char *base_text = kBaseText;
  const char *irq_text = kIrqText;
  uint32_t clock_hz = 0;                 // non-zero: written into the caller's ClockFrequency
  bool (*detect)(BoardInfo *) = nullptr; // null: nothing to detect
  HookSet hooks = {};
  void (*defaults)(BoardInfo *) = nullptr; // board defaults, before InUse
  BRDERROR (*release)(uint16_t handle) = nullptr;
  /// PCI boards: the device ID written with the maker's vendor ID when the caller's
  /// block names no vendor; 0 keeps the caller's device ID.
  uint16_t pci_device_id = 0;
};

/// The maker's PCI vendor ID, the default of every PCI board.
inline constexpr uint16_t kPciVendorId = 0x6D2F;

} // namespace brd
