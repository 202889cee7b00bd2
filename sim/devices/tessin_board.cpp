// tessin_board.cpp - the TESSIN model, its PCI card and its machine-file entry.
#include "tessin_board.h"

#include "../machine_file.h"

#include <cstdio>

namespace sim {

namespace {

// Puts the TESSIN watchdog on top of StoreBoard's register window and enters the board in a
// machine. Three offsets belong to the watchdog: the timer byte sets the period, the options byte
// is just kept, and the command byte is decoded into timer calls. The rest of the window stays
// plain storage.
std::string label(uint32_t base) {
  char text[48];
  std::snprintf(text, sizeof text, "TESSIN watchdog at 0x%x", base);
  return text;
}

} // namespace

TessinBoard::TessinBoard(Clock &clock, uint32_t base) : StoreBoard(clock, kLength, label(base)) {}

uint64_t TessinBoard::period_locked() const {
  uint8_t t = regs_[kWdTimer];
  // A timer byte of 5 gives 500 ms; 0 stands for 256 units, or 25.6 s.
  return (t ? t : 256u) * kUnitNs;
}

uint64_t TessinBoard::watchdog_period_ns() const {
  // period_locked() takes no lock because write_special() calls it with the frame's lock already
  // held; an outside caller needs this one.
  auto held = lock();
  return period_locked();
}

bool TessinBoard::read_special(uint32_t offset, uint64_t, uint8_t &value, Fault &) {
  if (offset != kWdCommand) return false;
  // A read gives the running state, not the last command written.
  value = timer_.running() ? kWdEnable : 0;
  return true;
}

// The command register takes one command per write; other values do nothing.
bool TessinBoard::write_special(uint32_t offset, uint8_t value, uint64_t now, Fault &) {
  if (offset != kWdCommand) return false;
  // Commands are compared as whole bytes, so 6 matches neither enable nor disable. The period is
  // read now; a later change of the timer byte waits for the next enable or trigger.
  if (value == kWdEnable) timer_.start(now, period_locked()); // (re)starts the period
  if (value == kWdDisable) timer_.stop();
  if (value == kWdTrigger) timer_.trigger(now, period_locked());
  return true;
}

void TessinBoard::watchdog_power_on() {
  // Only the watchdog's registers are cleared; the other bytes of the window survive an expiry.
  regs_[kWdTimer] = regs_[kWdOptions] = regs_[kWdCommand] = 0;
}

TessinBoard &add_tessin_board(Machine &machine, uint32_t base, uint32_t slot, int irq) {
  auto &board = machine.add_device<TessinBoard>(base, TessinBoard::kLength, machine.clock(), base);
  PciCard card;
  card.vendor_id = TessinBoard::kVendorId;
  card.device_id = TessinBoard::kDeviceId;
  card.slot = slot;
  card.resources = {{PciResource::Kind::Io, base, TessinBoard::kLength}};
  // A negative irq means the card lists no interrupt resource.
  if (irq >= 0)
    card.resources.push_back({PciResource::Kind::Interrupt, static_cast<uint32_t>(irq), 0});
  machine.pci().add_card(std::move(card));
  return board;
}

void register_tessin(ModelRegistry &registry) {
  registry.add(
      {"TESSIN", {"irq", "slot"}, [](Machine &machine, const ModelLine &line) -> std::string {
         int irq = line.irq ? static_cast<int>(*line.irq) : -1;
         add_tessin_board(machine, line.base, line.slot.value_or(0), irq);
         return "";
       }});
}

} // namespace sim
