// priority.cpp - raising the library's threads for brdSetSystemPriority.
#include "priority.h"

#include "driver.h"
#include "event_thread.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brd {

// Raises the service thread, then the event thread if there is one, and reports the first error; a
// negative platform result ends the call before the event thread is touched.
void RaiseSystemPriority() {
  int error = platform().raise_service_thread(kServicePriority);
  if (error < 0) return; // nothing runs against the wall clock here
  if (EventThread *events = ConnectionEventThread()) {
    int event_error = events->set_realtime(kEventPriority);
    if (!error) error = event_error;
  }
  static std::atomic<bool> told{false};
  const char *quiet = std::getenv("BRDLIB_QUIET");
  // The exchange stands last so that a successful or quiet call does not use up the single
  // message.
  if (!error || (quiet && std::strcmp(quiet, "1") == 0) || told.exchange(true)) return;
  std::fprintf(stderr,
               "brdlib: brdSetSystemPriority: SCHED_FIFO refused (%s); the event and service "
               "threads keep their priority\n",
               std::strerror(error));
}

} // namespace brd
