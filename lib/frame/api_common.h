// api_common.h - what every generic export shares: the handle argument, the
// pointer-check texts and the one way a command is sent, typed by its record.
#pragma once

#include "brdlib.h"
#include "core/command_records.h"
#include "core/errors.h"
#include "core/registry.h"
#include "dispatcher.h"

#include <cstdint>

namespace brd::api {

inline constexpr const char *kNullArgument = "ARGUMENT CANNOT BE NULL!";
inline constexpr const char *kNullArguments = "ARGUMENTS CANNOT BE NULL!";
inline constexpr const char *kInvalidBoardType = "INVALID BOARD TYPE SPECIFIED";

/// Exports take the handle as 32 bits; only the low 16 name the slot.
inline uint16_t slot_of(uint32_t handle) {
  return static_cast<uint16_t>(handle);
}

/// Sends command `Code` with its record; the pointer's type must be the one the
/// command's entry in CommandRecords names (void* only for a caller's record).
template <uint16_t Code, typename T>
  requires carries_pointer_to<Code, T>
BRDERROR send(uint32_t handle, T *record) {
  return Dispatch(slot_of(handle), Code, record);
}

/// Sends command `Code`, which carries no record.
template <uint16_t Code>
  requires carries_nothing<Code>
BRDERROR send(uint32_t handle) {
  return Dispatch(slot_of(handle), Code, nullptr);
}

/// Sends a pointer to the export's own copy of a by-value argument, which must have
/// exactly the command's record type (no conversion on the way).
template <uint16_t Code, typename T>
  requires carries_value<Code, T>
BRDERROR send_value(uint32_t handle, T value) {
  return Dispatch(slot_of(handle), Code, &value);
}

inline BRDERROR null_argument() {
  return set_error(5, kNullArgument);
}

/// Sends command `Code` with the caller's record; a null one is refused first, so that
/// no board has to be ready for it.
template <uint16_t Code, typename T>
  requires carries_pointer_to<Code, T>
BRDERROR send_record(uint32_t handle, T *record) {
  if (!record) return null_argument();
  return send<Code>(handle, record);
}

/// The board's record for an export that chooses by board type itself; null above
/// 15 (the slot is taken whether or not a board is in it).
inline BoardInfo *board_of(uint32_t handle) {
  return board_info(slot_of(handle));
}

/// The slot's board type, in use or not; error 14 above 15.
inline BRDERROR board_type_of(uint32_t handle, uint8_t *type) {
  BoardInfo *board = board_of(handle);
  if (!board) return set_error(14, kInvalidBoardType);
  *type = board->Config.BoardType;
  return 0;
}

} // namespace brd::api
