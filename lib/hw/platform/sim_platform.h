// sim_platform.h - the driver platform on a simulated machine: ports and clock of the
// machine, a driver layer that is always there, the interrupt service run in-process,
// cards on the machine's PCI bus, and faults a test can inject into each of them.
#pragma once

#include "platform.h"
#include "sim_interrupts.h"

#include "hw/service/service_host.h"
#include "sim/machine.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace brd {

class SimPlatform : public Platform {
public:
  /// The driver version the simulated driver layer reports.
  static constexpr uint32_t kDriverVersion = 1200;
  static constexpr uint32_t kDriverHandle = 0x5D00;

  /// Failures a test can make the platform report.
  struct Faults {
    uint32_t driver_handle = kDriverHandle; // 0: not installed; kInvalidDriverHandle
    uint32_t version = kDriverVersion;
    bool version_unreadable = false;
    bool plugin_missing = false;
    uint32_t refused_messages = 0;      // bit (1 << code): the service refuses that message
    bool queue_without_address = false; // data queues come back without an address
    bool event_thread_fails = false;
    bool no_semaphore = false;
    bool card_refused = false;
    bool int_enable_refused = false;
    bool int_enable_flag_unset = false;
    bool int_disable_refused = false;
    bool int_disable_flag_stays = false;

    void refuse(uint8_t code) { refused_messages |= 1u << code; }
  };

  /// Runs on `machine`, which the platform then owns.
  explicit SimPlatform(std::unique_ptr<sim::Machine> machine);
  /// Runs on a machine owned by the caller (tests).
  explicit SimPlatform(sim::Machine &machine);
  ~SimPlatform() override;

  sim::Machine &machine() { return *machine_; }

  /// Writes every port access to `out` as "sim: out8 0x50c 0x80", and every frame on
  /// the serial line as "sim: serial-out 0x32 0x32 0x9 ..." (written by the library)
  /// or "sim: serial-in ..." (a reply it read).
  void enable_trace(std::FILE *out);

  uint8_t in8(uint32_t port) override { return io_.in8(port); }
  uint16_t in16(uint32_t port) override { return io_.in16(port); }
  uint32_t in32(uint32_t port) override { return io_.in32(port); }
  void out8(uint32_t port, uint8_t value) override { io_.out8(port, value); }
  void out16(uint32_t port, uint16_t value) override { io_.out16(port, value); }
  void out32(uint32_t port, uint32_t value) override { io_.out32(port, value); }
  void ins16(uint32_t port, uint16_t *buffer, uint16_t count) override {
    io_.ins16(port, buffer, count);
  }
  void outs16(uint32_t port, const uint16_t *buffer, uint16_t count) override {
    io_.outs16(port, buffer, count);
  }

  uint32_t time_ms() override { return machine_->clock().read_ms(); }
  /// On virtual time a sleep is where time passes: it walks the devices' deadlines,
  /// syncing them at each so that their interrupts are raised, and lets the service
  /// finish each before time moves on. It first lets the service retry what it could
  /// not take before.
  void sleep_ms(uint32_t ms) override;

  uint32_t driver_open() override;
  bool driver_version(uint32_t handle, uint32_t *version) override;
  void driver_close(uint32_t handle) override;

  uint32_t plugin_open(const char *name) override;
  uint32_t plugin_call(uint32_t plugin, uint32_t message, void *payload) override;
  void plugin_close(uint32_t plugin) override;
  void *shared_address(uint32_t address) override;

  uint32_t register_card(CardResources &card) override;
  void unregister_card(uint32_t card) override;
  void pci_scan(uint16_t vendor_id, uint16_t device_id, PciScan *found) override;
  bool pci_resources(const PciLocation &where, CardResources *resources) override;
  bool int_enable(IntEnableState &state) override;
  bool int_disable(IntEnableState &state) override;

  std::unique_ptr<EventThread> event_thread_start(EventCallback callback, void *argument) override;
  uint32_t event_thread_semaphore(EventThread &thread) override;
  /// On the real clock the service thread meets the devices' deadlines: it is raised.
  /// On virtual time nothing is.
  int raise_service_thread(int priority) override;

  /// The terminal of the machine's serial board; without one, the device the
  /// environment names, else none: the simulated machine reaches no real port.
  std::string serial_device() override;
  void serial_traffic(bool written, const uint8_t *bytes, size_t count) override;

  // Test-facing side.
  Faults &faults() { return faults_; }
  /// Without threads the service thread and the event thread do not run: a test
  /// delivers interrupts with run_interrupts() and pumps the event thread itself.
  /// Set before the driver connection opens.
  void set_threads(bool threads) { threads_ = threads; }
  /// Delivers pending interrupts to the service (without threads); returns how many.
  uint32_t run_interrupts();
  /// The service while the plug-in is open, else null.
  service::Service *service() { return host_.service(); }
  /// Starts (or stops) keeping the message words sent to the service. Off when the
  /// platform is made: a program's platform must not grow by every message; tests
  /// that assert on the messages switch it on.
  void record_messages(bool on);
  /// The message words sent since recording was switched on or cleared, in order, up
  /// to kMessageLimit: past that recording stops and messages_dropped() counts the rest.
  std::vector<uint32_t> messages() const;
  uint64_t messages_dropped() const;
  static constexpr size_t kMessageLimit = 4096;
  /// Empties the messages and their dropped count.
  void clear_messages();
  /// A registered card's resources (with the addresses and handles filled in), or
  /// null when no card has that handle.
  const CardResources *card(uint32_t handle) const;
  size_t card_count() const;
  /// Interrupt handles that are enabled, with the board each is delivered to.
  std::map<uint32_t, uint8_t> enabled_interrupts() const;

private:
  std::unique_ptr<service::InterruptSource> make_interrupts(service::Service &service);

  std::unique_ptr<sim::Machine> owned_;
  sim::Machine *machine_;
  sim::IoSpace &io_;
  Faults faults_;
  std::FILE *serial_trace_ = nullptr; // set before the library runs on the platform
  bool threads_ = true;
  SimInterrupts *interrupts_ = nullptr; // the host's source while the service is open
  service::ServiceHost host_;

  mutable std::mutex mutex_; // the tables below: reached from the event thread too
  bool recording_messages_ = false;
  std::vector<uint32_t> messages_;
  uint64_t messages_dropped_ = 0;
  uint32_t next_card_ = 1;
  uint32_t next_int_ = 1;
  std::map<uint32_t, CardResources> cards_;
  std::map<uint32_t, int> int_lines_;       // interrupt handle -> line
  std::map<uint32_t, uint8_t> int_enabled_; // interrupt handle -> board
};

} // namespace brd
