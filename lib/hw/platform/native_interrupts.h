// native_interrupts.h - interrupts of real boards from user space, on one service
// thread. A board whose interrupt has a UIO node (BRDLIB_UIO_IRQ<N>=/dev/uioM) is
// served per event: the thread waits for the node to be readable, reads the interrupt
// count, runs the family's routine and enables the interrupt again by writing 1. A
// board without one is polled every BRDLIB_POLL_US microseconds (default 100): its
// family's routine runs when the family's work question, read from the board's status
// registers, says there is work.
#pragma once

#include "hw/service/interrupt_source.h"
#include "hw/service/service.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brd::native {

/// Where a UIO node's events are read (4 bytes: the interrupt count) and where the
/// interrupt is enabled again (4 bytes: 1). For a node both are its one descriptor.
struct UioChannel {
  int read_fd = -1;
  int enable_fd = -1;
  bool owned = false; // closed at the disconnect
};

/// BRDLIB_POLL_US, default 100.
uint32_t poll_interval_us();
/// BRDLIB_UIO_IRQ<irq>, "" when not set.
std::string uio_node_for(uint32_t irq);

class NativeInterrupts : public service::InterruptSource {
public:
  using WakeObserver = void (*)(void *context, int64_t late_ns);

  NativeInterrupts(service::Service &service, uint32_t poll_us);
  /// Stops the service thread; nothing is served after.
  ~NativeInterrupts() override;
  NativeInterrupts(const NativeInterrupts &) = delete;
  NativeInterrupts &operator=(const NativeInterrupts &) = delete;

  /// The UIO node the environment names for `irq`, else the poll. False when a node is
  /// named but cannot be opened (the reason is written to standard error).
  bool connect(uint32_t int_handle, uint32_t irq, uint8_t board) override;
  void disconnect(uint32_t int_handle) override;
  void unmask(uint8_t) override {}

  bool connect_uio(uint32_t int_handle, UioChannel channel, uint8_t board);
  void connect_polled(uint32_t int_handle, uint8_t board);

  /// Raises the service thread to SCHED_FIFO; 0 or the errno of the refusal.
  int raise_priority(int priority);
  /// Told how late each poll's wake-up came (benchmarks).
  void set_wake_observer(WakeObserver observer, void *context);
  uint32_t poll_us() const { return poll_us_; }

private:
  struct Connection {
    uint32_t handle;
    uint8_t board;
    bool polled;
    UioChannel channel;
    bool dead; // the channel ended or failed: no longer waited on
    uint64_t id;
  };

  void run();
  void wake();
  void serve_events(const std::vector<uint64_t> &ready);
  void poll_boards();

  service::Service &service_;
  const uint32_t poll_us_;
  int wake_fd_ = -1;
  std::mutex mutex_; // the connections; held while a routine runs for one of them
  std::vector<Connection> connections_;
  uint64_t next_id_ = 1;
  std::atomic<bool> stop_{false};
  std::atomic<WakeObserver> observer_{nullptr};
  std::atomic<void *> observer_context_{nullptr};
  std::thread thread_;
};

} // namespace brd::native
