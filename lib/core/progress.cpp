// progress.cpp - the process's progress function, set and read without a lock: a
// report racing a change hears either the old or the new function with its context.
#include "progress.h"

#include <atomic>

namespace brd {
namespace {

struct Listener {
  ProgressFunction function;
  void *context;
  const Listener *older; // the one set before it
};

// One published listener; a change publishes a new one. The few listeners a process
// ever sets are kept, so a report that read the old pointer still reads valid memory;
// they stay linked from `kept`, newest first, even after the function is cleared.
std::atomic<const Listener *> current{nullptr};
std::atomic<const Listener *> kept{nullptr};

} // namespace

void set_progress_function(ProgressFunction function, void *context) {
  Listener *listener = nullptr;
  if (function) {
    listener = new Listener{function, context, kept.load(std::memory_order_relaxed)};
    while (!kept.compare_exchange_weak(listener->older, listener, std::memory_order_release)) {
    }
  }
  current.store(listener, std::memory_order_release);
}

void report_progress(ProgressOperation operation, int step, int steps) {
  const Listener *listener = current.load(std::memory_order_acquire);
  if (listener) listener->function(static_cast<int>(operation), step, steps, listener->context);
}

} // namespace brd
