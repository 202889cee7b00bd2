// progress.cpp - the process's progress function, set and read without a lock: a
// report racing a change hears either the old or the new function with its context.
#include "progress.h"

#include <atomic>
#include <mutex>

namespace brd {
namespace {

struct Listener {
  ProgressFunction function;
  void *context;
  const Listener *older; // every listener ever set stays reachable from the newest
};

// One published listener; a change publishes another. A report that read the old
// pointer still reads valid memory, so listeners are never freed; a pair set again is
// found and published again rather than allocated anew, so a program that switches
// between a few functions keeps a few records however often it switches.
std::atomic<const Listener *> current{nullptr};
const Listener *all = nullptr; // the chain of every listener, guarded by `setting`
std::mutex setting;

} // namespace

void set_progress_function(ProgressFunction function, void *context) {
  if (!function) {
    current.store(nullptr, std::memory_order_release);
    return;
  }
  std::lock_guard<std::mutex> guard(setting);
  const Listener *listener = all;
  while (listener && (listener->function != function || listener->context != context))
    listener = listener->older;
  if (!listener) listener = all = new Listener{function, context, all};
  current.store(listener, std::memory_order_release);
}

bool progress_wanted() {
  return current.load(std::memory_order_acquire) != nullptr;
}

void report_progress(ProgressOperation operation, int step, int steps) {
  const Listener *listener = current.load(std::memory_order_acquire);
  if (listener) listener->function(static_cast<int>(operation), step, steps, listener->context);
}

} // namespace brd
