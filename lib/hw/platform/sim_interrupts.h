// sim_interrupts.h - interrupt delivery on the simulated platform: the service thread
// that plays the kernel's part, running the interrupt service for every enabled
// interrupt whose line is asserted. On the real clock it also keeps the machine's
// devices up to time, waking at their next deadline, so their lines rise on time.
#pragma once

#include "hw/service/interrupt_source.h"
#include "hw/service/service.h"
#include "sim/machine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace brd {

class SimInterrupts : public service::InterruptSource {
public:
  /// With `threaded`, a service thread delivers; otherwise deliver() does, on the
  /// caller's thread (tests).
  SimInterrupts(sim::Machine &machine, service::Service &service, bool threaded);
  /// Stops the service thread and lets go of the lines.
  ~SimInterrupts() override;
  SimInterrupts(const SimInterrupts &) = delete;
  SimInterrupts &operator=(const SimInterrupts &) = delete;

  /// Delivers the interrupts of the machine's line `irq` (handle `int_handle`) to `board`.
  bool connect(uint32_t int_handle, uint32_t irq, uint8_t board) override;
  void disconnect(uint32_t int_handle) override;
  /// The board's service now has something to do: deliver its asserted lines again
  /// even where the service found nothing to do before.
  void unmask(uint8_t board) override;
  /// Every asserted line is delivered again, once: a service that could not take a
  /// board's data before (its queue was full) may have room now.
  void retry();

  /// Services every asserted interrupt until none is left that the service claims;
  /// returns how many interrupts were serviced.
  uint32_t deliver();
  /// Rounds of one pass of deliver() at most.
  static constexpr uint32_t kMaxRounds = 4096;
  /// Puts the service thread under SCHED_FIFO at `priority`; 0 or the errno of the
  /// refusal (0 without a thread).
  int raise_priority(int priority);
  /// Returns once every interrupt asserted when it was called has been serviced: by
  /// the service thread, or here on the caller's thread when there is none.
  void wait_idle();

private:
  struct Connection {
    uint32_t handle;
    sim::IrqLine *line;
    uint8_t board;
    bool masked;           // the service did not claim it: wait for a new edge
    uint32_t masked_edges; // the line's edge count when it was masked
  };

  static void on_edge(void *self, int line);
  void wake();
  void run();
  std::chrono::steady_clock::time_point next_wake();

  sim::Machine &machine_;
  sim::IrqController &irq_;
  service::Service &service_;
  std::mutex connections_mutex_;
  std::vector<Connection> connections_;
  std::mutex wake_mutex_; // a leaf lock: nothing is taken while it is held
  std::condition_variable wake_cv_;
  std::atomic<bool> wake_{false}; // set under wake_mutex_; read bare while spinning
  bool stop_ = false;
  uint64_t requested_ = 0;             // wait_idle() calls so far
  std::atomic<uint64_t> completed_{0}; // of them, answered by a finished pass of deliver()
  std::condition_variable idle_cv_;
  std::atomic<bool> stopping_{false}; // read by deliver() between interrupts
  std::thread thread_;
};

} // namespace brd
