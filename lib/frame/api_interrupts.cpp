// api_interrupts.cpp - the exports of interrupt operations and user interrupt
// functions: each packs its arguments and ends in the dispatcher.
#include "board_info.h"
#include "dispatcher.h"
#include "errors.h"

using namespace brd;

namespace {

constexpr const char *kNullArgument = "ARGUMENT CANNOT BE NULL!";

uint16_t low16(uint32_t handle) {
  return static_cast<uint16_t>(handle);
}

BRDERROR set_function(uint32_t handle, BRDUSERINTFUNC *f) {
  return Dispatch(low16(handle), BRDCMD_SETUSERINTERRUPTFUNCTION, f);
}

} // namespace

extern "C" {

BRDERROR brdGetStatus(uint32_t handle, BRDOPSTATUS *status) {
  if (!status) return set_error(5, kNullArgument);
  return Dispatch(low16(handle), BRDCMD_GETSTATUS, status);
}

BRDERROR brdCancelOpType(uint32_t handle, uint32_t int_type) {
  return Dispatch(low16(handle), BRDCMD_CANCELOPTYPE, &int_type);
}

BRDERROR brdCancelOp(uint32_t handle) {
  // Types that are not running answer 7; only other failures are passed on.
  BRDERROR remembered = 0;
  for (int bit = 0; bit < kIntTypes; ++bit) {
    BRDERROR rc = brdCancelOpType(handle, uint32_t{1} << bit);
    if (rc != 0 && rc != 7) remembered = rc;
  }
  return remembered;
}

BRDERROR brdPauseOp(uint32_t handle) {
  return Dispatch(low16(handle), BRDCMD_PAUSEOP, nullptr);
}

BRDERROR brdResumeOp(uint32_t handle) {
  return Dispatch(low16(handle), BRDCMD_RESUMEOP, nullptr);
}

BRDERROR brdSetUserInterruptFunction(uint32_t handle, BRDUSERINTFUNC *func) {
  if (!func) return set_error(5, kNullArgument);
  BRDERROR rc = 0;
  for (int bit = 0; bit < kIntTypes && rc == 0; ++bit) {
    func->IntType = uint32_t{1} << bit;
    rc = set_function(handle, func);
  }
  return rc;
}

BRDERROR brdSetUserInterruptFunctionType(uint32_t handle, BRDUSERINTFUNC *func, uint32_t int_type) {
  if (!func) return set_error(5, kNullArgument);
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
  if (!user_int) return set_error(5, kNullArgument);
  user_int->Func = func;
  return Dispatch(low16(handle), BRDCMD_USERINT, user_int);
}

BRDERROR brdUserIntVB(uint32_t handle, BRDUSERINT *user_int) {
  if (!user_int) return set_error(5, kNullArgument);
  return Dispatch(low16(handle), BRDCMD_USERINT, user_int);
}

} // extern "C"
