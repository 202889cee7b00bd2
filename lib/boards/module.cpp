// module.cpp - the router shared by every routed board type, the lifecycle commands,
// and the commands that every module with interrupt operations hands to the
// interrupt engine.
#include "module.h"

#include "board_init.h"
#include "descriptor.h"

#include "core/errors.h"
#include "core/registry.h"
#include "hw/board_lock.h"
#include "hw/int_engine.h"

#include <algorithm>

namespace brd {
namespace {

constexpr const char *kNotSupported = "OPERATION NOT SUPPORTED BY SOFTWARE";

const Command *find_command(std::span<const Command> commands, uint16_t code) {
  auto it = std::lower_bound(commands.begin(), commands.end(), code,
                             [](const Command &c, uint16_t value) { return c.code < value; });
  return it != commands.end() && it->code == code ? &*it : nullptr;
}

// The free command runs without the dispatcher's lock, but its release stops
// operations (their hooks), releases the registration and the context: it takes the
// board lock itself, quietly, so that it never runs beside a command or the event
// thread on the same board, and the context it releases outlives every pin.
BRDERROR release_locked(const BoardModule &module, uint16_t handle) {
  BoardInfo *board = board_info(handle);
  if (!board) return module.release(handle);
  BoardLock lock(board, BoardLock::Failure::Quiet);
  // Another free (or a board-removed event) released it while this one waited.
  if (lock.lost()) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  return module.release(handle);
}

} // namespace

BRDERROR engine_status(BoardInfo *board, void *record) {
  return IntGetStatus(board, static_cast<BRDOPSTATUS *>(record));
}
BRDERROR engine_cancel_type(BoardInfo *board, void *record) {
  return IntCancelType(board, *static_cast<const uint32_t *>(record));
}
// Pausing is not implemented by any board.
BRDERROR accept_only(BoardInfo *, void *) {
  return 0;
}

BRDERROR no_int_hook(BoardInfo *, uint32_t) {
  return 0;
}

BRDERROR not_built(BoardInfo *, void *) {
  return set_error(4, kNotSupported);
}

// The router runs these with the routed descriptor's module; called on their own they
// find it by type.
BRDERROR init_command(BoardInfo *, void *record) {
  auto *params = static_cast<BRDINITPARAMS *>(record);
  const BoardDescriptor &descriptor = descriptor_of(params->BoardType);
  return init_board(*descriptor.module, descriptor.io, params);
}

BRDERROR pci_init_command(BoardInfo *, void *record) {
  auto *params = static_cast<BRDINITPARAMS *>(record);
  const BoardDescriptor &descriptor = descriptor_of(params->BoardType);
  return init_pci_board(*descriptor.module, descriptor.io, params);
}

BRDERROR free_command(BoardInfo *board, void *) {
  return descriptor_of(board).module->release(handle_of(board));
}

BRDERROR route(const BoardDescriptor &descriptor, uint16_t handle, uint16_t code, void *record) {
  const Command *command = find_command(descriptor.commands, code);
  if (!command) return set_error(4, kNotSupported);
  if (command->op == init_command)
    return init_board(*descriptor.module, descriptor.io, static_cast<BRDINITPARAMS *>(record));
  if (command->op == pci_init_command)
    return init_pci_board(*descriptor.module, descriptor.io, static_cast<BRDINITPARAMS *>(record));
  if (command->op == free_command) return release_locked(*descriptor.module, handle);
  if (code == BRDCMD_INITBOARD || code == BRDCMD_PCIINITBOARD) return command->op(nullptr, record);
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  return command->op(board, record);
}

} // namespace brd
