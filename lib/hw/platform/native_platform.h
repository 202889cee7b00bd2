// native_platform.h - the driver platform on real boards from Linux user space: ports
// through ioperm or /dev/port, I/O ranges checked against the kernel's table of
// holders, PCI from sysfs, interrupts from UIO nodes or a polled service, the clock on
// CLOCK_MONOTONIC. The driver counts as installed when a port back end can be had.
#pragma once

#include "native_interrupts.h"
#include "native_ports.h"
#include "platform.h"

#include "hw/service/service_host.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brd {

class NativePlatform : public Platform {
public:
  static constexpr uint32_t kDriverHandle = 0x4E01;

  NativePlatform();
  ~NativePlatform() override;

  uint8_t in8(uint32_t port) override { return static_cast<uint8_t>(read(port, 1)); }
  uint16_t in16(uint32_t port) override { return static_cast<uint16_t>(read(port, 2)); }
  uint32_t in32(uint32_t port) override { return read(port, 4); }
  void out8(uint32_t port, uint8_t value) override { write(port, 1, value); }
  void out16(uint32_t port, uint16_t value) override { write(port, 2, value); }
  void out32(uint32_t port, uint32_t value) override { write(port, 4, value); }
  void ins16(uint32_t port, uint16_t *buffer, uint16_t count) override;
  void outs16(uint32_t port, const uint16_t *buffer, uint16_t count) override;

  uint32_t time_ms() override { return process_time_ms(); }
  void sleep_ms(uint32_t ms) override { process_sleep_ms(ms); }

  /// Chooses the port back end; 0 (not installed) when none can be had, with the
  /// reason on standard error.
  uint32_t driver_open() override;
  /// The library's own version.
  bool driver_version(uint32_t handle, uint32_t *version) override;
  void driver_close(uint32_t handle) override;

  uint32_t plugin_open(const char *name) override { return host_.open(name); }
  uint32_t plugin_call(uint32_t plugin, uint32_t message, void *payload) override {
    return host_.call(plugin, message, payload);
  }
  void plugin_close(uint32_t plugin) override;
  void *shared_address(uint32_t address) override { return host_.resolve(address); }

  /// Refused (0) when a kernel driver holds one of its I/O ranges, a range cannot be
  /// granted or a memory range cannot be mapped; the reason on standard error.
  uint32_t register_card(CardResources &card) override;
  void unregister_card(uint32_t card) override;
  void pci_scan(uint16_t vendor_id, uint16_t device_id, PciScan *found) override;
  bool pci_resources(const PciLocation &where, CardResources *resources) override;
  bool int_enable(IntEnableState &state) override;
  bool int_disable(IntEnableState &state) override;

  int raise_service_thread(int priority) override;

  /// The back end in use ("ioperm" or the device's path), "" before the open.
  std::string port_access_name() const;
  /// The service thread's source while the service is open, else null.
  native::NativeInterrupts *interrupts() { return interrupts_; }

private:
  struct Mapping {
    void *address;
    size_t length;
  };
  struct Card {
    std::vector<Mapping> mappings;
    std::vector<uint32_t> interrupts;
  };

  native::PortAccess *ports() const { return ports_.load(std::memory_order_acquire); }
  uint32_t read(uint32_t port, unsigned width) {
    native::PortAccess *p = ports();
    return p ? p->read(port, width) : 0;
  }
  void write(uint32_t port, unsigned width, uint32_t value) {
    if (native::PortAccess *p = ports()) p->write(port, width, value);
  }
  bool take_io(const CardItem &item);
  bool map_memory(CardItem &item, Card &card);

  // Chosen at the open and kept to the platform's end: the raw exports may reach it
  // from any thread, so it is published whole and never taken away while in use.
  std::unique_ptr<native::PortAccess> owned_ports_;
  std::atomic<native::PortAccess *> ports_{nullptr};
  const std::string ioports_;
  const std::string sysfs_;
  native::NativeInterrupts *interrupts_ = nullptr; // the host's source while open

  std::mutex mutex_; // the tables below
  uint32_t next_card_ = 1;
  uint32_t next_int_ = 1;
  std::map<uint32_t, Card> cards_;
  std::map<uint32_t, uint32_t> int_irqs_;            // interrupt handle -> interrupt number
  std::map<uint32_t, std::string> memory_files_;     // memory range base -> resourceN file
  service::ServiceHost host_;
};

} // namespace brd
