// sim_platform.cpp - the simulated machine behind the driver platform.
#include "sim_platform.h"

#include "hw/driver_context.h"
#include "hw/service/plugin_messages.h"

#include <cinttypes>
#include <cstring>
#include <string>

namespace brd {

namespace {
constexpr uint32_t kPluginHandle = service::ServiceHost::kPluginHandle;
} // namespace

// `owned_` is declared before `machine_` and `io_`, so both can be taken from it here. The lambda
// keeps `this`, which ties the host to this one object.
SimPlatform::SimPlatform(std::unique_ptr<sim::Machine> machine)
    : owned_(std::move(machine)), machine_(owned_.get()), io_(machine_->io()),
      host_([this](service::Service &s) { return make_interrupts(s); }) {}

// `owned_` stays null, so the caller's machine must outlive the platform, including its
// destructor, which still closes the service.
SimPlatform::SimPlatform(sim::Machine &machine)
    : machine_(&machine), io_(machine.io()),
      host_([this](service::Service &s) { return make_interrupts(s); }) {}

SimPlatform::~SimPlatform() {
  host_.close(kPluginHandle); // the service thread goes before the machine it serves
}

// The host owns the source it gets back; `interrupts_` is only a borrowed pointer to it, which
// plugin_close() resets. `threads_` is read here, so a later set_threads() does not change a
// source already made.
std::unique_ptr<service::InterruptSource> SimPlatform::make_interrupts(service::Service &s) {
  auto made = std::make_unique<SimInterrupts>(*machine_, s, threads_);
  interrupts_ = made.get();
  return made;
}

void SimPlatform::enable_trace(std::FILE *out) {
  // The observer holds a copy of `out`, so the stream must stay open as long as ports are
  // accessed. A block read of 16-bit words is printed as "ins16", a single one as "in16".
  io_.set_observer([out](const sim::IoSpace::Access &a) {
    const char *dir = a.write ? (a.run ? "outs" : "out") : (a.run ? "ins" : "in");
    std::fprintf(out, "sim: %s%d 0x%" PRIx32 " 0x%" PRIx32 "\n", dir, static_cast<int>(a.width),
                 a.port, a.value);
  });
  serial_trace_ = out;
}

std::string SimPlatform::serial_device() {
  if (sim::SerialBoard *board = machine_->serial_board()) return board->terminal();
  return configured_serial_device();
}

// One line per frame, written whole so that lines of other threads do not cut into it.
void SimPlatform::serial_traffic(bool written, const uint8_t *bytes, size_t count) {
  if (!serial_trace_) return;
  std::string line = written ? "sim: serial-out" : "sim: serial-in";
  char byte[8];
  for (size_t i = 0; i < count; ++i) {
    // The longest text, " 0xff", takes six bytes with its terminator and so fits `byte`.
    std::snprintf(byte, sizeof byte, " 0x%x", static_cast<unsigned>(bytes[i]));
    line += byte;
  }
  line += '\n';
  std::fputs(line.c_str(), serial_trace_);
}

void SimPlatform::sleep_ms(uint32_t ms) {
  sim::Clock &clock = machine_->clock();
  // With a real clock, or with no service open to take interrupts, the clock sleeps by itself.
  if (clock.mode() != sim::Clock::Mode::Virtual || !interrupts_) {
    clock.sleep_ms(ms);
    return;
  }
  // Widened before multiplying: in 32 bits, a sleep of 4295 ms or more would wrap.
  uint64_t end = clock.now_ns() + uint64_t{ms} * 1000000u;
  interrupts_->retry();
  interrupts_->wait_idle();
  // The next deadline is asked for anew each round, since syncing or servicing a device may arm
  // another. One exactly at `end` still counts: sleeping 5 ms from 10 ms stops at events at 12 and
  // 15 ms, and leaves one at 16 ms for a later sleep.
  for (uint64_t next; (next = machine_->next_event_ns()) <= end;) {
    clock.advance_to_ns(next);
    machine_->sync();
    interrupts_->wait_idle();
  }
  clock.advance_to_ns(end);
}

uint32_t SimPlatform::driver_open() {
  return faults_.driver_handle;
}

bool SimPlatform::driver_version(uint32_t, uint32_t *version) {
  // On failure `*version` is left as the caller had it.
  if (faults_.version_unreadable) return false;
  *version = faults_.version;
  return true;
}

void SimPlatform::driver_close(uint32_t) {}

uint32_t SimPlatform::plugin_open(const char *name) {
  if (faults_.plugin_missing) return 0;
  return host_.open(name);
}

uint32_t SimPlatform::plugin_call(uint32_t plugin, uint32_t message, void *payload) {
  {
    // Recorded before any check, so refused messages show up in messages() too. The lock ends with
    // this block and is not held while the service handles the message.
    std::lock_guard lock(mutex_);
    if (recording_messages_ && messages_.size() < kMessageLimit)
      messages_.push_back(message);
    else if (recording_messages_)
      ++messages_dropped_;
  }
  uint8_t code = message_code(message);
  if (plugin != kPluginHandle || !host_.service()) return 1;
  // Each code has its own bit: refuse(3) sets 0x8, and message 3 then fails here without reaching
  // the host.
  if (faults_.refused_messages & (1u << code)) return 1;
  uint32_t result = host_.call(plugin, message, payload);
  if (result) return result;
  // Applied only after the service has accepted the call, so the queue was created and just its
  // address is withheld from the caller.
  if (code == BRDPLUG_CREATE_SHARED_BUFFER && faults_.queue_without_address) {
    auto *buffer = static_cast<BRDPLUG_SHARED_BUFFER *>(payload);
    if (buffer->Kind == kDataQueueKind) buffer->Address = 0;
  }
  return 0;
}

void SimPlatform::plugin_close(uint32_t plugin) {
  if (plugin != kPluginHandle) return;
  // Closing comes first, while `interrupts_` still points at a live source; afterwards the pointer
  // must not be used. Registered cards and their interrupt lines are kept, so they can be enabled
  // again once the plug-in is reopened.
  host_.close(plugin);
  interrupts_ = nullptr;
  std::lock_guard lock(mutex_);
  int_enabled_.clear();
}

void *SimPlatform::shared_address(uint32_t address) {
  return host_.resolve(address);
}

uint32_t SimPlatform::register_card(CardResources &card) {
  if (faults_.card_refused) return 0;
  std::lock_guard lock(mutex_);
  // Handles count up from 1, which keeps 0 free to mean a refusal.
  uint32_t handle = next_card_++;
  for (uint32_t i = 0; i < card.count; ++i) {
    CardItem &item = card.items[i];
    // The simulator maps no memory: a range is seen at its physical address.
    if (item.kind == CardItem::Kind::Memory) item.user_address = item.kernel_address = item.base;
    if (item.kind == CardItem::Kind::Interrupt) {
      item.int_handle = next_int_++;
      int_lines_[item.int_handle] = static_cast<int>(item.base);
    }
  }
  // Copied after the loop, so the stored card carries the addresses and interrupt handles that the
  // caller also gets back through `card`.
  cards_[handle] = card;
  return handle;
}

void SimPlatform::unregister_card(uint32_t handle) {
  std::lock_guard lock(mutex_);
  auto it = cards_.find(handle);
  // An unknown handle, or one already unregistered, is ignored.
  if (it == cards_.end()) return;
  for (uint32_t i = 0; i < it->second.count; ++i)
    if (it->second.items[i].kind == CardItem::Kind::Interrupt)
      int_lines_.erase(it->second.items[i].int_handle);
  cards_.erase(it);
}

void SimPlatform::pci_scan(uint16_t vendor_id, uint16_t device_id, PciScan *found) {
  found->count = 0;
  for (const sim::PciCard *card : machine_->pci().find(vendor_id, device_id)) {
    // Matches beyond the capacity of `found` are left out without an error.
    if (found->count == PciScan::kMaxCards) break;
    found->cards[found->count++] = {card->bus, card->slot, card->function};
  }
}

bool SimPlatform::pci_resources(const PciLocation &where, CardResources *resources) {
  *resources = CardResources{};
  const sim::PciCard *card = machine_->pci().at(where.bus, where.slot, where.function);
  // The caller's resources were emptied above, so a location without a card yields false and an
  // empty list.
  if (!card) return false;
  for (const sim::PciResource &r : card->resources) {
    CardItem item;
    item.base = r.base;
    item.length = r.length;
    switch (r.kind) {
    case sim::PciResource::Kind::Io:
      item.kind = CardItem::Kind::Io;
      break;
    case sim::PciResource::Kind::Memory:
      item.kind = CardItem::Kind::Memory;
      break;
    case sim::PciResource::Kind::Interrupt:
      item.kind = CardItem::Kind::Interrupt;
      break;
    }
    resources->add(item);
  }
  return true;
}

bool SimPlatform::int_enable(IntEnableState &state) {
  if (faults_.int_enable_refused || state.PluginHandle != kPluginHandle || !interrupts_)
    return false;
  int line;
  {
    // Released before connect(), which takes the interrupt source's own locks. A handle that
    // register_card() did not give out, or whose card is gone, fails here.
    std::lock_guard lock(mutex_);
    auto it = int_lines_.find(state.IntHandle);
    if (it == int_lines_.end()) return false;
    line = it->second;
    // Only the low 8 bits of the context name the board: 0x102 means board 2.
    int_enabled_[state.IntHandle] = static_cast<uint8_t>(state.PluginContext);
  }
  interrupts_->connect(state.IntHandle, static_cast<uint32_t>(line),
                       static_cast<uint8_t>(state.PluginContext));
  // With this fault the line is connected and true is returned; only the flag denies it.
  state.Enabled = faults_.int_enable_flag_unset ? 0 : 1;
  return true;
}

bool SimPlatform::int_disable(IntEnableState &state) {
  if (faults_.int_disable_refused) return false;
  // Disabling a handle that was never enabled, or with the service closed, still succeeds.
  if (interrupts_) interrupts_->disconnect(state.IntHandle);
  {
    std::lock_guard lock(mutex_);
    int_enabled_.erase(state.IntHandle);
  }
  state.Enabled = faults_.int_disable_flag_stays ? 1 : 0;
  return true;
}

std::unique_ptr<EventThread> SimPlatform::event_thread_start(EventCallback callback,
                                                             void *argument) {
  if (faults_.event_thread_fails) return nullptr;
  return EventThread::start(callback, argument,
                            threads_ ? EventThread::Mode::Thread : EventThread::Mode::Manual);
}

uint32_t SimPlatform::event_thread_semaphore(EventThread &thread) {
  return faults_.no_semaphore ? 0 : thread.semaphore();
}

int SimPlatform::raise_service_thread(int priority) {
  // On virtual time the answer is -1, which differs from the 0 given when no service is open.
  if (machine_->clock().mode() != sim::Clock::Mode::Real) return -1;
  return interrupts_ ? interrupts_->raise_priority(priority) : 0;
}

uint32_t SimPlatform::run_interrupts() {
  return interrupts_ ? interrupts_->deliver() : 0;
}

void SimPlatform::record_messages(bool on) {
  std::lock_guard lock(mutex_);
  // Switching off keeps the words already recorded; clear_messages() empties them.
  recording_messages_ = on;
}

std::vector<uint32_t> SimPlatform::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

uint64_t SimPlatform::messages_dropped() const {
  std::lock_guard lock(mutex_);
  return messages_dropped_;
}

void SimPlatform::clear_messages() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  messages_dropped_ = 0;
}

const CardResources *SimPlatform::card(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  auto it = cards_.find(handle);
  // The pointer outlives the lock: a map entry stays in place while others come and go, but
  // unregister_card() for this handle ends it.
  return it == cards_.end() ? nullptr : &it->second;
}

size_t SimPlatform::card_count() const {
  std::lock_guard lock(mutex_);
  return cards_.size();
}

std::map<uint32_t, uint8_t> SimPlatform::enabled_interrupts() const {
  std::lock_guard lock(mutex_);
  return int_enabled_;
}

} // namespace brd
