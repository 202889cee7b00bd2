// progress.h - the progress report of long operations (auto-calibrations, long
// acquisitions): one function per process that hears each step. Operations call
// report_progress; the export that sets the function lives with the other exports.
#pragma once

namespace brd {

/// What a report is about; the values are the ones the public header gives.
enum class ProgressOperation : int {
  AdAutoCal = 1,
  AdCalVerify = 2,
  DaAutoCal = 3,
  DaCalVerify = 4,
  Acquisition = 5,
};

using ProgressFunction = void (*)(int operation, int step, int steps, void *context);

/// Sets (or with null clears) the process's progress function.
void set_progress_function(ProgressFunction function, void *context);

/// True when a progress function is set (an operation may then skip the work of a report).
bool progress_wanted();

/// Step `step` of `steps` of `operation` is done (0 at the start, `steps` at the end).
/// Calls the function on the caller's thread; does nothing when none is set.
void report_progress(ProgressOperation operation, int step, int steps);

} // namespace brd
