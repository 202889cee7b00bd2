// flat_direct_board.cpp - the NAVIMAX and ZANDER register range: ports and direction
// rules, the hand-on of registers 48-59 to the counters and PWM generators, interrupt
// enables and the line, LED, configuration and identification, and the machine-file
// entry.
#include "flat_direct_board.h"

#include "../machine.h"
#include "../machine_file.h"
#include "../pci_bus.h"
#include "model_keys.h"

namespace sim {
namespace {

// Models a flat register range that takes byte accesses only. read and write hold the lock, pass
// the access to read_locked or write_locked and log it with any fault. Port registers are held
// here as latches and raw direction values, which pins() combines with the outside inputs, while
// the timer range is forwarded to an inner board. Interrupt requests are not stored: pulse_source
// acts on the line directly. The functions at the end create the board with its PCI card and
// register both models for machine files.
constexpr uint8_t kTimerPage = 3;
constexpr uint32_t kPwmCommand = 59;
constexpr uint8_t kPwmOutputOn = 0x38; // PWM command 3 with the data bit: output on

} // namespace

FlatDirectBoard::FlatDirectBoard(Clock &clock, FlatBoardConfig config, IrqLine *irq)
    : clock_(clock), model_(config.model),
      id_(config.id.value_or(config.model == FlatModel::Navimax ? kNavimaxId : kZanderId)),
      fpga_(config.fpga), irq_(irq), timers_(clock, DirectBoardConfig{}) {
  reset();
}

void FlatDirectBoard::reset() {
  std::lock_guard lock(mutex_);
  out_.fill(0);
  dir_reg_.fill(0); // every line an input
  int_enable_ = counter_output_ = control239_ = 0;
  // 1 leaves the LED dark; led_lit reports true only for 0.
  led_ = 1;
  config_.clear();
  timers_.reset();
  // Timer accesses are forwarded without selecting a page, so page 3 must be chosen here, after
  // the inner reset.
  timers_.write(DirectBoard::kPageRegister, Width::W8, kTimerPage);
}

// Offset 34 is port 2 on both models; 98 is port 8 on the NAVIMAX (98 - 96 + 6) and no port on the
// ZANDER.
int FlatDirectBoard::data_port(uint32_t offset) const {
  if (offset >= kPortData && offset < kPortData + 6) return static_cast<int>(offset - kPortData);
  if (model_ == FlatModel::Navimax && offset >= kHighData && offset < kHighData + 6)
    return static_cast<int>(offset - kHighData) + 6;
  return -1;
}

int FlatDirectBoard::direction_port(uint32_t offset) const {
  if (offset >= kPortDirection && offset < kPortDirection + 6)
    return static_cast<int>(offset - kPortDirection);
  if (model_ == FlatModel::Navimax && offset >= kHighDirection && offset < kHighDirection + 6)
    return static_cast<int>(offset - kHighDirection) + 6;
  return -1;
}

// NAVIMAX: ports 4 and 5 by line; port 2 by halves (bit 0 lines 0-3, bit 1 lines 4-7);
// every other port as a whole by bit 0. ZANDER: every port by line.
uint8_t FlatDirectBoard::expand_direction(int port, uint8_t value) const {
  // A set bit in the result marks a line that drives. On the NAVIMAX, writing 2 to port 2 gives
  // 0xF0, while 0xFE to port 0 gives 0 because only bit 0 counts there.
  if (model_ == FlatModel::Zander || port == 4 || port == 5) return value;
  if (port == 2) return static_cast<uint8_t>((value & 1 ? 0x0F : 0) | (value & 2 ? 0xF0 : 0));
  return value & 1 ? 0xFF : 0;
}

// Driven lines show the output latch, the others the outside input: with drive 0x0F, latch 0xA5
// and input 0x3C the port reads 0x35.
uint8_t FlatDirectBoard::pins(int port) const {
  uint8_t drive = expand_direction(port, dir_reg_[port]);
  return static_cast<uint8_t>((out_[port] & drive) | (in_[port] & ~drive));
}

uint32_t FlatDirectBoard::read(uint32_t offset, Width width) {
  std::lock_guard lock(mutex_);
  AccessFault fault = AccessFault::None;
  // A wider access returns this floating value and never reaches read_locked, so it cannot take an
  // interrupt request off the line.
  uint32_t value = floating_value(width);
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    value = read_locked(offset, fault);
  record({false, width, offset, 0, value, fault});
  return value;
}

void FlatDirectBoard::write(uint32_t offset, Width width, uint32_t value) {
  std::lock_guard lock(mutex_);
  AccessFault fault = AccessFault::None;
  if (width != Width::W8)
    fault = AccessFault::Width;
  else
    write_locked(offset, static_cast<uint8_t>(value), fault);
  record({true, width, offset, 0, value, fault});
}

uint8_t FlatDirectBoard::read_locked(uint32_t offset, AccessFault &fault) {
  if (int p = data_port(offset); p >= 0) return pins(p);
  if (int p = direction_port(offset); p >= 0) return dir_reg_[p];
  // Offset 55 lies inside the timer range, so this test must come first; on the ZANDER the same
  // offset goes on to the timers.
  if (model_ == FlatModel::Navimax && offset == kCounterOutput) return counter_output_;
  if (offset >= kTimerFirst && offset <= kTimerLast)
    return static_cast<uint8_t>(timers_.read(offset - kTimerFirst, Width::W8));
  switch (offset) {
  case kIntEnable:
    if (irq_) irq_->lower(); // a read takes the request off the line
    return int_enable_;
  case kLed:
    return led_;
  case kFpgaVersion:
    return fpga_;
  case kBoardId:
    return id_;
  default:
    break;
  }
  // Offsets 122-127 map to entries 0-5 of the table.
  if (offset > kBoardId && offset < kBoardId + 7) return kIdValues[offset - kBoardId - 1];
  if (model_ == FlatModel::Navimax && offset == kStatus117) return 0;
  fault = AccessFault::Unmapped;
  return 0xFF;
}

void FlatDirectBoard::write_locked(uint32_t offset, uint8_t value, AccessFault &fault) {
  if (int p = data_port(offset); p >= 0) {
    out_[p] = value;
    return;
  }
  if (int p = direction_port(offset); p >= 0) {
    // The raw value is stored and expanded only on use, so the register reads back as written.
    dir_reg_[p] = value;
    return;
  }
  if (model_ == FlatModel::Navimax && offset == kCounterOutput) {
    counter_output_ = value & 3;
    return;
  }
  if (offset >= kTimerFirst && offset <= kTimerLast) {
    timers_.write(offset - kTimerFirst, Width::W8, value);
    // ZANDER: a PWM output switched on makes its line of port 5 an output.
    if (model_ == FlatModel::Zander && offset == kPwmCommand && (value & 0xFC) == kPwmOutputOn)
      dir_reg_[5] |= static_cast<uint8_t>(1u << (value & 3));
    return;
  }
  switch (offset) {
  case kIntEnable:
    int_enable_ = value & kIntSources;
    // Disabling only some of the sources leaves an asserted line up.
    if (!int_enable_ && irq_) irq_->lower();
    return;
  case kLed:
    led_ = value & 1;
    return;
  default:
    break;
  }
  if (model_ == FlatModel::Zander && offset == kConfig) {
    // Writes are kept in order with their times rather than overwriting each other; reset()
    // empties the list.
    config_.push_back({value, clock_.now_ns()});
    return;
  }
  if (model_ == FlatModel::Navimax && offset == kControl239) {
    control239_ = value;
    return;
  }
  fault = AccessFault::Unmapped;
}

void FlatDirectBoard::set_digital_input(int port, uint8_t value) {
  std::lock_guard lock(mutex_);
  in_[port % 12] = value;
}
uint8_t FlatDirectBoard::digital_output(int port) const {
  std::lock_guard lock(mutex_);
  return out_[port % 12];
}
// Gives the expanded mask, not the register's raw value, which can differ on the NAVIMAX.
uint8_t FlatDirectBoard::direction_mask(int port) const {
  std::lock_guard lock(mutex_);
  return expand_direction(port % 12, dir_reg_[port % 12]);
}
uint8_t FlatDirectBoard::int_enable() const {
  std::lock_guard lock(mutex_);
  return int_enable_;
}
bool FlatDirectBoard::led_lit() const {
  std::lock_guard lock(mutex_);
  return led_ == 0;
}
uint8_t FlatDirectBoard::counter_output_enable() const {
  std::lock_guard lock(mutex_);
  return counter_output_;
}
uint8_t FlatDirectBoard::control239() const {
  std::lock_guard lock(mutex_);
  return control239_;
}
std::vector<FlatDirectBoard::Timed> FlatDirectBoard::config_writes() const {
  std::lock_guard lock(mutex_);
  return config_;
}

// The board has no request register: an enabled source gives the line a rising edge
// and leaves it asserted until register 112 is read (as the service routine does) or
// every source is disabled.
void FlatDirectBoard::pulse_source(int bit) {
  std::lock_guard lock(mutex_);
  // The mask limits requests to bits 1-5, so source 0 or 6 does nothing whatever was written to
  // the enables.
  if (!irq_ || !(int_enable_ & kIntSources & (1u << bit))) return;
  // Lowering first gives a new rising edge even when an earlier request still holds the line up.
  irq_->lower();
  irq_->raise();
}

FlatDirectBoard &add_flat_board(Machine &machine, uint32_t base, uint32_t slot, int irq,
                                FlatBoardConfig config) {
  // A negative irq means no interrupt: the board gets a null line and the card lists no interrupt
  // resource.
  IrqLine *line = irq >= 0 ? &machine.irq_line(irq) : nullptr;
  auto &board = machine.add_device<FlatDirectBoard>(base, FlatDirectBoard::kLength, machine.clock(),
                                                    config, line);
  bool navimax = config.model == FlatModel::Navimax;
  PciCard card;
  card.vendor_id = navimax ? FlatDirectBoard::kNavimaxVendor : FlatDirectBoard::kZanderVendor;
  card.device_id = navimax ? FlatDirectBoard::kNavimaxDevice : FlatDirectBoard::kZanderDevice;
  card.slot = slot;
  // The card announces the same base and length at which the device was added, so a PCI scan leads
  // to the registers.
  card.resources = {{PciResource::Kind::Io, base, FlatDirectBoard::kLength}};
  if (irq >= 0)
    card.resources.push_back({PciResource::Kind::Interrupt, static_cast<uint32_t>(irq), 0});
  machine.pci().add_card(std::move(card));
  return board;
}

void register_flat_boards(ModelRegistry &registry) {
  for (FlatModel model : {FlatModel::Navimax, FlatModel::Zander}) {
    const char *name = model == FlatModel::Navimax ? "NAVIMAX" : "ZANDER";
    unsigned ports = model == FlatModel::Navimax ? 12 : 6;
    std::vector<std::string> names = {"irq", "slot", "id", "rev"};
    for (const std::string &k : keys::numbered("din", static_cast<int>(ports)))
      names.push_back(k);
    // Everything is captured by value because the factory outlives the loop; name points to a
    // string literal, which stays valid.
    auto make = [model, name, ports](Machine &machine, const ModelLine &line) -> std::string {
      FlatBoardConfig config;
      config.model = model;
      std::array<std::optional<uint8_t>, 12> inputs{};
      std::string error;
      for (const auto &[key, value] : line.keys) {
        // Every key in this loop takes a byte, so the value is checked before the name: an unknown
        // key with a bad value is reported as a bad value.
        auto byte = keys::whole(value, 0xFF);
        // The comma runs bad_value for the text it puts in error, then returns that text.
        if (!byte) return keys::bad_value(error, key, value), error;
        if (auto n = keys::index_of(key, "din", ports))
          inputs[*n] = static_cast<uint8_t>(*byte);
        else if (key == "id")
          config.id = static_cast<uint8_t>(*byte);
        else if (key == "rev")
          config.fpga = static_cast<uint8_t>(*byte);
        else
          return keys::unknown_key(error, key, name), error;
      }
      // irq and slot come from the line's own fields, not from the loop above, which would refuse
      // them as unknown; a missing slot becomes 0.
      int irq = line.irq ? static_cast<int>(*line.irq) : -1;
      FlatDirectBoard &board =
          add_flat_board(machine, line.base, line.slot.value_or(0), irq, config);
      for (unsigned p = 0; p < ports; ++p)
        if (inputs[p]) board.set_digital_input(static_cast<int>(p), *inputs[p]);
      return "";
    };
    registry.add({name, std::move(names), make});
  }
}

} // namespace sim
