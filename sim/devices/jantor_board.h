// jantor_board.h - minimal model of the JANTOR board (type 20): its 32-byte window
// reads back what is written, with the detection register at offset 8, five digital
// ports at 16-20 with their configuration and bit commands at 22, and the watchdog at
// 28-31 on page 0 (page register at offset 0).
#pragma once

#include "store_board.h"

#include <array>
#include <cstdint>

namespace sim {

class ModelRegistry;

class JantorBoard : public StoreBoard {
public:
  static constexpr uint32_t kLength = 32;
  static constexpr uint32_t kPage = 0;        // R/W page register
  static constexpr uint32_t kDetect = 8;      // R/W, read back whole
  static constexpr uint32_t kPort0 = 16;      // 16-20: R/W ports 0-4
  static constexpr uint32_t kDioCommand = 22; // W bit 7 clear: bit n makes port n an output;
                                              // bit 7 set: port (6-4), bit (3-1), value (0)
  static constexpr uint32_t kWdCount = 28;    // 28-29: first stage, milliseconds (0 = 65536)
  static constexpr uint32_t kWdCount2 = 30;   // second stage, milliseconds (0 = none)
  static constexpr uint32_t kWdControl = 31;  // bit 5 runs; a write with bit 7 restarts the
                                              // count and changes nothing else
  static constexpr uint8_t kWdRun = 0x20, kWdTrigger = 0x80, kBitCommand = 0x80;
  static constexpr int kPorts = 5;
  static constexpr uint64_t kMsNs = 1000000u;

  /// `base` labels the watchdog's report line.
  JantorBoard(Clock &clock, uint32_t base);

  void set_digital_input(int port, uint8_t value);
  uint8_t digital_output(int port) const;
  uint8_t output_mask(int port) const;
  uint64_t watchdog_period_ns() const;

protected:
  bool read_special(uint32_t offset, uint64_t now, uint8_t &value, Fault &fault) override;
  bool write_special(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) override;
  void watchdog_power_on() override;

private:
  uint64_t period_locked() const;

  std::array<uint8_t, kPorts> out_{}, in_{};
  uint8_t outputs_ = 0; // bit n: port n is an output
};

/// Makes JANTOR known to machine files (keys irq, din0-din4).
void register_jantor(ModelRegistry &registry);

} // namespace sim
