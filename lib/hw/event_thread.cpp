// event_thread.cpp - the event thread, its semaphore and the table that resolves a
// semaphore handle for the interrupt service.
#include "event_thread.h"

#include "platform/platform_wake.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

namespace brd {
namespace {

// Open semaphores by handle. A release looks the handle up under the table's lock, so
// a semaphore closed while the service still holds its handle is simply not found.
struct HandleTable {
  static constexpr int kSlots = 8;
  std::mutex mutex;
  uint32_t next = 1;
  uint32_t handles[kSlots] = {};
  EventThread *threads[kSlots] = {};
};

// Never destroyed: the service thread may release a semaphore while a process exits.
HandleTable &table() {
  static HandleTable *t = new HandleTable;
  return *t;
}

uint32_t open_handle(EventThread *thread) {
  HandleTable &t = table();
  std::lock_guard lock(t.mutex);
  for (int i = 0; i < HandleTable::kSlots; ++i) {
    if (t.threads[i]) continue;
    t.threads[i] = thread;
    t.handles[i] = t.next++;
    if (t.next == 0) t.next = 1;
    return t.handles[i];
  }
  return 0;
}

void close_handle(uint32_t handle) {
  HandleTable &t = table();
  std::lock_guard lock(t.mutex);
  for (int i = 0; i < HandleTable::kSlots; ++i)
    if (t.threads[i] && t.handles[i] == handle) t.threads[i] = nullptr;
}

// Set while this thread runs an event callback: the event thread's own, or a test's
// pump() standing in for it.
thread_local int t_in_callback = 0;

struct InCallback {
  InCallback() { ++t_in_callback; }
  ~InCallback() { --t_in_callback; }
};

// Time-critical where the process may raise it; otherwise the thread keeps its priority.
void raise_priority(std::thread &thread) {
  (void)set_thread_realtime(thread, sched_get_priority_max(SCHED_FIFO));
}

} // namespace

bool release_event_semaphore(uint32_t handle) {
  if (handle == 0) return false;
  HandleTable &t = table();
  std::lock_guard lock(t.mutex);
  for (int i = 0; i < HandleTable::kSlots; ++i)
    if (t.threads[i] && t.handles[i] == handle) return t.threads[i]->signal();
  return false;
}

EventThread::EventThread(EventCallback callback, void *argument, Mode mode)
    : callback_(callback), argument_(argument), mode_(mode) {}

std::unique_ptr<EventThread> EventThread::start(EventCallback callback, void *argument, Mode mode) {
  std::unique_ptr<EventThread> thread(new EventThread(callback, argument, mode));
  thread->handle_ = open_handle(thread.get());
  if (!thread->handle_) return nullptr;
  if (mode == Mode::Manual) return thread;
  EventThread *self = thread.get();
  self->thread_ = std::thread([self] { self->run(); });
  raise_priority(self->thread_);
  std::unique_lock lock(self->mutex_);
  bool ready = self->wake_.wait_for(lock, std::chrono::milliseconds(kEventThreadStartMs),
                                    [self] { return self->ready_; });
  if (!ready) return nullptr; // the destructor stops and joins it
  return thread;
}

int EventThread::set_realtime(int priority) {
  return set_thread_realtime(thread_, priority);
}

EventThread::~EventThread() {
  close_handle(handle_);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool EventThread::signal() {
  {
    std::lock_guard lock(mutex_);
    if (pending_ >= kMaxPendingSignals) return false;
    ++pending_;
  }
  wake_.notify_all();
  return true;
}

void EventThread::run() {
  std::unique_lock lock(mutex_);
  ready_ = true;
  wake_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return pending_ > 0 || stop_; });
    if (stop_) return;
    --pending_;
    busy_ = true;
    lock.unlock();
    {
      InCallback inside;
      callback_(argument_);
    }
    lock.lock();
    busy_ = false;
    if (pending_ == 0) idle_.notify_all();
  }
}

uint32_t EventThread::pump() {
  uint32_t ran = 0;
  std::unique_lock lock(mutex_);
  while (pending_ > 0) {
    --pending_;
    lock.unlock();
    {
      InCallback inside;
      callback_(argument_);
    }
    ++ran;
    lock.lock();
  }
  return ran;
}

bool EventThread::current() {
  return t_in_callback > 0;
}

void EventThread::wait_idle() {
  if (mode_ == Mode::Manual) {
    pump();
    return;
  }
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (pending_ == 0 && !busy_) || stop_; });
}

} // namespace brd
