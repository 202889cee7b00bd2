// native_interrupts.cpp - the native service thread: UIO events and the polled service.
#include "native_interrupts.h"

#include "native_notes.h"
#include "platform_wake.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace brd::native {
namespace {

constexpr uint32_t kDefaultPollUs = 100;
// Routine runs for one board at one poll at most: a FIFO with two blocks ready drains
// both, a source that requests as fast as it is served does not hold the thread.
constexpr int kPollRounds = 16;


} // namespace

uint32_t poll_interval_us() {
  const char *text = std::getenv("BRDLIB_POLL_US");
  if (!text || !*text) return kDefaultPollUs;
  char *end = nullptr;
  unsigned long us = std::strtoul(text, &end, 10);
  if (*end || us == 0 || us > 1000000) return kDefaultPollUs;
  return static_cast<uint32_t>(us);
}

std::string uio_node_for(uint32_t irq) {
  std::string name = "BRDLIB_UIO_IRQ" + std::to_string(irq);
  const char *node = std::getenv(name.c_str());
  return node ? node : "";
}

NativeInterrupts::NativeInterrupts(service::Service &service, uint32_t poll_us)
    : service_(service), poll_us_(poll_us ? poll_us : kDefaultPollUs) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { run(); });
}

NativeInterrupts::~NativeInterrupts() {
  stop_.store(true, std::memory_order_release);
  wake();
  if (thread_.joinable()) thread_.join();
  for (Connection &c : connections_)
    if (c.channel.owned) ::close(c.channel.read_fd);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void NativeInterrupts::wake() {
  uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
}

bool NativeInterrupts::connect(uint32_t int_handle, uint32_t irq, uint8_t board) {
  std::string node = uio_node_for(irq);
  if (!node.empty()) {
    int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      note("interrupt %u: %s: %s", irq, node.c_str(), std::strerror(errno));
      return false;
    }
    return connect_uio(int_handle, UioChannel{fd, fd, true}, board);
  }
  if (!service_.pollable(board))
    note("interrupt %u has no UIO node (BRDLIB_UIO_IRQ%u) and board %u's registers cannot "
         "tell when it requests: its interrupt operations are not served",
         irq, irq, board);
  connect_polled(int_handle, board);
  return true;
}

bool NativeInterrupts::connect_uio(uint32_t int_handle, UioChannel channel, uint8_t board) {
  if (channel.read_fd < 0 || channel.enable_fd < 0) return false;
  {
    std::lock_guard lock(mutex_);
    connections_.push_back({int_handle, board, false, channel, false, next_id_++});
  }
  wake();
  return true;
}

void NativeInterrupts::connect_polled(uint32_t int_handle, uint8_t board) {
  {
    std::lock_guard lock(mutex_);
    connections_.push_back({int_handle, board, true, UioChannel{}, false, next_id_++});
  }
  wake();
}

void NativeInterrupts::disconnect(uint32_t int_handle) {
  {
    // Taken while no routine runs: none runs for the board once this returns.
    std::lock_guard lock(mutex_);
    std::erase_if(connections_, [&](const Connection &c) {
      if (c.handle != int_handle) return false;
      if (c.channel.owned) ::close(c.channel.read_fd);
      return true;
    });
  }
  wake(); // the thread stops waiting on what went
}

int NativeInterrupts::raise_priority(int priority) {
  return set_thread_realtime(thread_, priority);
}

void NativeInterrupts::set_wake_observer(WakeObserver observer, void *context) {
  observer_context_.store(context, std::memory_order_release);
  observer_.store(observer, std::memory_order_release);
}

// Under mutex_. A channel that gives no 4-byte count has ended (its writer went, or the
// node failed): it is no longer waited on, so that it cannot spin the thread.
void NativeInterrupts::serve_events(const std::vector<uint64_t> &ready) {
  for (Connection &c : connections_) {
    if (c.polled || c.dead || std::find(ready.begin(), ready.end(), c.id) == ready.end())
      continue;
    int32_t count = 0;
    ssize_t got = ::read(c.channel.read_fd, &count, sizeof count);
    if (got != static_cast<ssize_t>(sizeof count)) {
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      c.dead = true;
      note("board %u: its interrupt node ended (%s)", c.board,
           got < 0 ? std::strerror(errno) : "end of file");
      continue;
    }
    service_.interrupt(c.board);
    int32_t enable = 1;
    (void)!::write(c.channel.enable_fd, &enable, sizeof enable);
  }
}

void NativeInterrupts::poll_boards() {
  std::lock_guard lock(mutex_);
  for (const Connection &c : connections_) {
    if (!c.polled) continue;
    for (int round = 0; round < kPollRounds && service_.poll(c.board); ++round) {
    }
  }
}

void NativeInterrupts::run() {
  make_wakeups_precise();
  const uint64_t interval = uint64_t{poll_us_} * 1000u;
  uint64_t next = 0; // the next poll, 0 while no board is polled
  std::vector<pollfd> fds;
  std::vector<uint64_t> ids, ready;
  while (!stop_.load(std::memory_order_acquire)) {
    fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
    ids.assign(1, 0);
    bool polled = false;
    {
      std::lock_guard lock(mutex_);
      for (const Connection &c : connections_) {
        polled = polled || c.polled;
        if (c.polled || c.dead) continue;
        fds.push_back({c.channel.read_fd, POLLIN, 0});
        ids.push_back(c.id);
      }
    }
    uint64_t now = monotonic_ns();
    if (!polled) next = 0;
    else if (next == 0) next = now + interval;
    timespec timeout{};
    if (polled) {
      // With the timer slack off a sleep to the deadline ends within microseconds of it
      // (the benchmark's figures): no stretch is spun, which at 100 us intervals would
      // cost a large part of a core.
      uint64_t rest = next > now ? next - now : 0;
      timeout.tv_sec = static_cast<time_t>(rest / 1000000000u);
      timeout.tv_nsec = static_cast<long>(rest % 1000000000u);
    }
    int n = ::ppoll(fds.data(), fds.size(), polled ? &timeout : nullptr, nullptr);
    if (stop_.load(std::memory_order_acquire)) return;
    if (n > 0) {
      if (fds[0].revents) {
        uint64_t drained;
        (void)!::read(wake_fd_, &drained, sizeof drained);
      }
      ready.clear();
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents) ready.push_back(ids[i]);
      if (!ready.empty()) {
        std::lock_guard lock(mutex_);
        serve_events(ready);
      }
    }
    if (!polled) continue;
    now = monotonic_ns();
    if (now < next) continue; // an event or a wake came first
    if (WakeObserver observer = observer_.load(std::memory_order_acquire))
      observer(observer_context_.load(std::memory_order_acquire), static_cast<int64_t>(now - next));
    poll_boards();
    next += interval;
    now = monotonic_ns();
    if (next <= now) next = now + interval; // fallen behind: no burst to catch up
  }
}

} // namespace brd::native
