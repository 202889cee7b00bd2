// wispdioq_board.h - behavioural model of the WISPDIOQ ISA board: sixteen registers, +15
// the page register (pages 0-2). Page 0: six ports, their lock bits and the sub-page
// of registers 8-10 (edge configuration, enables and latched edges of ports 0-2), the
// configuration EEPROM with its unlock and busy bit; page 1: four serial ports'
// configuration and address registers, the serial interrupt status address, the
// pull-up/down configuration, the capability bits, LED and identification; page 2:
// the direction registers. The edges of enabled lines of ports 0-2 latch and give the
// IRQ line a rising edge.
#pragma once

#include "../clock.h"
#include "../device.h"
#include "../irq.h"
#include "access_log.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class ModelRegistry;

struct WispdioqConfig {
  std::optional<uint8_t> id;   // page 1 register 11; default kBoardId
  uint8_t capabilities = 0xE0; // page 1 register 10 bits 5 DioDirect, 6 SerialAddrConfig,
                               // 7 SerialConfig
};

class WispdioqBoard : public Device, public LoggingModel {
public:
  static constexpr uint32_t kLength = 16;
  static constexpr uint32_t kPageRegister = 15; // R/W pages 0-2

  // Page 0.
  static constexpr uint32_t kLockSubPage = 7; // bits 0-5 lock ports 0-5; bits 6-7 sub-page
  static constexpr uint32_t kPortRegs = 8;    // 8-10: ports 0-2 on the selected sub-page
  static constexpr uint32_t kEeUnlock = 11;   // W unlock sequence, before every write
  static constexpr uint32_t kEeAddress = 12;
  static constexpr uint32_t kEeData = 13;
  static constexpr uint32_t kEeCommand = 14; // W 0xC0 read, 0x80 write; R bit 5 busy
  // Page 1.
  static constexpr uint32_t kSerialAddress = 4; // 4-7; 0-3 the configuration bytes
  static constexpr uint32_t kSerialIntAddress = 8;
  static constexpr uint32_t kPullUpDown = 9;    // bit n: undriven lines of port n pulled up
  static constexpr uint32_t kCapabilities = 10; // R capabilities; W LED state (1 lit)
  static constexpr uint32_t kBoardIdReg = 11;   // 11-14 R identification

  static constexpr uint8_t kBoardId = 0x10;
  static constexpr uint8_t kIdValues[3] = {0x21, 0x22, 0x23}; // registers 12-14
  static constexpr uint8_t kDioDirect = 0x20;
  static constexpr uint8_t kUnlock[2] = {0xA5, 0x5A};
  static constexpr uint8_t kEeRead = 0xC0, kEeWrite = 0x80, kEeBusy = 0x20;
  static constexpr uint64_t kEepromReadNs = 20000, kEepromWriteNs = 5000000;
  static constexpr int kPorts = 6, kEdgePorts = 3;

  WispdioqBoard(Clock &clock, WispdioqConfig config, IrqLine *irq = nullptr);

  uint32_t read(uint32_t offset, Width width) override;
  void write(uint32_t offset, Width width, uint32_t value) override;
  /// Power-on state; inputs, EEPROM and capabilities stay.
  void reset();

  // --- test-facing side --------------------------------------------------------------

  /// Drives the lines of `port` from outside (nullopt: nothing drives them).
  void set_digital_input(int port, std::optional<uint8_t> value);
  uint8_t digital_output(int port) const; // the output latch
  uint8_t direction_mask(int port) const;
  /// What the lines of `port` are at: driven outputs, outside drive, else pull-up/down.
  uint8_t lines(int port) const;
  uint8_t page() const;
  uint8_t sub_page() const;
  uint8_t lock_bits() const;
  uint8_t pull_up_down() const;
  bool led_lit() const;
  uint8_t serial_config(int port) const;
  uint8_t serial_address(int port) const;
  uint8_t serial_int_address() const;
  uint8_t edge_config(int port) const;
  uint8_t edge_enable(int port) const;
  uint8_t edges_latched(int port) const;
  uint8_t eeprom(int address) const;
  void set_eeprom(int address, uint8_t value);
  /// The EEPROM's busy bit never clears.
  void stick_busy(bool stuck = true);

private:
  uint8_t read_locked(uint32_t offset, AccessFault &fault);
  void write_locked(uint32_t offset, uint8_t value, AccessFault &fault);
  uint8_t lines_locked(int port) const;
  bool dio_direct() const { return capabilities_ & kDioDirect; }
  /// Latches the edges that a change of the lines of ports 0-2 made.
  void watch(const std::array<uint8_t, kEdgePorts> &before);
  void eeprom_command(uint8_t value);

  Clock &clock_;
  uint8_t id_, capabilities_;
  IrqLine *irq_;
  mutable std::mutex mutex_;

  uint8_t page_ = 0, lock_sub_ = 0;
  std::array<uint8_t, kPorts> out_{}, dir_{};
  std::array<std::optional<uint8_t>, kPorts> in_{};
  std::array<uint8_t, kEdgePorts> edge_config_{}, edge_enable_{}, latched_{};
  std::array<uint8_t, 4> serial_config_{}, serial_address_{};
  uint8_t serial_int_address_ = 0, pud_ = 0x3F, led_ = 0;
  std::array<uint8_t, 256> eeprom_{};
  uint8_t ee_address_ = 0, ee_data_ = 0;
  int unlock_progress_ = 0;
  bool unlocked_ = false, stuck_ = false;
  uint64_t ee_busy_until_ = 0;
};

/// Makes WISPDIOQ known to machine files: keys irq, id=0xNN, caps=0xNN, dinN=0xBYTE.
void register_wispdioq(ModelRegistry &registry);

} // namespace sim
