// models.cpp - the device models that machine files can name; a new model adds its
// one registration line here.
#include "../machine_file.h"
#include "fifo_board_config.h"
#include "sbc_board_config.h"
#include "watchdog_block.h"

namespace sim {

const ModelRegistry &ModelRegistry::builtin() {
  static const ModelRegistry registry = [] {
    ModelRegistry r;
    register_fifo_boards(r);
    register_watchdog_block(r);
    register_sbc_boards(r);
    return r;
  }();
  return registry;
}

} // namespace sim
