// inert_platform.h - a platform that reaches no port and has no driver: reads give 0,
// writes are dropped, as when a transfer cannot be performed, and the driver reports
// itself as not installed (the open gives handle 0), so nothing past the open is ever
// reached. Only the process clock and sleep work. The closed library runs on it.
#pragma once

#include "platform.h"

#include <cstring>

namespace brd {

class InertPlatform : public Platform {
public:
  uint8_t in8(uint32_t) override { return 0; }
  uint16_t in16(uint32_t) override { return 0; }
  uint32_t in32(uint32_t) override { return 0; }
  void out8(uint32_t, uint8_t) override {}
  void out16(uint32_t, uint16_t) override {}
  void out32(uint32_t, uint32_t) override {}
  void ins16(uint32_t, uint16_t *buffer, uint16_t count) override {
    std::memset(buffer, 0, sizeof(uint16_t) * count);
  }
  void outs16(uint32_t, const uint16_t *, uint16_t) override {}

  uint32_t time_ms() override { return process_time_ms(); }
  void sleep_ms(uint32_t ms) override { process_sleep_ms(ms); }

  uint32_t driver_open() override { return 0; }
  bool driver_version(uint32_t, uint32_t *) override { return false; }
  void driver_close(uint32_t) override {}
  uint32_t plugin_open(const char *) override { return 0; }
  uint32_t plugin_call(uint32_t, uint32_t, void *) override { return 1; }
  void plugin_close(uint32_t) override {}
  void *shared_address(uint32_t) override { return nullptr; }
  uint32_t register_card(CardResources &) override { return 0; }
  void unregister_card(uint32_t) override {}
  void pci_scan(uint16_t, uint16_t, PciScan *found) override { found->count = 0; }
  bool pci_resources(const PciLocation &, CardResources *) override { return false; }
  bool int_enable(IntEnableState &) override { return false; }
  bool int_disable(IntEnableState &) override { return false; }
};

} // namespace brd
