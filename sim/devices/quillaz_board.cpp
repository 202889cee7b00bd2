// quillaz_board.cpp - the QUILLAZ ports and their machine-file entry.
#include "quillaz_board.h"

#include "../machine_file.h"
#include "model_keys.h"

namespace sim {

// Decodes byte accesses to two digital ports and their mode, direction and unlock registers, and
// builds the board from a machine-file line. Accesses come through two windows that add their
// first port, so read() and write() compare offsets with absolute port numbers. Both choose a
// register or a fault under mutex_, then log the outcome. The watchdog is attached on its own and
// its accesses do not pass through here.
QuillazBoard::QuillazBoard(Clock &clock, const std::string &model) : watchdog_(clock, model) {
  reset();
}

// The outside lines (in_) and the log are left as they are.
void QuillazBoard::reset() {
  std::lock_guard lock(mutex_);
  out_ = {};
  dir_ = {0xFF, 0xFF};
  // Holds both ports as inputs whatever dir_ says, so a program must clear the port's bit here as
  // well as in dir_ before a latch drives.
  mode_ = 0x03;
  unlock_ = 0;
}

void QuillazBoard::attach(IoSpace &io) {
  io.attach(data_window_, kPortA, 3);
  io.attach(config_window_, kDirA, 3);
  watchdog_.attach(io);
}

// A port drives its latch on the bits its direction register makes outputs, unless
// the mode register holds the whole port as an input.
uint8_t QuillazBoard::mask_locked(int p) const {
  // The caller holds mutex_. With mode 0x02 and dir_[0] 0xF0, port 0 gives 0x0F; port 1 gives 0
  // for any direction.
  return mode_ & (1u << p) ? 0 : static_cast<uint8_t>(~dir_[p]);
}

uint32_t QuillazBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  Fault fault = Fault::None;
  uint32_t value = 0;
  if (width != Width::W8) {
    fault = Fault::Width;
  } else if (offset == kPortA || offset == kPortB) {
    int p = static_cast<int>(offset - kPortA);
    uint8_t m = mask_locked(p);
    value = (out_[p] & m) | (in_[p] & ~m);
  } else if (offset == kMode) {
    value = mode_;
  } else if (offset == kDirA || offset == kDirB) {
    value = dir_[offset - kDirA];
  } else if (offset == kUnlock) {
    value = unlock_;
  } else {
    fault = Fault::Unmapped;
  }
  // Replaced before logging, so the log holds what the caller got.
  if (fault != Fault::None) value = floating_value(width);
  log_.record({false, width, offset, 0, value, fault});
  return value;
}

void QuillazBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  Fault fault = Fault::None;
  auto v = static_cast<uint8_t>(value);
  // These three need unlock_ at 0xFF. The latches and the unlock register are tested earlier in
  // the chain, so they take byte writes even while locked.
  bool configuration = offset == kMode || offset == kDirA || offset == kDirB;
  if (width != Width::W8)
    fault = Fault::Width;
  else if (offset == kPortA || offset == kPortB)
    out_[offset - kPortA] = v;
  else if (offset == kUnlock)
    unlock_ = v;
  else if (configuration && unlock_ != kUnlockValue)
    fault = Fault::Locked;
  else if (offset == kMode)
    mode_ = v;
  else if (configuration)
    dir_[offset - kDirA] = v;
  else
    fault = Fault::Unmapped;
  log_.record({true, width, offset, 0, value, fault});
}

void QuillazBoard::set_digital_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  in_[physical(port)] = value;
}

uint8_t QuillazBoard::digital_output(int port) const {
  std::lock_guard lock(mutex_);
  return out_[physical(port)];
}

uint8_t QuillazBoard::output_mask(int port) const {
  std::lock_guard lock(mutex_);
  return mask_locked(physical(port));
}

std::vector<QuillazBoard::Access> QuillazBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

std::vector<QuillazBoard::Access> QuillazBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void QuillazBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void register_quillaz(ModelRegistry &registry) {
  registry.add({"QUILLAZ", keys::numbered("din", 3),
                [](Machine &machine, const ModelLine &line) -> std::string {
                  std::array<std::optional<uint8_t>, 2> lines{};
                  std::string error;
                  for (const auto &[key, value] : line.keys) {
                    auto n = keys::index_of(key, "din", 3);
                    auto byte = keys::whole(value, 0xFF);
                    if (!n) return keys::unknown_key(error, key, "QUILLAZ"), error;
                    if (!byte) return keys::bad_value(error, key, value), error;
                    int p = *n == 0 ? 0 : 1;
                    // din1 and din2 share index 1: 5 and 5 pass, 5 and 6 are refused before any
                    // board is made.
                    if (lines[p] && *lines[p] != *byte)
                      return "din1 and din2 name the same port (0x79) with different values";
                    lines[p] = static_cast<uint8_t>(*byte);
                  }
                  // At fixed ports: BASE is not used, and the board itself takes no range.
                  auto &board = machine.add_device<QuillazBoard>(0, 0, machine.clock());
                  // The device was added with an empty range, so its accesses come only through
                  // what is attached here.
                  board.attach(machine.io());
                  for (int p = 0; p < 2; ++p)
                    if (lines[p]) board.set_digital_input(p, *lines[p]);
                  return "";
                }});
}

} // namespace sim
