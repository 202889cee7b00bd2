// wispdioq_board.cpp - the WISPDIOQ registers by page: ports with their lock bits and
// directions, the sub-paged edge interrupt registers and the line, the EEPROM, the
// serial-port configuration, pull-up/down, LED and identification; the machine-file
// entry.
#include "wispdioq_board.h"

#include "../machine.h"
#include "../machine_file.h"
#include "model_keys.h"

namespace sim {
namespace {

// The lock register shares one byte: bits 0-5 lock one port each, bits 6-7 select the sub-page.
// The value 0xC5 locks ports 0 and 2 and selects sub-page 3.
constexpr uint8_t kLockBits = 0x3F;
constexpr int kSubPageShift = 6;
constexpr uint8_t kSubConfig = 1, kSubEnable = 2, kSubLatched = 3;

} // namespace

WispdioqBoard::WispdioqBoard(Clock &clock, WispdioqConfig config, IrqLine *irq)
    : clock_(clock), id_(config.id.value_or(kBoardId)), capabilities_(config.capabilities & 0xE0),
      irq_(irq) {
  set_paged(); // the service routine selects page 0 and sub-page 3 and puts both back
  // Filled here and not in reset(), so EEPROM contents survive a reset.
  eeprom_.fill(0xFF);
  // reset() takes mutex_ itself, so no lock may be held here.
  reset();
}

// Returns the registers to their start values. The outside drives in in_, the EEPROM and stuck_
// are kept, being the surroundings and not register state. Lines may change level here, but
// watch() is not called, so no edge is latched.
void WispdioqBoard::reset() {
  std::lock_guard lock(mutex_);
  page_ = lock_sub_ = 0;
  out_.fill(0);
  dir_.fill(0); // every line an input
  edge_config_.fill(0);
  edge_enable_.fill(0);
  latched_.fill(0);
  serial_config_.fill(0);
  serial_address_.fill(0);
  serial_int_address_ = 0;
  pud_ = kLockBits; // every port pulled up
  led_ = 0;
  ee_address_ = ee_data_ = 0;
  unlock_progress_ = 0;
  unlocked_ = false;
  ee_busy_until_ = 0;
  if (irq_) irq_->lower();
}

// With DioDirect a port is its output latch where the direction drives, its outside
// drive or pull elsewhere. Without, a latch bit of 1 pulls its line low (the program's
// bytes are inverted) and the register reads the inverse of the lines.
uint8_t WispdioqBoard::lines_locked(int port) const {
  uint8_t pulled = (pud_ >> port) & 1 ? 0xFF : 0x00;
  // An outside drive wins over the pull; the pull counts only where nothing is driven.
  uint8_t outside = in_[port].value_or(pulled);
  // With latch 0x01 and the port pulled up, the lines are 0xFE; read_locked() inverts that, so the
  // program reads back 0x01.
  if (!dio_direct()) return static_cast<uint8_t>(~out_[port] & outside);
  // Mixes per bit: latch 0x0F, direction 0x03 and outside 0xF0 give 0x03 | 0xF0 = 0xF3.
  return static_cast<uint8_t>((out_[port] & dir_[port]) | (outside & ~dir_[port]));
}

// Compares the edge ports with a snapshot the caller took before its change. Snapshot, change and
// this call must share one hold of mutex_, or an edge could be missed or credited to the wrong
// change.
void WispdioqBoard::watch(const std::array<uint8_t, kEdgePorts> &before) {
  bool fresh = false;
  for (int p = 0; p < kEdgePorts; ++p) {
    uint8_t now = lines_locked(p);
    uint8_t rising = static_cast<uint8_t>(now & ~before[p]);
    uint8_t falling = static_cast<uint8_t>(~now & before[p]);
    // A configuration bit of 1 picks the rising edge, 0 the falling one. Going from 0x01 to 0x02
    // with configuration 0x02, bit 1 rises and bit 0 falls, and both count: 0x03.
    uint8_t edges = static_cast<uint8_t>((rising & edge_config_[p]) | (falling & ~edge_config_[p]));
    edges &= edge_enable_[p];
    // Set even when the bit is latched already, so a repeated edge requests the interrupt again.
    if (edges) fresh = true;
    // Accumulates until the program writes zeros to the latched register.
    latched_[p] |= edges;
  }
  if (fresh && irq_) { // a rising edge of the line for each request
    irq_->lower();
    irq_->raise();
  }
}

uint32_t WispdioqBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  AccessFault fault = AccessFault::None;
  uint8_t page = page_;
  uint32_t value = floating_value(width);
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    value = read_locked(offset, fault);
  record({false, width, offset, page, value, fault});
  return value;
}

void WispdioqBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  AccessFault fault = AccessFault::None;
  // Taken before the write, so that the log shows a page change under the page it was made from.
  uint8_t page = page_;
  // Latch, direction and pull writes can all move lines, so the snapshot is taken before every
  // write; the board's own outputs can thus cause edges too.
  std::array<uint8_t, kEdgePorts> before{lines_locked(0), lines_locked(1), lines_locked(2)};
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    write_locked(offset, static_cast<uint8_t>(value), fault);
  // Writing the edge configuration or enable moves no line, so it latches nothing by itself.
  watch(before);
  record({true, width, offset, page, value, fault});
}

uint8_t WispdioqBoard::read_locked(uint32_t offset, AccessFault &fault) {
  // Decoded before the switch because the page register answers on every page.
  if (offset == kPageRegister) return page_;
  uint8_t sub = lock_sub_ >> kSubPageShift;
  switch (page_) {
  case 0:
    if (offset < kPorts) {
      uint8_t l = lines_locked(static_cast<int>(offset));
      return dio_direct() ? l : static_cast<uint8_t>(~l);
    }
    if (offset == kLockSubPage) return lock_sub_;
    if (offset >= kPortRegs && offset < kPortRegs + kEdgePorts) {
      uint32_t p = offset - kPortRegs;
      if (sub == kSubConfig) return edge_config_[p];
      if (sub == kSubEnable) return edge_enable_[p];
      if (sub == kSubLatched) return latched_[p];
      // Sub-page 0 has no edge registers, so reading them there is an unmapped access.
      break;
    }
    if (offset == kEeAddress) return ee_address_;
    if (offset == kEeData) return ee_data_;
    // Busy is worked out from the clock at each read, so it ends without an event; stuck_ holds it
    // on regardless of time.
    if (offset == kEeCommand) return stuck_ || clock_.now_ns() < ee_busy_until_ ? kEeBusy : 0;
    break;
  case 1:
    if (offset < 4) return serial_config_[offset];
    if (offset >= kSerialAddress && offset < kSerialAddress + 4)
      return serial_address_[offset - kSerialAddress];
    if (offset == kSerialIntAddress) return serial_int_address_;
    if (offset == kPullUpDown) return pud_;
    if (offset == kCapabilities) return capabilities_;
    if (offset == kBoardIdReg) return id_;
    // The identification values follow the board id directly, so the register after it is element
    // 0.
    if (offset > kBoardIdReg && offset < kPageRegister) return kIdValues[offset - kBoardIdReg - 1];
    break;
  case 2:
    if (offset < kPorts) return dir_[offset];
    break;
  default:
    break;
  }
  // Each break above ends here; a decoded register has already returned.
  fault = AccessFault::Unmapped;
  return 0xFF;
}

void WispdioqBoard::write_locked(uint32_t offset, uint8_t value, AccessFault &fault) {
  if (offset == kPageRegister) {
    page_ = value;
    return;
  }
  uint8_t sub = lock_sub_ >> kSubPageShift;
  // The range test comes first and keeps the shift within the lock bits. The same bit guards the
  // port's output on page 0 and its direction on page 2.
  bool locked = offset < kPorts && ((lock_sub_ >> offset) & 1);
  switch (page_) {
  case 0:
    if (offset < kPorts) {
      if (locked)
        fault = AccessFault::Locked;
      else
        out_[offset] = value;
      return;
    }
    if (offset == kLockSubPage) {
      lock_sub_ = value;
      return;
    }
    if (offset >= kPortRegs && offset < kPortRegs + kEdgePorts && sub != 0) {
      uint32_t p = offset - kPortRegs;
      if (sub == kSubConfig) edge_config_[p] = value;
      if (sub == kSubEnable) edge_enable_[p] = value;
      // Writing 0xFE clears bit 0 alone; a 1 leaves its bit as it was and cannot set one.
      if (sub == kSubLatched) latched_[p] &= value; // 0s clear the latched edges
      // The line drops only once all the edge ports are clear, so clearing one port does not hide
      // another's pending edge.
      if (irq_ && latched_ == std::array<uint8_t, kEdgePorts>{}) irq_->lower();
      return;
    }
    if (offset == kEeUnlock) {
      bool next = value == kUnlock[unlock_progress_];
      // A wrong byte starts over, but one equal to the first unlock byte counts as a new
      // beginning: first, first, second still unlocks.
      unlock_progress_ = next ? unlock_progress_ + 1 : (value == kUnlock[0] ? 1 : 0);
      if (unlock_progress_ == 2) {
        unlocked_ = true;
        unlock_progress_ = 0;
      }
      return;
    }
    if (offset == kEeAddress) {
      ee_address_ = value;
      return;
    }
    if (offset == kEeData) {
      ee_data_ = value;
      return;
    }
    if (offset == kEeCommand) {
      eeprom_command(value);
      return;
    }
    break;
  case 1:
    if (offset < 4) {
      // Without the capability bit the write is dropped with no fault, and the register keeps its
      // old value. The same holds for the serial addresses, under bit 0x40.
      if (capabilities_ & 0x80) serial_config_[offset] = value & 0x3F;
      return;
    }
    if (offset >= kSerialAddress && offset < kSerialAddress + 4) {
      if (capabilities_ & 0x40) serial_address_[offset - kSerialAddress] = value & 0x7F;
      return;
    }
    if (offset == kSerialIntAddress) {
      serial_int_address_ = value;
      return;
    }
    if (offset == kPullUpDown) {
      pud_ = value;
      return;
    }
    if (offset == kCapabilities) {
      // This offset has two faces: reads give the capabilities, writes set the LED from bit 0.
      led_ = value & 1;
      return;
    }
    break;
  case 2:
    if (offset < kPorts) {
      if (locked)
        fault = AccessFault::Locked;
      else
        dir_[offset] = value;
      return;
    }
    break;
  default:
    break;
  }
  // Reached only by break; a locked or ignored write has returned before this and keeps its own
  // result.
  fault = AccessFault::Unmapped;
}

// Carries out a command at once and only then shows busy for its duration. A write without the
// unlock leaves the EEPROM and the busy time unchanged and sets no fault.
void WispdioqBoard::eeprom_command(uint8_t value) {
  uint64_t now = clock_.now_ns();
  if (value == kEeRead) {
    // The byte is in the data register straight away, even while the status still reads busy.
    ee_data_ = eeprom_[ee_address_];
    ee_busy_until_ = now + kEepromReadNs;
  } else if (value == kEeWrite && unlocked_) {
    eeprom_[ee_address_] = ee_data_;
    ee_busy_until_ = now + kEepromWriteNs;
  }
  // Any command uses the unlock up, so unlock, read, write stores nothing.
  unlocked_ = false; // an unlock opens one command
}

void WispdioqBoard::set_digital_input(int port, std::optional<uint8_t> value) {
  std::lock_guard lock(mutex_);
  std::array<uint8_t, kEdgePorts> before{lines_locked(0), lines_locked(1), lines_locked(2)};
  // No value releases the port to its pull, which can itself be an edge.
  in_[port % kPorts] = value;
  watch(before);
}

// Builds the getters, each holding mutex_ while its expression is evaluated. The expression uses
// the parameter named in the signature argument and reduces it by modulo or mask, so a port number
// past the end wraps round.
#define WISPDIOQ_GETTER(type, name, expr)                                                          \
  type WispdioqBoard::name const {                                                                 \
    std::lock_guard lock(mutex_);                                                                  \
    return expr;                                                                                   \
  }
WISPDIOQ_GETTER(uint8_t, digital_output(int port), out_[port % kPorts])
WISPDIOQ_GETTER(uint8_t, direction_mask(int port), dio_direct() ? dir_[port % kPorts] : 0)
WISPDIOQ_GETTER(uint8_t, lines(int port), lines_locked(port % kPorts))
WISPDIOQ_GETTER(uint8_t, page(), page_)
WISPDIOQ_GETTER(uint8_t, sub_page(), static_cast<uint8_t>(lock_sub_ >> kSubPageShift))
WISPDIOQ_GETTER(uint8_t, lock_bits(), lock_sub_ &kLockBits)
WISPDIOQ_GETTER(uint8_t, pull_up_down(), pud_)
WISPDIOQ_GETTER(bool, led_lit(), led_ == 1)
WISPDIOQ_GETTER(uint8_t, serial_config(int port), serial_config_[port % 4])
WISPDIOQ_GETTER(uint8_t, serial_address(int port), serial_address_[port % 4])
WISPDIOQ_GETTER(uint8_t, serial_int_address(), serial_int_address_)
WISPDIOQ_GETTER(uint8_t, edge_config(int port), edge_config_[port % kEdgePorts])
WISPDIOQ_GETTER(uint8_t, edge_enable(int port), edge_enable_[port % kEdgePorts])
WISPDIOQ_GETTER(uint8_t, edges_latched(int port), latched_[port % kEdgePorts])
WISPDIOQ_GETTER(uint8_t, eeprom(int address), eeprom_[address & 0xFF])
#undef WISPDIOQ_GETTER

void WispdioqBoard::set_eeprom(int address, uint8_t value) {
  std::lock_guard lock(mutex_);
  // Writes the cell directly, needing no unlock and causing no busy time.
  eeprom_[address & 0xFF] = value;
}
void WispdioqBoard::stick_busy(bool stuck) {
  std::lock_guard lock(mutex_);
  // Stays in force through reset() until set to false.
  stuck_ = stuck;
}

void register_wispdioq(ModelRegistry &registry) {
  std::vector<std::string> names = {"irq", "id", "caps"};
  for (const std::string &k : keys::numbered("din", WispdioqBoard::kPorts))
    names.push_back(k);
  registry.add(
      {"WISPDIOQ", std::move(names), [](Machine &machine, const ModelLine &line) -> std::string {
         WispdioqConfig config;
         // Optional, so that a port given as 0 differs from one not given, which stays on its
         // pull.
         std::array<std::optional<uint8_t>, WispdioqBoard::kPorts> inputs{};
         std::string error;
         for (const auto &[key, value] : line.keys) {
           // The value is checked before the key, so an unknown key with a bad value is reported
           // for its value. Every key in this loop takes one byte, 0 to 0xFF.
           auto byte = keys::whole(value, 0xFF);
           if (!byte) return keys::bad_value(error, key, value), error;
           if (auto n = keys::index_of(key, "din", WispdioqBoard::kPorts))
             inputs[*n] = static_cast<uint8_t>(*byte);
           else if (key == "id")
             config.id = static_cast<uint8_t>(*byte);
           else if (key == "caps")
             config.capabilities = static_cast<uint8_t>(*byte);
           else
             return keys::unknown_key(error, key, "WISPDIOQ"), error;
         }
         // Without an irq the pointer is null, and the board latches edges but signals no line.
         IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
         auto &board = machine.add_device<WispdioqBoard>(line.base, WispdioqBoard::kLength,
                                                         machine.clock(), config, irq);
         // Applied after construction, when every edge enable is 0, so the starting levels latch
         // no edge and raise no interrupt.
         for (int p = 0; p < WispdioqBoard::kPorts; ++p)
           if (inputs[p]) board.set_digital_input(p, inputs[p]);
         return "";
       }});
}

} // namespace sim
