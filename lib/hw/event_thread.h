// event_thread.h - the library's event thread: it runs one callback once per release
// of its counting semaphore (at most 1024 releases pending). The interrupt service
// releases the semaphore by its 32-bit handle, once per event it queues.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace brd {

using EventCallback = void (*)(void *argument);

/// Releases that may be pending at once: the capacity of the event queue.
inline constexpr uint32_t kMaxPendingSignals = 1024;
/// How long start() waits for the new thread to report ready.
inline constexpr uint32_t kEventThreadStartMs = 1000;

class EventThread {
public:
  enum class Mode {
    Thread, // a thread of its own, at the highest priority the process may give
    Manual, // no thread: pump() runs the callback on the caller's thread (tests)
  };

  /// Makes the semaphore and starts the thread; null when the thread did not report
  /// ready within kEventThreadStartMs.
  static std::unique_ptr<EventThread> start(EventCallback callback, void *argument,
                                            Mode mode = Mode::Thread);
  /// Stops the thread and waits for it: a callback that is running is let finish.
  ~EventThread();
  EventThread(const EventThread &) = delete;
  EventThread &operator=(const EventThread &) = delete;

  /// The semaphore's handle (never 0).
  uint32_t semaphore() const { return handle_; }
  /// One release; false when kMaxPendingSignals are pending already.
  bool signal();
  /// Manual mode: runs the callback once per pending release; returns how many ran.
  uint32_t pump();
  /// Waits until no release is pending and the callback is not running.
  void wait_idle();
  /// Puts the thread under SCHED_FIFO at `priority`; 0 or the errno of the refusal
  /// (0 too in manual mode, where there is no thread).
  int set_realtime(int priority);

  /// True on an event thread while it runs its callback (and in pump()'s callback):
  /// code that would wait for the event thread must not wait there for itself.
  static bool current();

private:
  EventThread(EventCallback callback, void *argument, Mode mode);
  void run();

  EventCallback callback_;
  void *argument_;
  Mode mode_;
  uint32_t handle_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  uint32_t pending_ = 0;
  bool busy_ = false;
  bool ready_ = false;
  bool stop_ = false;
  std::thread thread_;
};

/// Releases the semaphore named by `handle` once: false when no semaphore has that
/// handle (it was closed) or it has kMaxPendingSignals pending.
bool release_event_semaphore(uint32_t handle);

} // namespace brd
