// nuvik_firmware.cpp - the NUVIK firmware's framing and commands, the board on its
// pseudo-terminal, and its machine-file entry.
#include "nuvik_firmware.h"

#include "../machine_file.h"
#include "model_keys.h"

#include <algorithm>

namespace sim {
namespace {

// Emulates a serial device: received bytes collect in pending_ until they form a frame of two sync
// bytes, command, length and payload, which is then carried out against stored ports, EEPROM, PWM
// and watchdog settings. Commands that read append a reply to the caller's buffer. One mutex
// guards this state, so tests can set inputs or inspect results while the line is in use. The
// board joins the firmware to a pseudo-terminal, and registration configures it before giving it
// to the machine.
constexpr size_t kMaxPending = 4096; // a line that never frames is not kept for ever

// The payload length each command takes.
std::optional<uint8_t> length_of(uint8_t command) {
  switch (command) {
  case NuvikFirmware::kWriteEeprom:
    return 3;
  case NuvikFirmware::kReadEeprom:
  case NuvikFirmware::kSetPortConfig:
  case NuvikFirmware::kOutputByte:
    return 2;
  case NuvikFirmware::kInputByte:
  case NuvikFirmware::kWatchdogEnable:
    return 1;
  case NuvikFirmware::kPwmConfig:
    return 4;
  default:
    return std::nullopt;
  }
}

} // namespace

// Addresses taken from two payload bytes index eeprom_ directly, so kEepromSize has to cover 0 to
// 0xFFFF.
NuvikFirmware::NuvikFirmware() : eeprom_(kEepromSize, kErased) {}

void NuvikFirmware::reset() {
  std::lock_guard lock(mutex_);
  // Drops a half-received frame, so that its bytes cannot join the next one. The failing_ and
  // silent_ settings survive a reset.
  pending_.clear();
  inputs_ = {};
  outputs_ = {};
  configs_ = {};
  std::fill(eeprom_.begin(), eeprom_.end(), kErased);
  watchdog_.reset();
  pwm_ = {};
  frames_ = 0;
}

void NuvikFirmware::receive(const uint8_t *bytes, size_t count, std::vector<uint8_t> &reply) {
  std::lock_guard lock(mutex_);
  // A call may bring part of a frame or several frames; whatever is left incomplete waits here for
  // the next call.
  pending_.insert(pending_.end(), bytes, bytes + count);
  size_t at = 0;
  // A single leftover byte is kept, since it may be the first sync byte of a frame still arriving.
  while (pending_.size() - at >= 2) {
    if (pending_[at] != kSync || pending_[at + 1] != kSync) {
      ++at; // not the start of a frame
      continue;
    }
    if (pending_.size() - at < kHeader) break;
    uint8_t length = pending_[at + 3];
    // Waits for the whole payload without moving at, so the next call tests the same frame again
    // from its first sync byte.
    if (pending_.size() - at < kHeader + length) break;
    frame(pending_[at + 2], &pending_[at + kHeader], length, reply);
    // Skips the payload too, whether or not the command was accepted, so that payload bytes are
    // not searched for sync bytes.
    at += kHeader + length;
  }
  // Removed in one go after the loop: frame() is handed a pointer into pending_, which must not
  // change while it runs.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  if (pending_.size() > kMaxPending) pending_.clear();
}

void NuvikFirmware::frame(uint8_t command, const uint8_t *payload, uint8_t length,
                          std::vector<uint8_t> &reply) {
  // Counts each complete frame, including those dropped just below.
  ++frames_;
  // An unknown command has no length and so never equals the one received; it is ignored without a
  // reply, like a wrong length.
  if (length_of(command) != length) return;
  switch (command) {
  case kWriteEeprom:
    // The address comes low byte first: payload 0x34 0x12 0x56 stores 0x56 at 0x1234.
    eeprom_[payload[0] | payload[1] << 8] = payload[2];
    return;
  case kReadEeprom:
    return answer(command, eeprom_[payload[0] | payload[1] << 8], reply);
  case kSetPortConfig:
    if (payload[0] < kPorts) configs_[payload[0]] = payload[1];
    return;
  case kOutputByte:
    if (payload[0] < kPorts) outputs_[payload[0]] = payload[1];
    return;
  case kInputByte:
    // A port out of range gets no reply at all, so the host sees only silence.
    if (payload[0] < kPorts) answer(command, inputs_[payload[0]], reply);
    return;
  case kPwmConfig:
    std::copy(payload, payload + 4, pwm_.begin());
    return;
  case kWatchdogEnable:
    watchdog_ = payload[0];
    return;
  default:
    return;
  }
}

// One payload byte; a flagged reply carries none that means anything.
void NuvikFirmware::answer(uint8_t command, uint8_t value, std::vector<uint8_t> &reply) const {
  // The command has already been carried out by now; silence holds back only the reply.
  if (silent_) return;
  // Matters only for the two commands that reply, the EEPROM read and the input read. The flag
  // takes the place of the length byte, and a zero still follows, so both forms have the same
  // size.
  bool flagged = failing_ == command;
  reply.insert(reply.end(), {kSync, kSync, command, flagged ? kFlagged : uint8_t{1},
                             flagged ? uint8_t{0} : value});
}

void NuvikFirmware::set_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  // The port number wraps round, so kPorts means port 0 again; it must not be negative.
  inputs_[port % kPorts] = value;
}

void NuvikFirmware::set_failing(std::optional<uint8_t> command) {
  std::lock_guard lock(mutex_);
  failing_ = command;
}

void NuvikFirmware::set_silent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

uint8_t NuvikFirmware::output(int port) const {
  std::lock_guard lock(mutex_);
  return outputs_[port % kPorts];
}

uint8_t NuvikFirmware::config(int port) const {
  std::lock_guard lock(mutex_);
  return configs_[port % kPorts];
}

uint8_t NuvikFirmware::eeprom(uint16_t address) const {
  std::lock_guard lock(mutex_);
  return eeprom_[address];
}

void NuvikFirmware::set_eeprom(uint16_t address, uint8_t value) {
  std::lock_guard lock(mutex_);
  eeprom_[address] = value;
}

std::optional<uint8_t> NuvikFirmware::watchdog() const {
  std::lock_guard lock(mutex_);
  // Empty until an enable command arrives; a payload of 0 is stored as 0, which differs from
  // empty.
  return watchdog_;
}

std::array<uint8_t, 4> NuvikFirmware::pwm() const {
  std::lock_guard lock(mutex_);
  return pwm_;
}

uint64_t NuvikFirmware::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::unique_ptr<NuvikBoard> NuvikBoard::open(std::string *error) {
  std::unique_ptr<NuvikBoard> board(new NuvikBoard);
  // The board is built first because the line is opened on its firmware; a failure destroys it on
  // return.
  board->line_ = PtyLine::open(board->firmware_, error);
  if (!board->line_) return nullptr;
  return board;
}

void register_nuvik(ModelRegistry &registry) {
  std::vector<std::string> names = keys::numbered("din", NuvikFirmware::kPorts);
  names.push_back("fail");
  registry.add({"NUVIK", names, [](Machine &machine, const ModelLine &line) -> std::string {
                  if (machine.serial_board()) return "the serial line has a board already";
                  std::string error;
                  // Settings are gathered first and applied once the terminal is open, so a bad
                  // key returns before anything is opened.
                  std::array<std::optional<uint8_t>, NuvikFirmware::kPorts> inputs{};
                  std::optional<uint8_t> failing;
                  for (const auto &[key, value] : line.keys) {
                    auto byte = keys::whole(value, 0xFF);
                    auto n = keys::index_of(key, "din", NuvikFirmware::kPorts);
                    // The key is judged before its value, so an unknown key is reported as such
                    // even when its value is bad too.
                    if (!n && key != "fail") return keys::unknown_key(error, key, "NUVIK"), error;
                    if (!byte) return keys::bad_value(error, key, value), error;
                    (n ? inputs[*n] : failing) = static_cast<uint8_t>(*byte);
                  }
                  std::unique_ptr<NuvikBoard> board = NuvikBoard::open(&error);
                  if (!board) return error;
                  for (int port = 0; port < NuvikFirmware::kPorts; ++port)
                    if (inputs[port]) board->firmware().set_input(port, *inputs[port]);
                  board->firmware().set_failing(failing);
                  // Comes last, because the move leaves board empty.
                  machine.set_serial_board(std::move(board));
                  return "";
                }});
}

} // namespace sim
