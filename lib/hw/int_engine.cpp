// int_engine.cpp - placeholder until the interrupt engine is written.
#include "int_engine.h"

#include "frame/board_info.h"
#include "frame/errors.h"

namespace brd {

void IntResetOperations(BoardInfo *) {}
BRDERROR IntStart(BoardInfo *, uint32_t) {
  return set_error(2, "SOFTWARE FAILURE");
}
BRDERROR IntStop(BoardInfo *, uint32_t) {
  return set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
}
BRDERROR IntCancelType(BoardInfo *, uint32_t) {
  return set_error(7, "NO INTERRUPT OPERATION IN PROGRESS");
}
BRDERROR IntGetStatus(BoardInfo *, BRDOPSTATUS *) {
  return 0;
}
BRDERROR IntReadLatch(BoardInfo *, uint8_t *value) {
  *value = 0;
  return 0;
}
void EventHandler(void *) {}

} // namespace brd
