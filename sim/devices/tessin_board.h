// tessin_board.h - minimal model of the PCI board TESSIN (type 37): a 64-byte I/O
// window that reads back what is written, with the watchdog at offsets 60-62, found
// on the PCI bus by its vendor and device IDs.
#pragma once

#include "store_board.h"

#include <cstdint>

namespace sim {

class Machine;
class ModelRegistry;

class TessinBoard : public StoreBoard {
public:
  static constexpr uint32_t kLength = 64;
  static constexpr uint16_t kVendorId = 0x6D2F, kDeviceId = 0x0800;
  static constexpr uint32_t kWdTimer = 60;   // R/W period in tenths of a second (0 = 256)
  static constexpr uint32_t kWdOptions = 61; // R/W options, kept
  static constexpr uint32_t kWdCommand = 62; // W kWdEnable, kWdDisable, kWdTrigger;
                                             // R bit 2 while the watchdog runs
  static constexpr uint8_t kWdEnable = 4, kWdDisable = 2, kWdTrigger = 1;
  /// The unit is the model's choice, short for tests on the real clock.
  static constexpr uint64_t kUnitNs = 100000000u;

  /// `base` (its I/O range) labels the watchdog's report line.
  TessinBoard(Clock &clock, uint32_t base);

  uint64_t watchdog_period_ns() const;

protected:
  bool read_special(uint32_t offset, uint64_t now, uint8_t &value, Fault &fault) override;
  bool write_special(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) override;
  void watchdog_power_on() override;

private:
  uint64_t period_locked() const;
};

/// Adds a TESSIN card: its window at `base` and a PCI card at `slot` (bus 0, function 0)
/// with that I/O range and, when `irq` is given, that interrupt line.
TessinBoard &add_tessin_board(Machine &machine, uint32_t base, uint32_t slot, int irq = -1);

/// Makes TESSIN known to machine files (keys slot and irq; slot 0 when not given).
void register_tessin(ModelRegistry &registry);

} // namespace sim
