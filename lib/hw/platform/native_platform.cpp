// native_platform.cpp - real boards from Linux user space.
#include "native_platform.h"

#include "native_ioports.h"
#include "native_notes.h"
#include "native_pci.h"

#include "hw/driver_context.h"

#include "brdlib.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace brd {
namespace {
// Joins the port back end, the sysfs reader and the interrupt service into one platform. Opening
// the driver chooses the back end that port transfers and I/O grants then go through. Reading a
// card's PCI resources records which file maps each memory range, and registration needs that
// record to map them. Registration also hands out the interrupt handles that enabling later looks
// up. One mutex guards these tables, while port transfers read only an atomic pointer.
constexpr uint32_t kPluginHandle = service::ServiceHost::kPluginHandle;
} // namespace

// The host calls the lambda to make its interrupt source and receives ownership of it; interrupts_
// is a borrowed pointer to the same object, which is why it is cleared when the service is closed.
NativePlatform::NativePlatform()
    : ioports_(native::ioports_path()), sysfs_(native::sysfs_root()),
      host_([this](service::Service &s) {
        auto made = std::make_unique<native::NativeInterrupts>(s, native::poll_interval_us());
        interrupts_ = made.get();
        return std::unique_ptr<service::InterruptSource>(std::move(made));
      }) {}

NativePlatform::~NativePlatform() {
  host_.close(kPluginHandle); // the service thread stops before the ports and maps go
  for (auto &[handle, card] : cards_)
    for (const Mapping &m : card.mappings)
      munmap(m.address, m.length);
}

// With no back end open the buffer is still filled, with zeros, matching the 0 that a single read
// gives.
void NativePlatform::ins16(uint32_t port, uint16_t *buffer, uint16_t count) {
  if (native::PortAccess *p = ports())
    p->read_words(port, buffer, count);
  else
    std::memset(buffer, 0, sizeof(uint16_t) * count);
}

void NativePlatform::outs16(uint32_t port, const uint16_t *buffer, uint16_t count) {
  if (native::PortAccess *p = ports()) p->write_words(port, buffer, count);
}

uint32_t NativePlatform::driver_open() {
  if (ports()) return kDriverHandle; // opened before: the back end chosen then
  native::PortChoice choice = native::choose_port_access();
  if (!choice.access) {
    native::note("BRDLIB driver is not installed: no port access (%s)", choice.reason.c_str());
    return 0;
  }
  owned_ports_ = std::move(choice.access);
  // Ownership is settled before the pointer is published; the release store pairs with the acquire
  // load in ports(), so another thread that sees the pointer sees a finished object.
  ports_.store(owned_ports_.get(), std::memory_order_release);
  return kDriverHandle;
}

bool NativePlatform::driver_version(uint32_t handle, uint32_t *version) {
  // Reports a version only for the handle driver_open gives, and only once a back end has been
  // chosen.
  if (handle != kDriverHandle || !ports()) return false;
  *version = BRDLIB_HEADER_VERSION;
  return true;
}

// The back end stays until the platform goes: a raw export on another thread may be
// using it.
void NativePlatform::driver_close(uint32_t) {}

void NativePlatform::plugin_close(uint32_t plugin) {
  host_.close(plugin);
  if (plugin == kPluginHandle) interrupts_ = nullptr;
}

std::string NativePlatform::port_access_name() const {
  native::PortAccess *p = ports();
  return p ? p->name() : "";
}

// The whole span of the board's registers is checked and granted, not only the
// registration's length.
bool NativePlatform::take_io(const CardItem &item) {
  // With base 0x300, length 0x10 and span 0x40, the check and the grant cover 0x300 to 0x33F. A
  // range with neither length nor span is accepted, and returning early keeps `last` from falling
  // below the base.
  uint32_t length = std::max(item.length, item.span);
  if (length == 0) return true;
  uint32_t last = item.base + length - 1;
  // The holder is looked up before the grant, so a range found to be held is refused without
  // asking for access to it.
  std::string holder = native::ioports_holder(ioports_, item.base, length);
  if (!holder.empty()) {
    native::note("ports 0x%x-0x%x are held by the kernel driver \"%s\" (%s)", item.base, last,
                 holder.c_str(), ioports_.c_str());
    return false;
  }
  native::PortAccess *p = ports();
  // Without an open driver there is nothing to grant with, and the range is refused with ENODEV.
  if (int error = p ? p->grant(item.base, length) : ENODEV) {
    native::note("ports 0x%x-0x%x: %s", item.base, last, std::strerror(error));
    return false;
  }
  return true;
}

bool NativePlatform::map_memory(CardItem &item, Card &card) {
  // The file is known only if pci_resources has reported this base before; a memory range that did
  // not come from there is refused.
  auto file = memory_files_.find(item.base);
  if (file == memory_files_.end() || item.length == 0) {
    native::note("memory range 0x%x: not a range of a PCI card found", item.base);
    return false;
  }
  int fd = ::open(file->second.c_str(), O_RDWR | O_CLOEXEC);
  int flags = MAP_SHARED;
#if defined(__x86_64__)
  flags |= MAP_32BIT; // the board record keeps a 32-bit address
#endif
  void *address = fd < 0 ? MAP_FAILED
                         : mmap(nullptr, item.length, PROT_READ | PROT_WRITE, flags, fd, 0);
  // errno is saved before close can overwrite it; it holds the failure of open or of mmap,
  // whichever happened. The descriptor can go at once because a mapping outlives it.
  int error = errno;
  if (fd >= 0) ::close(fd);
  if (address == MAP_FAILED) {
    native::note("%s: %s", file->second.c_str(), std::strerror(error));
    return false;
  }
  // Recorded at once, so that register_card can undo it if a later item is refused.
  card.mappings.push_back({address, item.length});
  auto seen = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
  item.user_address = item.kernel_address = seen; // the service runs in this process
  return true;
}

uint32_t NativePlatform::register_card(CardResources &resources) {
  std::lock_guard lock(mutex_);
  Card card;
  bool ok = true;
  // Stops at the first refusal. Ranges come first and interrupts wait for the second loop, so a
  // refused card leaves no entry in the interrupt table.
  for (uint32_t i = 0; i < resources.count && ok; ++i) {
    CardItem &item = resources.items[i];
    if (item.kind == CardItem::Kind::Io) ok = take_io(item);
    if (item.kind == CardItem::Kind::Memory) ok = map_memory(item, card);
  }
  if (!ok) {
    // The card is not in the table yet, so nothing else would release the mappings made before the
    // refusal.
    for (const Mapping &m : card.mappings)
      munmap(m.address, m.length);
    return 0;
  }
  for (uint32_t i = 0; i < resources.count; ++i) {
    CardItem &item = resources.items[i];
    if (item.kind != CardItem::Kind::Interrupt) continue;
    // Handles count up from 1 and are separate from the interrupt number, so two cards sharing one
    // interrupt still get distinct handles.
    item.int_handle = next_int_++;
    int_irqs_[item.int_handle] = item.base;
    card.interrupts.push_back(item.int_handle);
  }
  uint32_t handle = next_card_++;
  cards_[handle] = std::move(card);
  return handle;
}

// An unknown handle is ignored. Removing the interrupt entries makes a later int_enable with those
// handles fail.
void NativePlatform::unregister_card(uint32_t handle) {
  std::lock_guard lock(mutex_);
  auto it = cards_.find(handle);
  if (it == cards_.end()) return;
  for (const Mapping &m : it->second.mappings)
    munmap(m.address, m.length);
  for (uint32_t i : it->second.interrupts)
    int_irqs_.erase(i);
  cards_.erase(it);
}

void NativePlatform::pci_scan(uint16_t vendor_id, uint16_t device_id, PciScan *found) {
  native::pci_scan(sysfs_, vendor_id, device_id, found);
}

bool NativePlatform::pci_resources(const PciLocation &where, CardResources *resources) {
  if (!native::pci_resources(sysfs_, where, resources)) return false;
  std::string dir = native::pci_device_dir(sysfs_, where);
  std::lock_guard lock(mutex_);
  for (uint32_t i = 0; i < resources->count; ++i) {
    const CardItem &item = resources->items[i];
    if (item.kind != CardItem::Kind::Memory) continue;
    int index = native::pci_resource_index(sysfs_, where, item.base);
    if (index >= 0) memory_files_[item.base] = dir + "/resource" + std::to_string(index);
  }
  return true;
}

bool NativePlatform::int_enable(IntEnableState &state) {
  if (state.PluginHandle != kPluginHandle || !interrupts_) return false;
  uint32_t irq;
  {
    // The lock covers only the lookup; the number is copied out so that connect runs without the
    // mutex held.
    std::lock_guard lock(mutex_);
    auto it = int_irqs_.find(state.IntHandle);
    if (it == int_irqs_.end()) return false;
    irq = it->second;
  }
  if (!interrupts_->connect(state.IntHandle, irq, static_cast<uint8_t>(state.PluginContext)))
    return false;
  // Set only after connect succeeds, so a refusal leaves the caller's state as it was.
  state.Enabled = 1;
  return true;
}

bool NativePlatform::int_disable(IntEnableState &state) {
  // With the service already closed there is nothing to disconnect, and the call still clears the
  // flag and succeeds.
  if (interrupts_) interrupts_->disconnect(state.IntHandle);
  state.Enabled = 0;
  return true;
}

int NativePlatform::raise_service_thread(int priority) {
  return interrupts_ ? interrupts_->raise_priority(priority) : 0;
}

} // namespace brd
