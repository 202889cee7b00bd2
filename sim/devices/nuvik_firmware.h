// nuvik_firmware.h - model of the firmware of the serial-attached board NUVIK (type
// 43): request frames "22", command, length, payload; two digital ports, an EEPROM,
// the watchdog and PWM settings kept as sent; replies to the two reads.
#pragma once

#include "../machine.h"
#include "../pty_line.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ModelRegistry;

class NuvikFirmware : public LinePeer {
public:
  static constexpr uint8_t kSync = 0x32;    // every frame begins with two ("22")
  static constexpr uint8_t kFlagged = 0xFF; // the length byte of a failed reply
  static constexpr size_t kHeader = 4;      // sync, sync, command, payload length

  // Commands: payload bytes; reply.
  static constexpr uint8_t kWriteEeprom = 0x03;    // address low, high, data
  static constexpr uint8_t kReadEeprom = 0x05;     // address low, high; reply: the byte
  static constexpr uint8_t kSetPortConfig = 0x07;  // port, configuration
  static constexpr uint8_t kOutputByte = 0x09;     // port, value
  static constexpr uint8_t kInputByte = 0x0B;      // port; reply: the port's pins
  static constexpr uint8_t kPwmConfig = 0x0F;      // four bytes, kept
  static constexpr uint8_t kWatchdogEnable = 0x17; // the timer byte

  static constexpr int kPorts = 2;
  static constexpr size_t kEepromSize = 0x10000; // a 16-bit address
  static constexpr uint8_t kErased = 0xFF;       // a fresh EEPROM's bytes

  NuvikFirmware();

  /// Takes the bytes off the line; every whole frame is answered in `reply` (a
  /// frame's bytes may come in several pieces). Bytes before a frame's "22" are
  /// dropped; a frame the firmware does not know, or of the wrong length, is ignored.
  void receive(const uint8_t *bytes, size_t count, std::vector<uint8_t> &reply) override;
  /// Power-on: inputs 0, outputs and configurations 0, EEPROM erased, no watchdog,
  /// PWM bytes 0; the fault settings stay.
  void reset();

  // Test-facing side.
  void set_input(int port, uint8_t value);
  /// Replies to `command` carry kFlagged as their length; nullopt: none.
  void set_failing(std::optional<uint8_t> command);
  /// A silent firmware takes frames and answers none.
  void set_silent(bool silent);
  uint8_t output(int port) const;
  uint8_t config(int port) const;
  uint8_t eeprom(uint16_t address) const;
  void set_eeprom(uint16_t address, uint8_t value);
  /// The timer byte of the last watchdog enable; nullopt before any.
  std::optional<uint8_t> watchdog() const;
  std::array<uint8_t, 4> pwm() const;
  /// Whole frames taken since power-on, answered or not.
  uint64_t frames() const;

private:
  void frame(uint8_t command, const uint8_t *payload, uint8_t length, std::vector<uint8_t> &reply);
  void answer(uint8_t command, uint8_t value, std::vector<uint8_t> &reply) const;

  mutable std::mutex mutex_; // the line's thread and the tests
  std::vector<uint8_t> pending_;
  std::array<uint8_t, kPorts> inputs_{};
  std::array<uint8_t, kPorts> outputs_{};
  std::array<uint8_t, kPorts> configs_{};
  std::vector<uint8_t> eeprom_;
  std::optional<uint8_t> watchdog_;
  std::array<uint8_t, 4> pwm_{};
  uint64_t frames_ = 0;
  std::optional<uint8_t> failing_;
  bool silent_ = false;
};

/// The board on a machine's serial line: its firmware served on a pseudo-terminal.
class NuvikBoard : public SerialBoard {
public:
  /// Null when no pseudo-terminal can be had; `*error` says why.
  static std::unique_ptr<NuvikBoard> open(std::string *error);

  NuvikFirmware &firmware() { return firmware_; }
  const std::string &terminal() const override { return line_->terminal(); }

private:
  NuvikBoard() = default;
  NuvikFirmware firmware_;
  std::unique_ptr<PtyLine> line_; // after the firmware: stopped before it goes
};

/// Makes NUVIK known to machine files: keys din0, din1 (the ports' inputs) and fail
/// (the command whose replies are flagged). BASE is not used.
void register_nuvik(ModelRegistry &registry);

} // namespace sim
