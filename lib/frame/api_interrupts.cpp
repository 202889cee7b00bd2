// api_interrupts.cpp - the exports of interrupt operations and user interrupt
// functions: each packs its arguments and ends in the dispatcher.
#include "api_common.h"
#include "core/board_info.h"

#include <cstring>

using namespace brd;
using brd::api::null_argument;
using brd::api::send;
using brd::api::send_value;

namespace {

// The last-error record as it stood, to be put back.
class LastError {
public:
  LastError() : code_(last_error_code()) {
    std::strncpy(text_, last_error_text(), sizeof text_ - 1);
  }
  void restore() const { set_error(code_, text_); }

private:
  BRDERROR code_;
  char text_[kErrorTextSize] = {};
};

BRDERROR set_function(uint32_t handle, BRDUSERINTFUNC *f) {
  return send<BRDCMD_SETUSERINTERRUPTFUNCTION>(handle, f);
}

} // namespace

extern "C" {

BRDERROR brdGetStatus(uint32_t handle, BRDOPSTATUS *status) {
  if (!status) return null_argument();
  return send<BRDCMD_GETSTATUS>(handle, status);
}

BRDERROR brdCancelOpType(uint32_t handle, uint32_t int_type) {
  return send_value<BRDCMD_CANCELOPTYPE>(handle, int_type);
}

BRDERROR brdCancelOp(uint32_t handle) {
  // Types that are not running answer 7; only other failures are passed on. An answer
  // that is not passed on leaves no trace, so that the last error tells of the failure
  // returned (and a success leaves the record as it was).
  BRDERROR remembered = 0;
  for (int bit = 0; bit < kIntTypes; ++bit) {
    LastError before;
    BRDERROR rc = brdCancelOpType(handle, uint32_t{1} << bit);
    if (rc == 7) before.restore();
    else if (rc != 0) remembered = rc;
  }
  return remembered;
}

BRDERROR brdPauseOp(uint32_t handle) {
  return send<BRDCMD_PAUSEOP>(handle);
}

BRDERROR brdResumeOp(uint32_t handle) {
  return send<BRDCMD_RESUMEOP>(handle);
}

BRDERROR brdSetUserInterruptFunction(uint32_t handle, BRDUSERINTFUNC *func) {
  if (!func) return null_argument();
  BRDERROR rc = 0;
  for (int bit = 0; bit < kIntTypes && rc == 0; ++bit) {
    func->IntType = uint32_t{1} << bit;
    rc = set_function(handle, func);
  }
  return rc;
}

BRDERROR brdSetUserInterruptFunctionType(uint32_t handle, BRDUSERINTFUNC *func, uint32_t int_type) {
  if (!func) return null_argument();
  func->IntType = int_type;
  return set_function(handle, func);
}

BRDERROR brdClearUserInterruptFunction(uint32_t handle) {
  for (int bit = 0; bit < kIntTypes; ++bit)
    if (BRDERROR rc = brdClearUserInterruptFunctionType(handle, uint32_t{1} << bit)) return rc;
  return 0;
}

BRDERROR brdClearUserInterruptFunctionType(uint32_t handle, uint32_t int_type) {
  BRDUSERINTFUNC clear{nullptr, 0, int_type};
  return set_function(handle, &clear);
}

BRDERROR brdUserInt(uint32_t handle, BRDUSERINT *user_int, BRDUSERFUNC func) {
  if (!user_int) return null_argument();
  user_int->Func = func;
  return send<BRDCMD_USERINT>(handle, user_int);
}

BRDERROR brdUserIntVB(uint32_t handle, BRDUSERINT *user_int) {
  if (!user_int) return null_argument();
  return send<BRDCMD_USERINT>(handle, user_int);
}

} // extern "C"
