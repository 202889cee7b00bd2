// direct_analog_hooks.cpp - the converter side's part of the initialisation. The
// converter start-up sequence is not written yet: nothing is sent to the converter.
#include "direct_analog_hooks.h"

namespace brd::direct {

BRDERROR tavor_converter_startup(BoardInfo *) {
  return 0;
}

} // namespace brd::direct
