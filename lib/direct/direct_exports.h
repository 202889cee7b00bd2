// direct_exports.h - the TAVOR and PELLAR exports of one shared operation, written once:
// the operation's call sees `model`, the model's data (kTavor or kPellar).
#pragma once

#include "direct_board.h"
#include "hw/event_marks.h"

namespace brd::direct {

/// What every direct export returns through: as the dispatcher does for the generic
/// API, an export that stopped an operation or released a board returns only once the
/// event thread is done with it, so no sample reaches a buffer the caller took back.
inline BRDERROR finish_export(BRDERROR rc) {
  AwaitMarkedBoards();
  return rc;
}

} // namespace brd::direct

#define BRD_DIRECT_EXPORTS(Name, Params, Call)                                                     \
  BRDERROR TAVOR##Name Params {                                                                    \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kTavor;                        \
    return brd::direct::finish_export(Call);                                                       \
  }                                                                                                \
  BRDERROR PELLAR##Name Params {                                                                   \
    [[maybe_unused]] const brd::direct::Model &model = brd::direct::kPellar;                       \
    return brd::direct::finish_export(Call);                                                       \
  }
