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

BRDERROR TAVORSetCalMux(BoardInfo *board, TAVORCALMUX *mux) {
  return set_cal_mux(tavor_cal(), board, mux);
}
BRDERROR PELLARSetCalMux(BoardInfo *board, PELLARCALMUX *mux) {
  return set_cal_mux(pellar_cal(), board, mux);
}
BRDERROR TAVORADAutoCal(BoardInfo *board, TAVORADCAL *cal) {
  return ad_auto_cal(tavor_cal(), board, cal);
}
BRDERROR PELLARADAutoCal(BoardInfo *board, PELLARADCAL *cal) {
  return ad_auto_cal(pellar_cal(), board, cal);
}
BRDERROR TAVORADCalVerify(BoardInfo *board, TAVORADCAL *cal) {
  return ad_cal_verify(tavor_cal(), board, cal);
}
BRDERROR PELLARADCalVerify(BoardInfo *board, PELLARADCAL *cal) {
  return ad_cal_verify(pellar_cal(), board, cal);
}
BRDERROR PELLARDAAutoCal(BoardInfo *board, PELLARDACALPARAMS *cal) {
  return da_auto_cal(board, cal);
}
BRDERROR PELLARDACalVerify(BoardInfo *board, PELLARDACALPARAMS *cal) {
  return da_cal_verify(board, cal);
}

} // extern "C"
