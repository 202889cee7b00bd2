// two_timer_watchdog.h - the two-timer watchdog of the QUILLAZ and QUILLA single-board
// computers at fixed ports: the first timer behind an index register at 0x22 and a data
// register at 0x23, the second at ports 0x67-0x6C. Offsets are the port numbers: the
// model is reached through windows at 0x22 and 0x67 (attach()).
#pragma once

#include "../io_space.h"
#include "port_window.h"
#include "watchdog_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class TwoTimerWatchdog : public WatchdogDevice {
public:
  // First timer: register r is reached by writing r to kIndex, then reading or writing kData.
  static constexpr uint32_t kIndex = 0x22, kData = 0x23;
  // The library writes kUnlockValue to 0x13 before most of its writes and 0 after,
  // but also stops the timer through 0x37 without it: the register is kept and gates
  // nothing, so that every write the operations make does what it says.
  static constexpr uint8_t kLock = 0x13;
  static constexpr uint8_t kControl1 = 0x37; // bit 6 = running (a write with it restarts)
  static constexpr uint8_t kOptions1 = 0x38; // options, kept
  static constexpr uint8_t kCount1 = 0x39;   // 0x39-0x3B: count bits 0-7, 8-15, 16-23
  static constexpr uint8_t kTrigger1 = 0x3C; // bit 6 restarts the count (reads back 0)
  static constexpr uint8_t kUnlockValue = 0xC5;
  // Second timer.
  static constexpr uint32_t kTrigger2 = 0x67; // W: kTrigger2Value restarts the count
  static constexpr uint32_t kControl2 = 0x68; // bit 6 = running (a write with it restarts)
  static constexpr uint32_t kOptions2 = 0x69; // options, kept
  static constexpr uint32_t kCount2 = 0x6A;   // 0x6A-0x6C: count bits 0-7, 8-15, 16-23
  static constexpr uint8_t kTrigger2Value = 0xAA;
  static constexpr uint8_t kRun = 0x40;
  /// Both timers count a 320 kHz clock: a timer value's 32000 counts are a tenth of a
  /// second (the clock is the model's choice, fast so that a test on the real clock waits
  /// little for an expiry). A count of 0 stands for the full 2^24.
  static constexpr uint64_t kTickNs = 3125;

  /// `model` names the board in the report lines ("MODEL timer 1 at 0x22").
  TwoTimerWatchdog(Clock &clock, const std::string &model);

  /// Attaches the windows at 0x22-0x23 and 0x67-0x6C.
  void attach(IoSpace &io);

  /// First-timer register `index` as stored.
  uint8_t reg(uint8_t index) const;
  /// Second-timer port 0x68-0x6C as stored.
  uint8_t port(uint32_t port) const;
  /// The period of timer `n` (0 or 1) that its count registers give now.
  uint64_t period_ns(int n) const;

protected:
  uint8_t read_reg(uint32_t offset, uint64_t now, Fault &fault) override;
  void write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) override;
  void power_on() override;

private:
  void write_first(uint8_t reg, uint8_t value, uint64_t now);

  uint8_t index_ = 0;
  std::array<uint8_t, 256> regs_{}; // first timer
  std::array<uint8_t, 6> second_{}; // ports 0x67-0x6C (0x67 unused)
  PortWindow first_window_{*this, kIndex};
  PortWindow second_window_{*this, kTrigger2};
};

} // namespace sim
