// direct_exports.h - the TAVOR and PELLAR exports of one shared operation, written once:
// the operation's call sees `model`, the model's data (kTavor or kPellar).
#pragma once

#include "direct_board.h"

#define BRD_DIRECT_EXPORTS(Name, Params, Call)                                                     \
  BRDERROR TAVOR##Name Params {                                                                    \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kTavor;                        \
    return Call;                                                                                   \
  }                                                                                                \
  BRDERROR PELLAR##Name Params {                                                                   \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kPellar;                       \
    return Call;                                                                                   \
  }
