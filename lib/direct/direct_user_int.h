// direct_user_int.h - user interrupts of the paged FPGA boards through the interrupt
// engine: TAVOR's configure, run and cancel, PELLAR's set and stop.
#pragma once

#include "direct_board.h"

#include <atomic>

namespace brd::direct {

/// How a board with TAVOR's configure, run and cancel differs: its sources and enable
/// register (page 7 register 0, or 112 on a flat board), its digital lines, its service
/// code and its process-wide active flag.
struct TavorUserInt {
  const Model &model;
  uint32_t max_bit_select;
  const char *bit_select_text;
  uint8_t service_code;
  std::atomic<bool> *active;
};
extern const TavorUserInt kTavorUserInt;

/// How a board with PELLAR's set and stop differs: its sources, whether the stop checks
/// the record (else any source above 1 is the last one) and clears IntActive.
struct PellarUserInt {
  const Model &model;
  bool stop_checks;
  bool stop_clears_active;
};
extern const PellarUserInt kPellarUserInt;

BRDERROR tavor_user_int_config(BoardInfo *board, TAVORUSERINT *u,
                               const TavorUserInt &row = kTavorUserInt);
BRDERROR tavor_user_int_run(BoardInfo *board, uint32_t source, uint32_t bit_select, uint32_t edge,
                            const TavorUserInt &row = kTavorUserInt);
BRDERROR tavor_user_int_cancel(BoardInfo *board, uint32_t source,
                               const TavorUserInt &row = kTavorUserInt);
BRDERROR pellar_user_int_set(BoardInfo *board, PELLARUSERINT *u,
                             const PellarUserInt &row = kPellarUserInt);
BRDERROR pellar_user_int_stop(BoardInfo *board, PELLARUSERINT *u,
                              const PellarUserInt &row = kPellarUserInt);

/// Prepares the source's interrupt operation to call `func` on every event, with the
/// board's service code, and starts it (a failure stays the last error only).
void start_source(BoardInfo *board, const UserSource &s, UserCallback func, uint8_t service_code);
/// Takes the callback off the source's operation, marks it finished and stops it.
void stop_source(BoardInfo *board, const UserSource &s, uint8_t service_code);

/// Whether a TAVOR user interrupt is configured (process-wide).
bool tavor_user_int_active();

} // namespace brd::direct
