// cal_exports.cpp - the TAVOR and PELLAR exports of the auto-calibration: each pair is
// one shared operation, given the model's row.
#include "direct_cal.h"

#include <cstddef>

// The records are packed: a pointer takes its own width (the 32-bit offsets are checked
// by tests/layout/layout32.cpp).
static_assert(offsetof(TAVORADCAL, OffsetErrors) == 12 &&
              offsetof(TAVORADCAL, Express) == 12 + 2 * sizeof(void *) &&
              sizeof(TAVORADCAL) == 24 + 2 * sizeof(void *));
static_assert(offsetof(PELLARDACALPARAMS, OffsetErrorsA) == 20 &&
              offsetof(PELLARDACALPARAMS, Express) == 20 + 4 * sizeof(void *) &&
              sizeof(PELLARDACALPARAMS) == 40 + 4 * sizeof(void *));

using namespace brd::direct::cal;

extern "C" {

#define BRD_CAL_PAIR(TAVOR_NAME, PELLAR_NAME, RECORD, OP)                                   \
  BRDERROR TAVOR_NAME(BoardInfo *board, RECORD *record) { return OP(tavor_cal(), board, record); } \
  BRDERROR PELLAR_NAME(BoardInfo *board, RECORD *record) { return OP(pellar_cal(), board, record); }

BRD_CAL_PAIR(TAVORSetCalMux, PELLARSetCalMux, TAVORCALMUX, set_cal_mux)
BRD_CAL_PAIR(TAVORADAutoCal, PELLARADAutoCal, TAVORADCAL, ad_auto_cal)
BRD_CAL_PAIR(TAVORADCalVerify, PELLARADCalVerify, TAVORADCAL, ad_cal_verify)

BRDERROR PELLARDAAutoCal(BoardInfo *board, PELLARDACALPARAMS *cal) {
  return da_auto_cal(board, cal);
}
BRDERROR PELLARDACalVerify(BoardInfo *board, PELLARDACALPARAMS *cal) {
  return da_cal_verify(board, cal);
}

} // extern "C"
