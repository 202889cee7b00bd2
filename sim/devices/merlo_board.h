// merlo_board.h - model of the AM9513 counter boards MERLO (type 7) and NAVILAB (type
// 29): two AM9513A chips on a 4 MHz oscillator, an 8-bit digital I/O port and an
// interrupt enable, in an 8-byte window. Counters are numbered 1-10 as on the board's
// connector: 1-5 are chip 1's, 6-10 chip 2's.
//
// Board wiring: every counter's source and gate inputs come to the connector; a signal
// put on counter N (the machine file's clkN=HZ) drives both its source and its gate pin.
// Undriven inputs are pulled high. Chip 1's GATE5 is linked to chip 1's OUT4 while no
// signal drives it, so that counter 4's gate interval gates counter 5 (the frequency
// measurement); a signal on counter 5 replaces the link (the period measurement).
#pragma once

#include "../clock.h"
#include "../device.h"
#include "access_log.h"
#include "am9513.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ModelRegistry;

class MerloBoard : public Device {
public:
  using Fault = AccessFault;
  using Access = LoggedAccess;

  static constexpr uint32_t kLength = 8;
  static constexpr uint32_t kData1 = 0;       // R/W chip 1 data port
  static constexpr uint32_t kCommand1 = 1;    // W chip 1 command, R its status
  static constexpr uint32_t kDio = 3;         // R/W digital I/O byte, while chip 1 points at 0x1F
  static constexpr uint32_t kData2 = 4;       // R/W chip 2 data port
  static constexpr uint32_t kCommand2 = 5;    // W chip 2 command, R its status
  static constexpr uint32_t kIntEnable = 6;   // W bit 0 enables the interrupt, while chip 2
                                              // points at 0x1F
  static constexpr uint8_t kSelectAux = 0x1F; // the chips' status element selects 3 and 6
  static constexpr int kCounters = 10;

  explicit MerloBoard(Clock &clock);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;

  // --- test-facing side (counter 1-10, chip 1-2; every answer at the clock's time) -------
  /// A square wave of `hz` on counter `counter`'s source and gate pins.
  void drive_counter(int counter, uint64_t hz);
  bool out(int counter);
  uint16_t count(int counter);
  bool armed(int counter);
  uint16_t mode(int counter) const;
  uint16_t load(int counter) const;
  uint16_t hold(int counter) const;
  uint16_t alarm(int chip, int n) const;
  uint16_t master_mode(int chip) const;
  uint8_t status(int chip);
  uint8_t digital_output() const;
  /// What the port's pins read; without it a read gives the last byte written.
  void set_digital_input(uint8_t value);
  uint8_t int_enable() const;

  std::vector<Access> log() const;
  std::vector<Access> faults() const;
  void keep_log(bool on);
  void clear_log();

private:
  Am9513 &chip_of(int counter) { return chips_[(counter - 1) / Am9513::kCounters]; }
  const Am9513 &chip_of(int counter) const { return chips_[(counter - 1) / Am9513::kCounters]; }
  static int local(int counter) { return (counter - 1) % Am9513::kCounters + 1; }
  uint8_t read_locked(uint32_t offset, uint64_t now, Fault &fault);
  void write_locked(uint32_t offset, uint8_t value, uint64_t now, Fault &fault);

  Clock &clock_;
  mutable std::mutex mutex_;
  Am9513 chips_[2];
  uint8_t dio_out_ = 0;
  std::optional<uint8_t> dio_in_;
  uint8_t int_enable_ = 0;
  AccessLog log_;
};

/// Makes MERLO and NAVILAB known to machine files (keys irq, clk1-clk10, din0).
void register_merlo_boards(ModelRegistry &registry);

} // namespace sim
