// sim_interrupts.cpp - level-triggered delivery: an asserted line is serviced again
// and again while the service claims it; a line the service does not claim is masked
// until its next rising edge (or a retry: once per wake of the thread on the wall
// clock, once per virtual sleep), so that an interrupt nobody clears cannot spin.
#include "sim_interrupts.h"

#include "platform_wake.h"

#include <algorithm>

namespace brd {
namespace {
// On the real clock the thread looks at the devices at least this often: a device
// armed by a register write names its deadline only when asked.
constexpr auto kLongestNap = std::chrono::milliseconds(2);
// Polls of a flag before a thread sleeps on it: a few microseconds, less than a
// sleep and a wake-up would cost.
constexpr int kSpins = 2000;
} // namespace

SimInterrupts::SimInterrupts(sim::Machine &machine, service::Service &service, bool threaded)
    : machine_(machine), irq_(machine.irq()), service_(service) {
  connections_.reserve(sim::IrqController::kLines);
  irq_.set_listener(&SimInterrupts::on_edge, this);
  if (threaded) thread_ = std::thread([this] { run(); });
}

SimInterrupts::~SimInterrupts() {
  irq_.set_listener(nullptr, nullptr);
  stopping_.store(true, std::memory_order_release);
  {
    std::lock_guard lock(wake_mutex_);
    stop_ = true;
  }
  wake_cv_.notify_all();
  idle_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SimInterrupts::on_edge(void *self, int) {
  static_cast<SimInterrupts *>(self)->wake();
}

void SimInterrupts::wake() {
  {
    std::lock_guard lock(wake_mutex_);
    wake_ = true;
  }
  wake_cv_.notify_all();
}

bool SimInterrupts::connect(uint32_t int_handle, uint32_t irq, uint8_t board) {
  // A number outside the machine's lines names a line that never rises.
  int number = irq < static_cast<uint32_t>(sim::IrqController::kLines) ? static_cast<int>(irq) : -1;
  sim::IrqLine &line = machine_.irq_line(number);
  {
    std::lock_guard lock(connections_mutex_);
    connections_.push_back({int_handle, &line, board, false, 0});
  }
  wake(); // the line may be asserted already
  return true;
}

void SimInterrupts::disconnect(uint32_t int_handle) {
  std::lock_guard lock(connections_mutex_);
  std::erase_if(connections_, [&](const Connection &c) { return c.handle == int_handle; });
}

void SimInterrupts::unmask(uint8_t board) {
  {
    std::lock_guard lock(connections_mutex_);
    for (Connection &c : connections_)
      if (c.board == board) c.masked = false;
  }
  wake();
}

void SimInterrupts::retry() {
  std::lock_guard lock(connections_mutex_);
  for (Connection &c : connections_)
    c.masked = false;
}

uint32_t SimInterrupts::deliver() {
  struct Pending {
    uint32_t handle;
    uint8_t board;
    uint32_t edges;
  };
  uint32_t serviced = 0;
  // A pass is bounded: a source that requests again as fast as it is served (a counter
  // faster than its service, a board gone whose status reads all ones) would otherwise
  // hold the pass, and with it a virtual sleep, forever. What is left is the next
  // pass's: the lines stay asserted.
  for (uint32_t round = 0; round < kMaxRounds && !stopping_.load(std::memory_order_acquire);
       ++round) {
    Pending pending[sim::IrqController::kLines];
    uint32_t count = 0;
    {
      std::lock_guard lock(connections_mutex_);
      for (const Connection &c : connections_) {
        if (count == sim::IrqController::kLines) break;
        sim::IrqLine::Snapshot line = c.line->snapshot();
        if (line.asserted && (!c.masked || line.edges != c.masked_edges))
          pending[count++] = {c.handle, c.board, line.edges};
      }
    }
    if (count == 0) return serviced;
    for (uint32_t i = 0; i < count; ++i) {
      bool claimed;
      {
        // The routine runs between two accesses of the interrupted program, as on a
        // processor: it may select a page and put it back.
        sim::IoSpace::Exclusive bus(machine_.io());
        claimed = service_.interrupt(pending[i].board);
      }
      if (claimed) ++serviced;
      std::lock_guard lock(connections_mutex_);
      for (Connection &c : connections_) {
        if (c.handle != pending[i].handle) continue;
        c.masked = !claimed;
        c.masked_edges = pending[i].edges;
      }
    }
  }
  return serviced;
}

int SimInterrupts::raise_priority(int priority) {
  return set_thread_realtime(thread_, priority);
}

void SimInterrupts::wait_idle() {
  if (!thread_.joinable()) {
    deliver();
    return;
  }
  uint64_t ticket;
  {
    std::lock_guard lock(wake_mutex_);
    ticket = ++requested_;
    wake_ = true;
  }
  wake_cv_.notify_all();
  // A pass takes microseconds: spin a little before sleeping on it.
  for (int spin = 0; spin < kSpins; ++spin)
    if (completed_.load(std::memory_order_acquire) >= ticket) return;
  std::unique_lock lock(wake_mutex_);
  idle_cv_.wait(lock,
                [&] { return completed_.load(std::memory_order_acquire) >= ticket || stop_; });
}

// Asked without any lock held: syncing a device may raise a line, whose listener
// takes wake_mutex_.
std::chrono::steady_clock::time_point SimInterrupts::next_wake() {
  auto now = std::chrono::steady_clock::now();
  sim::Clock &clock = machine_.clock();
  uint64_t next = machine_.next_event_ns();
  uint64_t at = clock.now_ns();
  uint64_t longest = std::chrono::nanoseconds(kLongestNap).count();
  uint64_t nap = next > at ? std::min(next - at, longest) : 0; // kNever: the longest
  return now + std::chrono::nanoseconds(nap);
}

// On virtual time the clock's owner syncs the devices (a virtual sleep walks their
// deadlines); the thread only delivers what they raise.
void SimInterrupts::run() {
  bool real = machine_.clock().mode() == sim::Clock::Mode::Real;
  if (real) make_wakeups_precise();
  for (;;) {
    auto wake_at = real ? next_wake() : std::chrono::steady_clock::time_point::max();
    uint64_t ticket;
    // The next request usually follows within microseconds: spin a little first.
    for (int spin = 0; spin < kSpins && !wake_.load(std::memory_order_acquire); ++spin) {
    }
    auto ready = [this] { return wake_ || stop_; };
    if (real) {
      // To just before the device's deadline asleep (the timer slack off), the rest of
      // the way polling: a sleep alone ends 50 us or more late on a loaded host, half
      // of the 100 us the FIFO lasts above its threshold at the fastest pacing.
      bool woken;
      {
        std::unique_lock lock(wake_mutex_);
        woken = wake_cv_.wait_until(lock, wake_at - std::chrono::nanoseconds(kWakeSpinNs), ready);
      }
      if (!woken) {
        auto deadline = std::chrono::nanoseconds(wake_at.time_since_epoch()).count();
        spin_until_ns(static_cast<uint64_t>(deadline), wake_);
      }
    }
    {
      std::unique_lock lock(wake_mutex_);
      if (!real) wake_cv_.wait(lock, ready);
      if (stop_) return;
      wake_ = false;
      ticket = requested_;
    }
    if (real) {
      machine_.sync();
      retry(); // at most once per wake, so a line nobody can serve does not spin
    }
    deliver();
    {
      std::lock_guard lock(wake_mutex_);
      completed_.store(ticket, std::memory_order_release);
    }
    idle_cv_.notify_all();
  }
}

} // namespace brd
