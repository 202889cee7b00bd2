// models.cpp - the device models that machine files can name; a new model adds its
// one registration line here.
#include "../machine_file.h"
#include "direct_board.h"
#include "fifo_board_config.h"
#include "flat_direct_board.h"
#include "holtan_board.h"
#include "jantor_board.h"
#include "nuvik_firmware.h"
#include "merlo_board.h"
#include "quillaz_board.h"
#include "sbc_board_config.h"
#include "tessin_board.h"
#include "watchdog_block.h"
#include "wispdioq_board.h"

namespace sim {

const ModelRegistry &ModelRegistry::builtin() {
  static const ModelRegistry registry = [] {
    ModelRegistry r;
    register_fifo_boards(r);
    register_watchdog_block(r);
    register_sbc_boards(r);
    register_quillaz(r);
    register_jantor(r);
    register_tessin(r);
    register_nuvik(r);
    register_merlo_boards(r);
    register_direct_boards(r);
    register_flat_boards(r);
    register_holtan_board(r);
    register_wispdioq(r);
    return r;
  }();
  return registry;
}

} // namespace sim
