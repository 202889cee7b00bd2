// jantor_board.cpp - the JANTOR model and its machine-file entry.
#include "jantor_board.h"

#include "../machine_file.h"
#include "model_keys.h"

#include <cstdio>

namespace sim {

namespace {

// Models a board whose plain registers sit in regs_, while the ports, the bit commands and the
// watchdog get their own handling. A port read mixes output latches and input levels through a
// per-port direction mask. The watchdog's count registers become a period only when a control
// write starts or triggers the timer. The public accessors take the lock before they touch this
// state. Registration turns a machine-file line into a board with its input levels set.
std::string label(uint32_t base) {
  char text[48];
  std::snprintf(text, sizeof text, "JANTOR watchdog at 0x%x", base);
  return text;
}

} // namespace

JantorBoard::JantorBoard(Clock &clock, uint32_t base) : StoreBoard(clock, kLength, label(base)) {}

// Takes no lock itself; watchdog_period_ns does so first. With 0xE8, 0x03 and 2 in registers 28 to
// 30 the result is 1000 + 2 = 1002 ms, in nanoseconds.
uint64_t JantorBoard::period_locked() const {
  uint32_t first = regs_[kWdCount + 1] << 8 | regs_[kWdCount];
  return (uint64_t{first ? first : 65536u} + regs_[kWdCount2]) * kMsNs;
}

uint64_t JantorBoard::watchdog_period_ns() const {
  auto held = lock();
  return period_locked();
}

bool JantorBoard::read_special(uint32_t offset, uint64_t, uint8_t &value, Fault &fault) {
  if (offset >= kPort0 && offset < kPort0 + kPorts) {
    int p = static_cast<int>(offset - kPort0);
    // Direction is per port, so the mask is a whole byte: an output port reads its latch, an input
    // port reads in_.
    uint8_t m = outputs_ & (1u << p) ? 0xFF : 0;
    value = (out_[p] & m) | (in_[p] & ~m);
    return true;
  }
  if (offset >= kWdCount && regs_[kPage] != 0) { // the watchdog is on page 0
    fault = Fault::Unmapped;
    return true;
  }
  return false;
}

bool JantorBoard::write_special(uint32_t offset, uint8_t value, uint64_t now, Fault &fault) {
  if (offset >= kPort0 && offset < kPort0 + kPorts) {
    // The latch is kept even while the port is an input, and appears on the pins once the port
    // becomes an output.
    out_[offset - kPort0] = value;
    return true;
  }
  if (offset == kDioCommand) {
    regs_[offset] = value;
    if (!(value & kBitCommand)) {
      outputs_ = value & 0x1F;
      return true;
    }
    // For example 0xA7 sets bit 3 of port 2. The field can also name ports 5 to 7, which change
    // nothing.
    int p = (value >> 4) & 7;
    uint8_t bit = 1u << ((value >> 1) & 7);
    if (p < kPorts) out_[p] = value & 1 ? out_[p] | bit : out_[p] & ~bit;
    return true;
  }
  if (offset < kWdCount) return false;
  if (regs_[kPage] != 0) {
    fault = Fault::Unmapped;
    return true;
  }
  if (offset != kWdControl) return false; // counts: taken at the next start
  // Tested before the register is stored, so 0xA0 only triggers and the stored run bit stays as it
  // was. The period is worked out afresh from the count registers.
  if (value & kWdTrigger) {
    timer_.trigger(now, period_locked());
    return true;
  }
  regs_[kWdControl] = value; // a write with the run bit (re)starts the count
  if (value & kWdRun)
    timer_.start(now, period_locked());
  else
    timer_.stop();
  return true;
}

void JantorBoard::watchdog_power_on() {
  for (uint32_t a = kWdCount; a < kLength; ++a)
    regs_[a] = 0;
}

void JantorBoard::set_digital_input(int port, uint8_t value) {
  auto held = lock();
  in_[port % kPorts] = value;
}

uint8_t JantorBoard::digital_output(int port) const {
  auto held = lock();
  return out_[port % kPorts];
}

uint8_t JantorBoard::output_mask(int port) const {
  auto held = lock();
  return outputs_ & (1u << (port % kPorts)) ? 0xFF : 0;
}

void register_jantor(ModelRegistry &registry) {
  std::vector<std::string> names = {"irq"};
  for (const std::string &k : keys::numbered("din", JantorBoard::kPorts))
    names.push_back(k);
  registry.add({"JANTOR", names, [](Machine &machine, const ModelLine &line) -> std::string {
                  auto &board = machine.add_device<JantorBoard>(line.base, JantorBoard::kLength,
                                                                machine.clock(), line.base);
                  std::string error;
                  for (const auto &[key, value] : line.keys) {
                    auto n = keys::index_of(key, "din", JantorBoard::kPorts);
                    auto byte = keys::whole(value, 0xFF);
                    // The comma expression fills error first and then returns it; a non-empty
                    // string means failure.
                    if (!n) return keys::unknown_key(error, key, "JANTOR"), error;
                    if (!byte) return keys::bad_value(error, key, value), error;
                    board.set_digital_input(static_cast<int>(*n), static_cast<uint8_t>(*byte));
                  }
                  return "";
                }});
}

} // namespace sim
