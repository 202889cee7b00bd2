// watchdog_block.h - model of the watchdog register block that the watchdog demo
// drives on a single-board computer (machine-file model WDOGBLOCK): two 24-bit
// counters loaded by bytes, a page register that must see 0x80 then 0x86 before
// each register write, a control register and a reload register.
#pragma once

#include "../clock.h"
#include "../device.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace sim {

class ModelRegistry;

/// Two-stage watchdog: when started or reloaded, counter 0 runs for its load value
/// in milliseconds, then counter 1 for its own; when both have run out while the
/// watchdog is enabled, the machine resets (reported, and the block returns to its
/// power-on state).
class WatchdogBlock : public Device {
public:
  // Register offsets from the block's base; every register is 8 bits wide.
  static constexpr uint32_t kCounter0 = 0x00; // +0..+2: counter 0 bits 0-7, 8-15, 16-23
  static constexpr uint32_t kCounter1 = 0x04; // +0..+2: counter 1 bits 0-7, 8-15, 16-23
  static constexpr uint32_t kPage = 0x0C;     // page register, opens one write
  static constexpr uint32_t kReload = 0x0D;   // write kReloadCounters: restart the counters
  static constexpr uint32_t kControl = 0x18;  // kControlRun starts, 0 stops
  static constexpr uint32_t kLength = 0x20;   // ports decoded by the block

  static constexpr uint8_t kPageFirst = 0x80;  // first byte of the page pair
  static constexpr uint8_t kPageSecond = 0x86; // second byte: the block is open
  static constexpr uint8_t kReloadCounters = 0x01;
  static constexpr uint8_t kControlRun = 0x02;

  explicit WatchdogBlock(Clock &clock);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  /// Power-on state: stopped, counters 0, block closed.
  void reset();

  // Test-facing side.
  /// Load value of counter 0 or 1 (24 bits).
  uint32_t counter(int n) const;
  bool running() const;
  uint32_t reloads() const;
  /// Writes refused: not preceded by the page pair, or not 8 bits wide.
  uint32_t refused_writes() const;
  /// Resets caused by the watchdog so far, counting one that is due by now.
  uint32_t resets();
  /// Called (outside the block's lock) when a watchdog reset happens.
  void on_reset(std::function<void()> report);

private:
  enum class PageState : uint8_t { Closed, First, Open };

  void power_on();
  // Notices an expiry that is due; returns true when the machine has reset.
  bool expire_if_due();
  void restart_period();
  bool write_register(uint32_t offset, uint8_t value);

  Clock &clock_;
  mutable std::mutex mutex_;
  std::function<void()> report_;
  uint32_t counters_[2]{};
  uint8_t page_ = 0;
  PageState page_state_ = PageState::Closed;
  uint8_t control_ = 0;
  uint64_t period_start_ns_ = 0;
  uint32_t reloads_ = 0;
  uint32_t refused_ = 0;
  uint32_t resets_ = 0;
};

/// Makes WDOGBLOCK known to machine files.
void register_watchdog_block(ModelRegistry &registry);

} // namespace sim
