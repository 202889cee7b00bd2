// direct_board_probe.cpp - the test-facing side of the TAVOR and PELLAR model.
#include "direct_board.h"

namespace sim {

uint8_t DirectBoard::page() const {
  std::lock_guard lock(mutex_);
  return page_;
}

bool DirectBoard::led_lit() const {
  std::lock_guard lock(mutex_);
  // The stored value is active-low: 0 means lit, and any other value reads as dark.
  return led_ == 0;
}

uint8_t DirectBoard::eeprom(int address) const {
  std::lock_guard lock(mutex_);
  return eeprom_.read(address);
}

// Writes the store directly under the lock, setting no busy time here, so a test can plant a value
// without a bus sequence.
void DirectBoard::set_eeprom(int address, uint8_t value) {
  std::lock_guard lock(mutex_);
  eeprom_.write(address, value);
}

uint8_t DirectBoard::trim_dac(int index) const {
  std::lock_guard lock(mutex_);
  // An index past the end wraps: kTrimDacs itself gives trim 0.
  return trims_[index % kTrimDacs];
}

uint8_t DirectBoard::control(uint32_t reg) const {
  std::lock_guard lock(mutex_);
  switch (reg) {
  case kIntControl:
    return int_control_;
  case kIntSelect:
    return int_select_;
  case kControl3:
    return control3_;
  // Any other register number falls through to the raw LED value instead of reporting an error.
  default:
    return led_;
  }
}

void DirectBoard::stick(Busy bit, bool stuck) {
  std::lock_guard lock(mutex_);
  stuck_[static_cast<int>(bit)] = stuck;
}

void DirectBoard::keep_log(bool on) {
  std::lock_guard lock(mutex_);
  log_.keep(on);
}

// Returns its own vector, filled under the lock, so the caller can walk it while later accesses
// are recorded.
std::vector<DirectBoard::Access> DirectBoard::log() const {
  std::lock_guard lock(mutex_);
  return log_.entries();
}

std::vector<DirectBoard::Access> DirectBoard::faults() const {
  std::lock_guard lock(mutex_);
  return log_.faults();
}

void DirectBoard::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

} // namespace sim
