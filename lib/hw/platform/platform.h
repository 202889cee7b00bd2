// platform.h - the driver platform: everything the library needs from below it. Port
// transfers, the clock and sleep; the driver layer (open, version), the interrupt
// service (open, call), card registration, the PCI bus, interrupt enabling and the
// event thread. Two implementations: the simulated machine and native Linux.
#pragma once

#include "hw/event_thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brd {

struct IntEnableState;

/// Handle the driver layer gives for an invalid open.
inline constexpr uint32_t kInvalidDriverHandle = 0xFFFFFFFFu;

/// One resource of a card.
struct CardItem {
  enum class Kind : uint8_t { Io, Memory, Interrupt, Bus };
  Kind kind = Kind::Io;
  bool sharable = true;
  uint32_t base = 0;   // port or physical address; interrupt number; bus number
  uint32_t length = 0; // bytes of a range
  // Filled in when the card is registered:
  uint32_t user_address = 0;   // memory range: where the library sees it
  uint32_t kernel_address = 0; // memory range: where the interrupt service sees it
  uint32_t int_handle = 0;     // interrupt: the handle for enabling it
  uint32_t span = 0; // I/O range: bytes the board's registers use, when more than length
};

/// The resource list of a card, as registered or as the PCI bus reports it.
struct CardResources {
  static constexpr uint32_t kMaxItems = 20;
  uint32_t count = 0;
  CardItem items[kMaxItems];

  bool add(const CardItem &item) {
    if (count == kMaxItems) return false;
    items[count++] = item;
    return true;
  }
};

struct PciLocation {
  uint32_t bus = 0;
  uint32_t slot = 0; // device number
  uint32_t function = 0;
};

/// What a PCI scan finds: at most kMaxCards cards, in bus order.
struct PciScan {
  static constexpr uint32_t kMaxCards = 30;
  uint32_t count = 0;
  PciLocation cards[kMaxCards];
};

class Platform {
public:
  virtual ~Platform() = default;

  // Port transfers: exactly one bus access of the stated width per value.
  virtual uint8_t in8(uint32_t port) = 0;
  virtual uint16_t in16(uint32_t port) = 0;
  virtual uint32_t in32(uint32_t port) = 0;
  virtual void out8(uint32_t port, uint8_t value) = 0;
  virtual void out16(uint32_t port, uint16_t value) = 0;
  virtual void out32(uint32_t port, uint32_t value) = 0;
  /// `count` words, all from the one port (a FIFO data register).
  virtual void ins16(uint32_t port, uint16_t *buffer, uint16_t count) = 0;
  /// `count` words, all to the one port.
  virtual void outs16(uint32_t port, const uint16_t *buffer, uint16_t count) = 0;

  /// Elapsed milliseconds from a fixed origin, wrapping at 2^32.
  virtual uint32_t time_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;

  // The driver layer.
  /// A connection handle: 0 when the driver is not installed, kInvalidDriverHandle
  /// when the open went wrong.
  virtual uint32_t driver_open() = 0;
  /// The driver layer's version; false when it cannot be read.
  virtual bool driver_version(uint32_t handle, uint32_t *version) = 0;
  virtual void driver_close(uint32_t handle) = 0;

  // The interrupt service.
  /// A service handle, 0 when there is no service of that name.
  virtual uint32_t plugin_open(const char *name) = 0;
  /// One message; 0 for success, payload fields written back.
  virtual uint32_t plugin_call(uint32_t plugin, uint32_t message, void *payload) = 0;
  virtual void plugin_close(uint32_t plugin) = 0;
  /// Where the library sees a shared queue whose 32-bit address the service wrote
  /// back; null for an address that names nothing.
  virtual void *shared_address(uint32_t address) = 0;

  // Cards.
  /// Registers the resources and fills in their addresses and interrupt handles;
  /// the card handle, 0 when the resources were refused.
  virtual uint32_t register_card(CardResources &card) = 0;
  virtual void unregister_card(uint32_t card) = 0;
  /// The cards with these IDs.
  virtual void pci_scan(uint16_t vendor_id, uint16_t device_id, PciScan *found) = 0;
  /// The resource list of the card at `where`; false when it cannot be read.
  virtual bool pci_resources(const PciLocation &where, CardResources *resources) = 0;
  /// Has the interrupt handled by the service (state's handle, service handle and
  /// board number); sets state.Enabled. False when refused.
  virtual bool int_enable(IntEnableState &state) = 0;
  /// Clears state.Enabled; false when refused.
  virtual bool int_disable(IntEnableState &state) = 0;

  // The event thread.
  /// Starts the thread that runs `callback` once per release of its semaphore; null
  /// when it did not start.
  virtual std::unique_ptr<EventThread> event_thread_start(EventCallback callback, void *argument) {
    return EventThread::start(callback, argument);
  }
  /// The thread's semaphore handle, 0 when it has none.
  virtual uint32_t event_thread_semaphore(EventThread &thread) { return thread.semaphore(); }

  // The serial line of the serial-attached board.
  /// The terminal device it is reached through: BRDLIB_SERIAL_PORT, else /dev/ttyS3
  /// (the fourth serial port). Empty when there is none.
  virtual std::string serial_device();
  /// Told of every frame the library writes to the line (`written`) and of every reply
  /// it reads from it, as sent and as received.
  virtual void serial_traffic(bool written, const uint8_t *bytes, size_t count) {
    (void)written, (void)bytes, (void)count;
  }
  /// brdSetSystemPriority: puts the platform's service thread under SCHED_FIFO at
  /// `priority` where it has one that meets deadlines of the wall clock; 0, the errno
  /// of the refusal, or -1 where there is nothing to raise (and the event thread is
  /// left as it is too).
  virtual int raise_service_thread(int) { return -1; }
};

/// The serial device the environment names (BRDLIB_SERIAL_PORT), empty when unset.
std::string configured_serial_device();

/// Milliseconds of the wall clock since the process started, wrapping at 2^32: one
/// clock for every native platform made, and for the closed library.
uint32_t process_time_ms();
void process_sleep_ms(uint32_t ms);

namespace detail {
extern std::atomic<Platform *> g_platform;
Platform &closed_platform();
} // namespace detail

/// The platform in use. While none is (the library is closed and no test installed
/// one), a platform that reaches no port and has no driver: reads give 0, writes are
/// dropped, the clock runs from the process start.
inline Platform &platform() {
  // Acquire: the threads that read it see the platform whole.
  Platform *p = detail::g_platform.load(std::memory_order_acquire);
  return p ? *p : detail::closed_platform();
}

/// The platform in use, null when there is none.
Platform *installed_platform();

/// Puts `platform` in use (null: none) and destroys the one it replaces, after the
/// switch. Tests install their own; the library open installs the one the environment
/// names. Not to be called while the library's threads may use the platform replaced.
void install_platform(std::unique_ptr<Platform> platform);

} // namespace brd
