// store_board.h - the frame of a minimal board model: a window of 8-bit registers that
// read back what was written, a watchdog countdown inside the window, an access log;
// each board decodes the few registers whose behaviour matters on top of it.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "access_log.h"
#include "watchdog_timer.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class StoreBoard : public Device {
public:
  using Fault = AccessFault;
  using Access = LoggedAccess;

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void sync() override;
  uint64_t next_event_ns() override;

  // --- test-facing side --------------------------------------------------------------
  /// The register byte at `offset` as stored.
  uint8_t reg(uint32_t offset) const;
  /// The watchdog, brought up to the clock.
  WatchdogState watchdog();
  void on_watchdog_report(std::function<void(const std::string &line)> report);
  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void clear_log();

protected:
  StoreBoard(Clock &clock, uint32_t length, std::string watchdog_label);

  /// A register with behaviour of its own: true when handled (the lock held, the
  /// watchdog brought up to `now`). Unhandled offsets read back what was written.
  virtual bool read_special(uint32_t offset, uint64_t now, uint8_t &value, Fault &fault) = 0;
  virtual bool write_special(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) = 0;
  /// The watchdog expired: its registers go back to their power-on values.
  virtual void watchdog_power_on() = 0;

  /// The frame's lock, for a board's own test-facing calls.
  std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }

  std::vector<uint8_t> regs_;
  WatchdogTimer timer_;

private:
  void poll(uint64_t now);

  Clock &clock_;
  mutable std::mutex mutex_;
  AccessLog log_;
};

} // namespace sim
