// api_progress.cpp - the export that sets the process's progress function.
#include "core/progress.h"

#include "brdlib.h"

// Passes the caller's progress function and context on to the library core; the assertions stop
// the build if a public operation number and its internal enumerator ever differ.
static_assert(BRD_PROGRESS_ADAUTOCAL == static_cast<int>(brd::ProgressOperation::AdAutoCal));
static_assert(BRD_PROGRESS_ADCALVERIFY == static_cast<int>(brd::ProgressOperation::AdCalVerify));
static_assert(BRD_PROGRESS_DAAUTOCAL == static_cast<int>(brd::ProgressOperation::DaAutoCal));
static_assert(BRD_PROGRESS_DACALVERIFY == static_cast<int>(brd::ProgressOperation::DaCalVerify));
static_assert(BRD_PROGRESS_ACQUISITION == static_cast<int>(brd::ProgressOperation::Acquisition));

extern "C" BRDERROR brdSetProgressFunction(BRDPROGRESSFUNC func, void *context) {
  // Both arguments go on as given, and the export reports success.
  brd::set_progress_function(func, context);
  return 0;
}
