// quillaz_board.h - model of the QUILLAZ single-board computer (type 40): two 8-bit
// digital ports at the fixed ports 0x78 and 0x79 with their direction registers at
// 0x98-0x9A and 0x7A, and the two-timer watchdog at 0x22/0x23 and 0x67-0x6C. Nothing
// sits at a base address: the machine-file line's BASE is not used.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../io_space.h"
#include "access_log.h"
#include "port_window.h"
#include "two_timer_watchdog.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class ModelRegistry;

/// Offsets are port numbers; the board answers through windows (attach()).
class QuillazBoard : public Device {
public:
  using Fault = AccessFault;
  using Access = LoggedAccess;

  static constexpr uint32_t kPortA = 0x78; // R/W port 0 (ID 1)
  static constexpr uint32_t kPortB = 0x79; // R/W ports 1 and 2 (ID 2)
  static constexpr uint32_t kMode = 0x7A;  // R/W: bit 0 port A input, bit 1 port B input
  static constexpr uint32_t kDirA = 0x98;  // R/W: per bit, 1 input, 0 output
  static constexpr uint32_t kDirB = 0x99;
  static constexpr uint32_t kUnlock = 0x9A; // R/W: kUnlockValue opens 0x98, 0x99, 0x7A
  static constexpr uint8_t kUnlockValue = 0xFF;

  /// `model` names the board in the watchdog's report lines (QUILLA carries the same
  /// chipset).
  explicit QuillazBoard(Clock &clock, const std::string &model = "QUILLAZ");

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  void sync() override { watchdog_.sync(); }
  uint64_t next_event_ns() override { return watchdog_.next_event_ns(); }
  /// Power-on state: every bit an input, latches 0, configuration locked.
  void reset();

  /// Attaches the port windows and the watchdog's at their fixed ports.
  void attach(IoSpace &io);

  // --- test-facing side --------------------------------------------------------------
  /// The lines outside library port `port` (0: 0x78; 1 and 2: 0x79).
  void set_digital_input(int port, uint8_t value);
  /// The output latch of library port `port`.
  uint8_t digital_output(int port) const;
  /// The bits of library port `port` that drive their latch.
  uint8_t output_mask(int port) const;
  TwoTimerWatchdog &watchdog() { return watchdog_; }
  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void clear_log();

private:
  static int physical(int port) { return port == 0 ? 0 : 1; }
  uint8_t mask_locked(int p) const;

  mutable std::mutex mutex_;
  std::array<uint8_t, 2> out_{}, in_{}, dir_{};
  uint8_t mode_ = 0, unlock_ = 0;
  AccessLog log_;
  TwoTimerWatchdog watchdog_;
  PortWindow data_window_{*this, kPortA};
  PortWindow config_window_{*this, kDirA};
};

/// Makes QUILLAZ known to machine files (keys din0-din2; din1 and din2 both name the
/// lines of 0x79).
void register_quillaz(ModelRegistry &registry);

} // namespace sim
