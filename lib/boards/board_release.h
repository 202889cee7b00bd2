// board_release.h - the releases of the generic-API board modules, and keeping the last
// error across calls whose failures are not the caller's result.
#pragma once

#include "core/errors.h"

#include <cstdint>

namespace brd {

/// Puts the last error back as it was when the scope began: for calls whose failures
/// are not the caller's result.
class LastErrorKept {
public:
  LastErrorKept();
  ~LastErrorKept();
  LastErrorKept(const LastErrorKept &) = delete;
  LastErrorKept &operator=(const LastErrorKept &) = delete;

private:
  BRDERROR code_;
  char text_[kErrorTextSize] = {};
};

/// Stops the running interrupt operations, lowest type bit first: each is marked
/// finished, its source disarmed and the engine's stop called; results not checked.
/// Then releases the registration and frees the slot.
BRDERROR full_release(uint16_t handle);
/// The release of a module without interrupt operations: registration and slot.
BRDERROR simple_release(uint16_t handle);
/// The full release that also leaves IntActive cleared.
BRDERROR full_release_int_inactive(uint16_t handle);

} // namespace brd
