// dispatcher.cpp - placeholder until the dispatcher is written: nothing is routed.
#include "dispatcher.h"

#include "errors.h"

namespace brd {

BRDERROR Dispatch(uint16_t, uint16_t, void *) {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

} // namespace brd
