// sbc_watchdog.h - the watchdogs of the single-board computers at their fixed ports:
// the four registers at 0x25C-0x25F of MIRADA, MIRADAII, MIRADAIII and VANTIS, and
// ZELD's index and data registers at 0x218/0x219.
#pragma once

#include "watchdog_device.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

/// Registers at 0x25C (offset 0) to 0x25F (offset 3). The watchdog runs while control
/// bit 4 is set; it expires the period after the last control write that set the bit or
/// the last trigger.
class SbcWatchdog : public WatchdogDevice {
public:
  static constexpr uint32_t kPort = 0x25C, kLength = 4;
  static constexpr uint32_t kTrigger = 0; // W: kTriggerValue restarts the period
  static constexpr uint32_t kPeriod = 1;  // R/W: timer value in bits 7-4
  static constexpr uint32_t kOptions = 2; // R/W: options byte, kept
  static constexpr uint32_t kControl = 3; // R/W: bit 4 = enabled (a write with it restarts)
  static constexpr uint8_t kTriggerValue = 0x10;
  static constexpr uint8_t kEnable = 0x10;
  /// The timer value counts tenths of a second; 0 stands for the full count of 16, as a
  /// 4-bit counter loaded with 0 runs through all its states. The library only writes the
  /// value; the unit is the model's choice, short so that a test on the real clock
  /// waits little for an expiry.
  static constexpr uint64_t kUnitNs = 100000000u;

  /// `model` names the board in the report line.
  SbcWatchdog(Clock &clock, const std::string &model);

  /// Period that the value in the period register stands for.
  uint64_t period_ns() const;
  uint8_t options() const { return options_; }

protected:
  uint8_t read_reg(uint32_t offset, uint64_t now, Fault &fault) override;
  void write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) override;
  void power_on() override;

private:
  uint8_t period_ = 0, options_ = 0, control_ = 0;
};

/// ZELD: a register is written by writing its number to 0x218 and its value to 0x219
/// (read the same way). Registers 12-13 hold the first stage's count in milliseconds
/// (0 = 65536), 14 the second stage's (0 = 256), 17 bit 3 leaves the second stage out,
/// 16 is the control: bits 4 and 5 load the counts of stages 1 and 2 into the counter,
/// bit 0 runs it (bit 1 with a second stage). Register 15 is kept.
class ZeldWatchdog : public WatchdogDevice {
public:
  static constexpr uint32_t kPort = 0x218, kLength = 2;
  static constexpr uint32_t kIndex = 0, kData = 1;
  static constexpr uint8_t kCountLow = 12, kCountHigh = 13, kCount2 = 14, kMask = 15, kControl = 16,
                           kOptions = 17;
  static constexpr uint8_t kRun = 0x01, kRun2 = 0x02, kLoad = 0x10, kLoad2 = 0x20;
  static constexpr uint8_t kSingleStage = 0x08; // register 17
  static constexpr uint64_t kMsNs = 1000000u;

  explicit ZeldWatchdog(Clock &clock);

  uint8_t reg(uint8_t index) const;
  /// The period the loaded counts give.
  uint64_t period_ns() const;

protected:
  uint8_t read_reg(uint32_t offset, uint64_t now, Fault &fault) override;
  void write_reg(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) override;
  void power_on() override;

private:
  void write_control(uint8_t value, uint64_t now);

  uint8_t index_ = 0;
  std::array<uint8_t, 32> regs_{};
  uint32_t loaded_ = 0, loaded2_ = 0; // counts in the counter
};

} // namespace sim
