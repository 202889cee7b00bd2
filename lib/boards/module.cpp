// module.cpp - the router shared by every generic-API board module, and the commands
// that every module with interrupt operations hands to the interrupt engine.
#include "module.h"

#include "board_init.h"
#include "frame/board_types.h"
#include "core/errors.h"
#include "core/registry.h"
#include "hw/int_engine.h"

namespace brd {
namespace {

const Command *find_command(std::span<const Command> commands, uint16_t code) {
  auto it = std::lower_bound(commands.begin(), commands.end(), code,
                             [](const Command &c, uint16_t value) { return c.code < value; });
  return it != commands.end() && it->code == code ? &*it : nullptr;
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

BRDERROR route(const BoardModule &module, uint16_t handle, uint16_t code, void *record) {
  if (code == BRDCMD_INITBOARD) return init_board(module, static_cast<BRDINITPARAMS *>(record));
  if (code == BRDCMD_FREEBOARD && module.release) return module.release(handle);
  BoardInfo *board = board_info(handle);
  if (!board) return set_error(14, "INVALID BOARD TYPE SPECIFIED");
  const Command *command = find_command(module.commands, code);
  if (!command || !command_accepted(board->Config.BoardType, code))
    return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
  return command->op(board, record);
}

} // namespace brd
